// Reading a plan for a large fleet. Run from a Release build:
//   build/release/bench/cli/cli_bench
// The plan of 100,000 sections (a section line each) is 0.9 MB, just under the size a plan may have; the
// time should grow with the sections, not with their square.
#include "PlanFile.h"

#include <QByteArray>
#include <benchmark/benchmark.h>

namespace {

QByteArray planOf(int sections) {
    QByteArray text = "[default]\nchannels = A,B\ntalk-range = 3\n\n";
    for (int i = 0; i < sections; ++i)
        text += "[S" + QByteArray::number(i).rightJustified(5, '0') + "]\n";
    return text;
}

void BM_ParsePlan(benchmark::State& state) {
    const QByteArray text = planOf(int(state.range(0)));
    TPlan plan;
    for (auto _ : state) {
        const QString problem = parsePlan(QStringLiteral("school.ini"), text, false, plan);
        if (!problem.isEmpty() || plan.sections.size() != std::size_t(state.range(0))) {
            state.SkipWithError("the plan was not read");
            break;
        }
    }
    state.counters["bytes"] = double(text.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParsePlan)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace

BENCHMARK_MAIN();
