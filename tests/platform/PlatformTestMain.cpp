#include <gtest/gtest.h>

#include "platform/testing/PlatformTesting.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    platform_testing::EnsureApplication();
    return RUN_ALL_TESTS();
}
