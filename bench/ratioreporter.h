#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace velstora::bench {

// Prints as the console reporter does and remembers each benchmark's real and CPU time per
// iteration, under its full name ("BM_Save/size:348160/readback:1/min_time:2.000/real_time"), so
// that a program can print its side-by-side ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        const auto iterations = static_cast<double>(run.iterations);
        times[run.benchmark_name()] = run.real_accumulated_time / iterations;
        cpu_times[run.benchmark_name()] = run.cpu_accumulated_time / iterations;
      }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
  std::map<std::string, double> cpu_times;
};

}  // namespace velstora::bench
