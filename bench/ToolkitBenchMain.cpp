// The main of the benchmarks that start the toolkit: Google Benchmark's
// own, then the toolkit ends in main, not in an exit handler after its
// plugins are gone.
#include <benchmark/benchmark.h>

#include "platform/testing/PlatformTesting.h"

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform_testing::EndApplication();
    return 0;
}
