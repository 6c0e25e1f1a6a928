// Layer-internal: checks of the layer's own invariants (the window tree,
// the paint counts, the kept pictures). They are compiled in while
// VARNEL_ASSERTIONS is on, as in every build the tests run and in the
// debug build; a failed one names its condition and place on standard
// error and aborts, since going on would act on a broken structure.
#pragma once

#if VARNEL_ASSERTIONS
namespace platform_internal {
[[noreturn]] void AssertionFailed(const char* condition, const char* file, int line);
}  // namespace platform_internal
#define VARNEL_ASSERT(condition)                                                                  \
    (static_cast<bool>(condition) ? static_cast<void>(0)                                          \
                                  : ::platform_internal::AssertionFailed(#condition, __FILE__, __LINE__))
#else
// Still compiled, so a check cannot rot, but never evaluated.
#define VARNEL_ASSERT(condition) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif
