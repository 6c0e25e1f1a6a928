// Long random sessions with the real main window, each step checked
// against a model of the program's rules. A failure names the seed and
// the step, and a shortened sequence that still fails.
//
// VARNEL_RANDOM_SEED (one seed, or several separated by commas) and
// VARNEL_RANDOM_STEPS (steps for each seed) replace the fixed sessions.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "UseDriver.h"
#include "platform/public/CWinApp.h"
#include "platform/testing/PlatformTesting.h"
#include "res/VarnelResources.h"

using namespace random_use;

namespace {

// The dialogs load their icon through the application object.
CWinApp s_app;

struct Outcome {
    int failedAt = -1;  // the step whose check failed, -1 when none did
    std::string error;
};

void StartLayer()
{
    platform_testing::EnsureApplication();
    AfxSetResourceTable(&VarnelResources());
}

Outcome RunStep(SessionDriver& session, const Step& step, int index)
{
    session.Perform(step);
    session.Model().Apply(step);
    std::string error = session.Compare();
    return error.empty() ? Outcome{} : Outcome{index, error};
}

// Runs the steps in a new session, up to the first difference.
Outcome Replay(const std::vector<Step>& steps)
{
    SessionDriver session;
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (Outcome o = RunStep(session, steps[i], int(i)); o.failedAt >= 0)
            return o;
    return {};
}

// Drops runs of steps, ever shorter ones, for as long as what is left
// still fails; each failing replay is cut after its failing step.
std::vector<Step> Shrink(std::vector<Step> steps, Outcome& outcome)
{
    using Clock = std::chrono::steady_clock;
    const char* limit = std::getenv("VARNEL_RANDOM_SHRINK_SECONDS");
    const auto deadline = Clock::now() + std::chrono::seconds(limit ? std::atoi(limit) : 120);
    for (std::size_t chunk = steps.size() / 2; chunk >= 1 && Clock::now() < deadline; chunk /= 2) {
        for (std::size_t start = 0; start < steps.size() && Clock::now() < deadline;) {
            std::vector<Step> shorter(steps.begin(), steps.begin() + std::ptrdiff_t(start));
            shorter.insert(shorter.end(), steps.begin() + std::ptrdiff_t(std::min(steps.size(), start + chunk)),
                           steps.end());
            const Outcome o = Replay(shorter);
            if (o.failedAt >= 0) {
                shorter.resize(std::size_t(o.failedAt) + 1);
                steps = std::move(shorter);
                outcome = o;
            } else {
                start += chunk;
            }
        }
    }
    return steps;
}

std::vector<std::uint64_t> SeedsToRun()
{
    std::vector<std::uint64_t> seeds;
    if (const char* env = std::getenv("VARNEL_RANDOM_SEED")) {
        std::stringstream list(env);
        for (std::string item; std::getline(list, item, ',');)
            seeds.push_back(std::strtoull(item.c_str(), nullptr, 0));
    }
    if (seeds.empty())
        seeds = {1, 2, 3, 4, 5, 6, 7, 8};
    return seeds;
}

int StepsPerSeed()
{
    const char* env = std::getenv("VARNEL_RANDOM_STEPS");
    return env ? std::atoi(env) : 4000;
}

class RandomUse : public testing::TestWithParam<std::uint64_t> {
protected:
    static void SetUpTestSuite() { StartLayer(); }
};

TEST_P(RandomUse, EveryStepAgreesWithTheModel)
{
    const std::uint64_t seed = GetParam();
    const int count = StepsPerSeed();
    std::vector<Step> steps;
    Outcome outcome;
    {
        SessionDriver session;
        StepGenerator generator(seed);
        for (int i = 0; i < count && outcome.failedAt < 0; ++i) {
            steps.push_back(generator.Next(session.Model().Look()));
            outcome = RunStep(session, steps.back(), i);
        }
        const SessionCounts& n = session.Model().counts;
        std::printf("seed %llu: %zu steps, %d opens, %d refreshes, %d bytes written, %d highlights, %d boxes, "
                    "%d faults injected, %d cuts from outside (%d told), %d replaced and %d removed (%d told)\n",
                    static_cast<unsigned long long>(seed), steps.size(), n.opens, n.refreshes, n.writes,
                    n.highlights, n.boxes, n.faults, n.cutShort, n.cutShortTold, n.replaced, n.removed,
                    n.goneTold);
    }
    if (outcome.failedAt < 0)
        return;

    std::ostringstream report;
    report << "seed " << seed << ", step " << outcome.failedAt << " (" << Describe(steps.back())
           << "): " << outcome.error << "\n";
    // The prefix up to the failing step fails alone, or the failure hangs
    // on something outside the steps.
    const Outcome again = Replay(steps);
    if (again.failedAt < 0) {
        report << "the prefix of " << steps.size() << " steps passes when replayed\n";
    } else {
        Outcome shortest = again;
        const std::vector<Step> shrunk = Shrink(steps, shortest);
        report << "shortest failing sequence found, " << shrunk.size() << " of the " << steps.size()
               << " steps of the failing prefix, fails with: " << shortest.error << "\n";
        for (std::size_t i = 0; i < shrunk.size(); ++i)
            report << "  " << i << ": " << Describe(shrunk[i]) << "\n";
    }
    ADD_FAILURE() << report.str();
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomUse, testing::ValuesIn(SeedsToRun()),
                         [](const testing::TestParamInfo<std::uint64_t>& info) {
                             return "seed" + std::to_string(info.param);
                         });

}  // namespace
