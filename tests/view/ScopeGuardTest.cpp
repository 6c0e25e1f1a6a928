// The scope guard runs its action exactly when it is meant to, and lets
// the exception that left the scope go on unchanged.
#include <stdexcept>

#include <gtest/gtest.h>

#include "view/CScopeGuard.h"

namespace {

// Leaves a guarded scope normally or by a throw; true when the action ran.
bool ActionRan(GuardRun when, bool throwing)
{
    bool ran = false;
    try {
        const CScopeGuard guard(when, [&] { ran = true; });
        if (throwing)
            throw std::runtime_error("step failed");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "step failed");
    }
    return ran;
}

// A guard made and left inside a destructor that runs while another
// exception passes, as an undo or a close in a guard's action would.
struct GuardInADestructor {
    bool throwing;
    bool* ran;
    ~GuardInADestructor()
    {
        try {
            const CScopeGuard guard(GUARD_ON_THROW, [this] { *ran = true; });
            if (throwing)
                throw std::logic_error("inner step failed");
        } catch (const std::logic_error&) {
        }
    }
};

}  // namespace

TEST(ScopeGuard, RunsAlwaysOrOnlyWhenAnExceptionLeaves)
{
    struct Case {
        const char* name;
        GuardRun when;
        bool throwing;
        bool ran;
    };
    const Case cases[] = {
        {"always, normal leave", GUARD_ALWAYS, false, true},
        {"always, thrown", GUARD_ALWAYS, true, true},
        {"on throw, normal leave", GUARD_ON_THROW, false, false},
        {"on throw, thrown", GUARD_ON_THROW, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActionRan(c.when, c.throwing), c.ran) << c.name;
}

// The guard tells an exception leaving its own scope from one that was
// already passing when it was made.
TEST(ScopeGuard, AnExceptionAlreadyPassingIsNotItsOwn)
{
    for (bool throwing : {false, true}) {
        bool ran = false;
        try {
            const GuardInADestructor inner{throwing, &ran};
            throw std::runtime_error("outer step failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(ran, throwing) << (throwing ? "inner throw" : "no inner throw");
    }
}

TEST(ScopeGuard, AnActionsExceptionOnANormalLeaveIsPassedOn)
{
    EXPECT_THROW(
        {
            const CScopeGuard guard(GUARD_ALWAYS, [] { throw std::runtime_error("action failed"); });
        },
        std::runtime_error);
}
