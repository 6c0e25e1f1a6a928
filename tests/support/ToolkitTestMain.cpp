// The main of the test programs whose tests start the toolkit themselves
// (platform_testing::EnsureApplication): the toolkit ends after the last
// test, in main, and not in an exit handler after its plugins are gone.
#include <gtest/gtest.h>

#include "platform/testing/PlatformTesting.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    platform_testing::EndApplication();
    return result;
}
