// Process start to window shown and painted, and resident memory then, for the program's main window
// and for two yardsticks: a bare Qt Widgets window, and the same window with one line of text. All run on
// the offscreen platform with data folders of their own and end once they have reported. Counters:
// rss_kb per program; the last row starts the three programs in turn, so that they meet the same load on
// a shared machine, and gives the ratios of their medians: time_ratio and rss_ratio (main over bare),
// text_time_ratio and text_rss_ratio (text over bare), time_over_text and rss_over_text (main over text).
// PADMIST_BENCH_COMPARE_EXE names another build's bench_padmist_window (before a change, say): it joins
// the turns and gets compare_time_ratio and compare_rss_ratio over the bare window. PADMIST_BENCH_STARTS
// sets the number of turns (30).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace {

struct Start {
    double seconds;
    double rssKb;
};

// One start of the program; nothing when it did not report its window.
std::optional<Start> startOnce(const char* program) {
    QTemporaryDir data;
    QTemporaryDir runtime;
    QTemporaryDir bus;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("PADMIST_VIRTUAL_BUS"), bus.path());
    // The main window's update check after the show: key set in place, no update service answering.
    QDir().mkpath(data.path() + QStringLiteral("/Harlune/Padmist"));
    for (const auto& [name, content] : {std::pair{"keyset1.txt", QByteArray("keys")},
                                        std::pair{"options.ini", QByteArray("[General]\r\nharluneServerURL=http://127.0.0.1:1/\r\n")}}) {
        QFile file(data.path() + QStringLiteral("/Harlune/Padmist/") + QString::fromLatin1(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
    QProcess process;
    process.setProcessEnvironment(env);
    const auto start = std::chrono::steady_clock::now();
    process.start(QString::fromLocal8Bit(program), {});
    QByteArray out;
    while (!out.contains('\n') && process.waitForReadyRead(10000))
        out += process.readAllStandardOutput();
    const auto shown = std::chrono::steady_clock::now();
    process.waitForFinished(10000);
    if (!out.startsWith("shown rss_kb="))
        return std::nullopt;
    return Start{std::chrono::duration<double>(shown - start).count(), out.mid(13).trimmed().toDouble()};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

void measureStart(benchmark::State& state, const char* program) {
    double rssKb = 0;
    for (auto _ : state) {
        const auto start = startOnce(program);
        if (!start) {
            state.SkipWithError("the program did not report its window");
            break;
        }
        rssKb = start->rssKb;
        state.SetIterationTime(start->seconds);
    }
    state.counters["rss_kb"] = rssKb;
}

void BM_BareQtWindowStart(benchmark::State& state) {
    measureStart(state, BARE_EXE);
}
void BM_TextWindowStart(benchmark::State& state) {
    measureStart(state, TEXT_EXE);
}
void BM_MainWindowStart(benchmark::State& state) {
    measureStart(state, PADMIST_EXE);
}

double ratio(double numerator, double denominator) {
    return denominator > 0 ? numerator / denominator : 0;
}

// Iteration time: the main window's start.
void BM_MainOverBareWindow(benchmark::State& state) {
    const QByteArray compareExe = qgetenv("PADMIST_BENCH_COMPARE_EXE");
    std::vector<double> bareTimes, textTimes, mainTimes, compareTimes, bareRss, textRss, mainRss, compareRss;
    for (auto _ : state) {
        const auto bare = startOnce(BARE_EXE);
        const auto text = startOnce(TEXT_EXE);
        const auto main = startOnce(PADMIST_EXE);
        std::optional<Start> compared;
        if (!compareExe.isEmpty())
            compared = startOnce(compareExe.constData());
        if (!bare || !text || !main || (!compareExe.isEmpty() && !compared)) {
            state.SkipWithError("a program did not report its window");
            break;
        }
        bareTimes.push_back(bare->seconds);
        textTimes.push_back(text->seconds);
        mainTimes.push_back(main->seconds);
        bareRss.push_back(bare->rssKb);
        textRss.push_back(text->rssKb);
        mainRss.push_back(main->rssKb);
        if (!compareExe.isEmpty()) {
            const Start other = compared.value();
            compareTimes.push_back(other.seconds);
            compareRss.push_back(other.rssKb);
        }
        state.SetIterationTime(main->seconds);
    }
    const double bareTime = median(bareTimes), textTime = median(textTimes), mainTime = median(mainTimes);
    const double bareMemory = median(bareRss), textMemory = median(textRss), mainMemory = median(mainRss);
    state.counters["time_ratio"] = ratio(mainTime, bareTime);
    state.counters["rss_ratio"] = ratio(mainMemory, bareMemory);
    state.counters["text_time_ratio"] = ratio(textTime, bareTime);
    state.counters["text_rss_ratio"] = ratio(textMemory, bareMemory);
    state.counters["time_over_text"] = ratio(mainTime, textTime);
    state.counters["rss_over_text"] = ratio(mainMemory, textMemory);
    if (!compareTimes.empty()) {
        state.counters["compare_time_ratio"] = ratio(median(compareTimes), bareTime);
        state.counters["compare_rss_ratio"] = ratio(median(compareRss), bareMemory);
    }
}

BENCHMARK(BM_BareQtWindowStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TextWindowStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MainWindowStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MainOverBareWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(qEnvironmentVariableIsSet("PADMIST_BENCH_STARTS")
                     ? qEnvironmentVariableIntValue("PADMIST_BENCH_STARTS")
                     : 30);

} // namespace

BENCHMARK_MAIN();
