// Layer-internal: whether the drawing's row copies, fills and hashes use
// x86-64's vector and CRC instructions (each chosen at run time by what
// the processor has) or only the plain code that every processor runs.
// Defining VARNEL_PLAIN_CODE builds the plain code on x86-64 too, so it
// can be tested there.
#pragma once

#if defined(__x86_64__) && !defined(VARNEL_PLAIN_CODE)
#define VARNEL_X86_64_CODE 1
#include <immintrin.h>
#else
#define VARNEL_X86_64_CODE 0
#endif
