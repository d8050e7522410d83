// Process start to window shown, and resident memory then, for the program's main window and for a
// bare Qt Widgets window, in the same run. Both run on the offscreen platform with data folders of
// their own. Counters: rss_kb per program; the ratio is read off the two rows.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>

namespace {

void measureStart(benchmark::State& state, const char* program) {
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
    double rssKb = 0;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        const auto start = std::chrono::steady_clock::now();
        process.start(QString::fromLocal8Bit(program), {});
        QByteArray out;
        while (!out.contains('\n') && process.waitForReadyRead(10000))
            out += process.readAllStandardOutput();
        const auto shown = std::chrono::steady_clock::now();
        process.waitForFinished(10000);
        if (!out.startsWith("shown rss_kb=")) {
            state.SkipWithError("the program did not report its window");
            break;
        }
        rssKb = out.mid(13).trimmed().toDouble();
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    }
    state.counters["rss_kb"] = rssKb;
}

void BM_BareQtWindowStart(benchmark::State& state) { measureStart(state, BARE_EXE); }
void BM_MainWindowStart(benchmark::State& state) { measureStart(state, PADMIST_EXE); }

BENCHMARK(BM_BareQtWindowStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MainWindowStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
