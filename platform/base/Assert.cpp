/*
 * Reports a failed check and ends the process; compiles to nothing when VARNEL_ASSERTIONS is off.
 */
#include "platform/base/Assert.h"

#include <cstdio>
#include <cstdlib>

#if VARNEL_ASSERTIONS
namespace platform_internal {

void AssertionFailed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "varnel: internal check failed: %s (%s:%d)\n", condition, file, line);
    // Must come before abort, which need not flush open streams.
    std::fflush(stderr);
    std::abort();
}

}  // namespace platform_internal
#endif
