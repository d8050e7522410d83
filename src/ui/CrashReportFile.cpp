#include "CrashReportFile.h"

namespace CrashReporter {

QList<QByteArray> splitReports(const QByteArray& text) {
    // Only a marker that begins a line starts a report: the marker quoted inside a message does not,
    // nor does the end of a marker line that was cut off and runs into the next one.
    const QByteArray marker = ReportMarker.toUtf8();
    const QByteArray lineMarker = '\n' + marker;
    QList<QByteArray> reports;
    const auto nextStart = [&](qsizetype from) {
        const qsizetype found = text.indexOf(lineMarker, from);
        return found < 0 ? found : found + 1;
    };
    qsizetype start = text.startsWith(marker) ? 0 : nextStart(0);
    while (start >= 0) {
        const qsizetype next = nextStart(start + marker.size());
        reports.append(text.mid(start, next < 0 ? -1 : next - start));
        start = next;
    }
    return reports;
}

QByteArray appendTrimmed(const QByteArray& existing, const QByteArray& report, qint64 limit) {
    QList<QByteArray> reports = splitReports(existing);
    // A report cut off by the signal handler lacks its last line end; the next marker must begin a line.
    for (QByteArray& r : reports) {
        if (!r.endsWith('\n'))
            r += '\n';
    }
    if (!report.isEmpty()) {
        QByteArray last = report;
        if (!last.endsWith('\n'))
            last += '\n';
        if (last.size() >= limit)
            last = last.left(limit - 2) + '\n';
        reports.append(last);
    }
    qint64 total = 0;
    for (const QByteArray& r : reports)
        total += r.size();
    while (!reports.isEmpty() && total >= limit) {
        total -= reports.first().size();
        reports.removeFirst();
    }
    return reports.join();
}

QString lastReportOf(const QByteArray& text) {
    const QList<QByteArray> reports = splitReports(text);
    return reports.isEmpty() ? QString() : QString::fromUtf8(reports.last()).trimmed();
}

} // namespace CrashReporter
