// Runs the registered benchmarks and then prints, for each pair, how long the first took as a
// multiple of the second. With repetitions, each side counts its fastest repetition: other
// programs on the machine can only slow a run down, so the fastest is the one they disturbed
// least.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace ruvo::bench {

struct RatioPair {
  std::string measured;
  std::string reference;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const double seconds = run.real_accumulated_time / run.iterations;
      const auto [at, added] = seconds_.emplace(run.benchmark_name(), seconds);
      if (!added) at->second = std::min(at->second, seconds);
    }
  }

  void PrintRatios(const std::vector<RatioPair>& pairs) const {
    std::printf("\n%-52s %-44s %8s\n", "measured", "reference", "ratio");
    for (const RatioPair& pair : pairs) {
      const auto a = seconds_.find(pair.measured), b = seconds_.find(pair.reference);
      if (a == seconds_.end() || b == seconds_.end() || b->second <= 0) continue;
      std::printf("%-52s %-44s %8.2f\n", pair.measured.c_str(), pair.reference.c_str(),
                  a->second / b->second);
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

inline int RunWithRatios(int argc, char** argv, const std::vector<RatioPair>& pairs) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(pairs);
  benchmark::Shutdown();
  return 0;
}

}  // namespace ruvo::bench
