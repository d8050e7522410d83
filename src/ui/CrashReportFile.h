#pragma once
// The text of the crash report file: reports one after the other, each starting with ReportMarker, the
// oldest dropped to keep the file small. Only Qt Core, so the fuzz target can build it on its own.

#include <QByteArray>
#include <QList>
#include <QString>

namespace CrashReporter {

constexpr qint64 MaxFileBytes = 100000;
inline const QString ReportFileName = QStringLiteral("bugreport.txt");
// Every report starts with this line, so the file can be split into reports again.
inline const QString ReportMarker = QStringLiteral("=== Error report ===");

// The reports of a file's text, each from its marker up to the next; text before the first marker is
// not a report.
QList<QByteArray> splitReports(const QByteArray& text);

// Appends report to the text of the file and drops the oldest reports until the result is below
// limit bytes (UTF-8). A single report larger than the limit is cut at its end.
QByteArray appendTrimmed(const QByteArray& existing, const QByteArray& report, qint64 limit = MaxFileBytes);

// The last report of a file's text, trimmed, or empty.
QString lastReportOf(const QByteArray& text);

} // namespace CrashReporter
