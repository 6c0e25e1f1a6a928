// The file exception a step throws, for tests that look at its cause and
// description.
#pragma once

#include <gtest/gtest.h>

#include "platform/public/CFileException.h"

namespace test_support {

// What step throws; a test failure, and an empty exception, when it
// throws nothing.
template <typename Step>
CFileException Thrown(Step step)
{
    try {
        step();
    } catch (const CFileException& e) {
        return e;
    }
    ADD_FAILURE() << "no CFileException";
    return CFileException();
}

}  // namespace test_support
