// The summary parser runs on every received chunk of a summary reply, over everything gathered so far
// (at most 2048 bytes). Target: at most 20 microseconds per call on a full buffer.
#include "DeviceMgr.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// 2048 bytes: printable noise in lines, with the summary line at the very end.
QString fullBufferWithSummaryAtEnd() {
    const QByteArray summary("summary=Room 12,HM0012345,1.2,3,4,2,80\r\n");
    QByteArray bytes;
    std::mt19937 rng(42);
    while (bytes.size() < 2048 - summary.size()) {
        if (bytes.size() % 64 == 62)
            bytes.append("\r\n");
        else
            bytes.append(static_cast<char>(' ' + rng() % 95));
    }
    bytes.truncate(2048 - summary.size() - 2);
    bytes.append("\r\n");
    bytes.append(summary);
    return TDeviceManager::decodeText(bytes);
}

void BM_ParseSummaryFullBuffer(benchmark::State& state) {
    const QString text = fullBufferWithSummaryAtEnd();
    TDeviceManager::TSummaryValues values;
    for (auto _ : state) {
        const bool ok = TDeviceManager::parseSummaryResponse(text, values);
        benchmark::DoNotOptimize(ok);
        if (!ok)
            state.SkipWithError("summary not recognised");
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ParseSummaryFullBuffer)->Unit(benchmark::kMicrosecond);

// The same buffer without a summary: the parser's cost while a reply is still incomplete.
void BM_ParseSummaryNoMatch(benchmark::State& state) {
    QString text = fullBufferWithSummaryAtEnd();
    text.replace(QStringLiteral("summary="), QStringLiteral("summarx="));
    TDeviceManager::TSummaryValues values;
    for (auto _ : state)
        benchmark::DoNotOptimize(TDeviceManager::parseSummaryResponse(text, values));
}
BENCHMARK(BM_ParseSummaryNoMatch)->Unit(benchmark::kMicrosecond);

void BM_IsCallForHelpFullBuffer(benchmark::State& state) {
    const QByteArray bytes = TDeviceManager::encodeText(fullBufferWithSummaryAtEnd());
    for (auto _ : state)
        benchmark::DoNotOptimize(TDeviceManager::isCallForHelp(bytes));
}
BENCHMARK(BM_IsCallForHelpFullBuffer);

} // namespace

BENCHMARK_MAIN();
