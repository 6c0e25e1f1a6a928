/*
 * Runs the linked GoogleTest cases between bringing the toolkit application up and ending it.
 */
#include <gtest/gtest.h>

#include "platform/testing/PlatformTesting.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    platform_testing::EnsureApplication();
    const int result = RUN_ALL_TESTS();
    platform_testing::EndApplication();
    return result;
}
