// The scheduler: instructions per second of one process and of 16 sub-processes running a tight
// arithmetic loop (bare passes, and paced as the script thread runs them), and the processor time
// the script thread takes while process 0 waits in `Wait 10000`.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <memory>
#include <string_view>
#include <thread>

#include "base/clock.h"
#include "base/time.h"
#include "base/worker_protocol.h"
#include "common/script_assembler.h"
#include "script/engine.h"
#include "script/jumps.h"
#include "script/scenario_format.h"
#include "script/script_thread.h"
#include "script/script_vm.h"
#include "script/variables.h"

namespace ruvo {
namespace {

constexpr std::uint32_t kCells = 32;
constexpr auto kPacedRun = std::chrono::seconds(2);
// while{, the addition and the block end.
constexpr std::int64_t kInstructionsPerLoop = 3;

constexpr std::string_view kCountingLoop = "while{ DI[31] == 0\nDI[0] = DI[0] + 1\n}";
constexpr std::string_view kStartSixteen =
    "DI[1] = 1\nwhile{ DI[1] <= 16\nSubProc DI[1], 2\nDI[1] = DI[1] + 1\n}\nDI[0] = 0\n"
    "idle: GOTO idle";

// A context with Seen 1 (process 0's script) and Seen 2, outside the script thread.
class BenchVm {
 public:
  BenchVm(std::string_view mainSource, std::string_view subSource) {
    vm.variables.Allocate({kCells, kCells, kCells, kCells, kCells, kCells});
    StartClock(engine.mainClock, 1);
    vm.seenFiles.reserve(2);
    AddSeen(1, mainSource);
    AddSeen(2, subSource);
    vm.inputEnabled = 1;
    vm.slots[0].frame = std::make_unique<ScriptFrame>();
    StartProcAtSeen(vm, 0, 1);
  }
  ~BenchVm() {
    for (std::uint16_t i = 0; i < kProcessCount; ++i) ReleaseProcess(vm, i);
    vm.variables.Free();
    StopClock(engine.mainClock);
  }
  std::int32_t Counted() { return vm.variables.IntCells(VarArray::DI)[0]; }

  Engine engine;
  ScriptVm vm{engine};

 private:
  void AddSeen(std::uint16_t seenNo, std::string_view source) {
    SeenFile& seen = vm.seenFiles.emplace_back();
    tools::AssemblerOptions options;
    options.sourceName = "bench";
    const tools::AssemblyResult assembled = tools::AssembleScenario(source, options);
    seen.seenNo = seenNo;
    seen.data = assembled.file;
    seen.size = static_cast<std::uint32_t>(seen.data.size());
    seen.header = CheckScenarioFile(seen.data, "").value_or(ScenarioHeader{});
  }
};

void BM_BarePassesOneProcess(benchmark::State& state) {
  BenchVm bench(kCountingLoop, "NOP");
  for (auto _ : state) RunSchedulerPass(bench.vm, PassRole::Script);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BarePassesOneProcess);

void BM_BarePassesSixteenSubProcesses(benchmark::State& state) {
  BenchVm bench(kStartSixteen, kCountingLoop);
  for (int i = 0; i < 200; ++i) RunSchedulerPass(bench.vm, PassRole::Script);
  for (auto _ : state) RunSchedulerPass(bench.vm, PassRole::Script);
  state.SetItemsProcessed(state.iterations() * 17);
}
BENCHMARK(BM_BarePassesSixteenSubProcesses);

// Runs `body` on a thread of its own for kPacedRun (it ends on stopWorkers); returns the processor
// seconds that thread used.
template <typename Body>
double ThreadSecondsOver(Workers& workers, Body body) {
  double cpuSeconds = 0;
  std::thread worker([&] {
    timespec start{}, end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    body();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    cpuSeconds =
        static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
  });
  std::this_thread::sleep_for(kPacedRun);
  workers.Stop();
  worker.join();
  workers.Resume();
  return cpuSeconds;
}

double RunPaced(BenchVm& bench) {
  return ThreadSecondsOver(bench.engine.workers, [&] { RunScheduler(bench.vm); });
}

void ReportPaced(benchmark::State& state, BenchVm& bench, double cpuSeconds) {
  const double seconds = std::chrono::duration<double>(kPacedRun).count();
  state.counters["instructions_per_s"] =
      static_cast<double>(bench.Counted()) * kInstructionsPerLoop / seconds;
  state.counters["cpu_percent_of_a_core"] = 100 * cpuSeconds / seconds;
}

void BM_PacedOneProcess(benchmark::State& state) {
  for (auto _ : state) {
    BenchVm bench(kCountingLoop, "NOP");
    ReportPaced(state, bench, RunPaced(bench));
  }
}
BENCHMARK(BM_PacedOneProcess)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PacedSixteenSubProcesses(benchmark::State& state) {
  for (auto _ : state) {
    BenchVm bench(kStartSixteen, kCountingLoop);
    ReportPaced(state, bench, RunPaced(bench));
  }
}
BENCHMARK(BM_PacedSixteenSubProcesses)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MainProcessWaiting(benchmark::State& state) {
  for (auto _ : state) {
    BenchVm bench("Wait 10000\nNOP", "NOP");
    ReportPaced(state, bench, RunPaced(bench));
  }
}
BENCHMARK(BM_MainProcessWaiting)->Iterations(1)->Unit(benchmark::kMillisecond);

// The floor under the waiting process: a thread doing nothing but its 1-ms sleeps.
void BM_OneMillisecondSleepsAlone(benchmark::State& state) {
  for (auto _ : state) {
    Workers workers;
    const double cpuSeconds = ThreadSecondsOver(workers, [&workers] {
      while (!workers.Stopping()) SleepMs(1);
    });
    state.counters["cpu_percent_of_a_core"] =
        100 * cpuSeconds / std::chrono::duration<double>(kPacedRun).count();
  }
}
BENCHMARK(BM_OneMillisecondSleepsAlone)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ruvo

BENCHMARK_MAIN();
