// The crash report file as the next start finds it: any bytes (an older format, a report cut off by
// the signal handler, another program's text), then a new report appended under a size limit.
// Properties: the file stays below the limit, it ends with the new report (cut only when it alone is
// too large), what is kept of the old text are whole reports from its end, trimming the result again
// changes nothing, and the last report read back is the new one.
#include "CrashReportFile.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // Small limits too, so that trimming happens with short inputs.
    static const qint64 limits[] = {CrashReporter::MaxFileBytes, 300, 100, 40, 24, 3};
    const qint64 limit = limits[data[0] % 6];
    const std::size_t split = (size - 2) * data[1] / 255;
    const QByteArray existing(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(split));
    const QByteArray marker = CrashReporter::ReportMarker.toUtf8();
    // What the program writes: the marker line first.
    const QByteArray text(reinterpret_cast<const char*>(data + 2 + split),
                          static_cast<qsizetype>(size - 2 - split));
    const QByteArray report = marker + '\n' + text;

    const QByteArray result = CrashReporter::appendTrimmed(existing, report, limit);
    FUZZ_CHECK(result.size() < limit);

    QByteArray last = report.endsWith('\n') ? report : report + '\n';
    if (last.size() >= limit) {
        last = last.left(limit - 2) + '\n';
        FUZZ_CHECK(result == last || limit <= 2);
        return 0;
    }
    FUZZ_CHECK(result.endsWith(last));
    const QByteArray kept = result.left(result.size() - last.size());
    // Whole reports from the end of the old text.
    const QList<QByteArray> old = CrashReporter::splitReports(existing);
    const QList<QByteArray> keptReports = CrashReporter::splitReports(kept);
    FUZZ_CHECK(kept.isEmpty() || kept.startsWith(marker));
    FUZZ_CHECK(keptReports.size() <= old.size());
    for (qsizetype i = 0; i < keptReports.size(); ++i) {
        const QByteArray& original = old[old.size() - keptReports.size() + i];
        FUZZ_CHECK(keptReports[i] == (original.endsWith('\n') ? original : original + '\n'));
    }

    FUZZ_CHECK(CrashReporter::appendTrimmed(result, QByteArray(), limit) == result);
    if (text.indexOf(marker) < 0) {
        FUZZ_CHECK(CrashReporter::lastReportOf(result) == QString::fromUtf8(last).trimmed());
        FUZZ_CHECK(CrashReporter::splitReports(result).size() ==
                   CrashReporter::splitReports(kept).size() + 1);
    }
    return 0;
}
