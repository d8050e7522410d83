// Crash reports: the size rule of bugreport.txt.
#include "CrashReporter.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray report(char fill, int size) {
    QByteArray r = CrashReporter::ReportMarker.toUtf8() + '\n';
    r += QByteArray(size - r.size() - 1, fill);
    r += '\n';
    return r;
}

TEST(CrashReportFile, KeepsEveryReportWhileBelowTheLimit) {
    const QByteArray a = report('a', 300);
    const QByteArray b = report('b', 300);
    EXPECT_EQ(CrashReporter::appendTrimmed(a, b, 1000), a + b);
}

TEST(CrashReportFile, DropsTheOldestReportsToStayBelowTheLimit) {
    const QByteArray a = report('a', 400);
    const QByteArray b = report('b', 400);
    const QByteArray c = report('c', 400);
    // 1200 bytes would reach the limit: the oldest goes.
    EXPECT_EQ(CrashReporter::appendTrimmed(a + b, c, 1000), b + c);
    // Exactly at the limit is not below it.
    EXPECT_EQ(CrashReporter::appendTrimmed(a, report('d', 600), 1000), report('d', 600));
}

TEST(CrashReportFile, CutsASingleReportLargerThanTheLimit) {
    const QByteArray huge = report('h', 5000);
    const QByteArray out = CrashReporter::appendTrimmed(report('a', 100), huge, 1000);
    EXPECT_LT(out.size(), 1000);
    EXPECT_TRUE(out.startsWith(CrashReporter::ReportMarker.toUtf8()));
    EXPECT_TRUE(out.endsWith('\n'));
}

TEST(CrashReportFile, TextBeforeTheFirstReportIsDropped) {
    const QByteArray a = report('a', 100);
    EXPECT_EQ(CrashReporter::appendTrimmed("garbage\n" + a, QByteArray(), 1000), a);
}

TEST(CrashReportFile, AppendsToTheFileAndReadsTheLastReportBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(CrashReporter::ReportFileName);
    ASSERT_TRUE(CrashReporter::appendReport(path, CrashReporter::composeReport(QStringLiteral("first"), {})));
    ASSERT_TRUE(CrashReporter::appendReport(path, CrashReporter::composeReport(QStringLiteral("second"), {})));
    const QString last = CrashReporter::lastReport(path);
    EXPECT_TRUE(last.contains(QStringLiteral("What: second")));
    EXPECT_FALSE(last.contains(QStringLiteral("What: first")));
    for (int i = 0; i < 120; ++i)
        CrashReporter::appendReport(path, CrashReporter::composeReport(QString(1000, QLatin1Char('x')), {}));
    EXPECT_LT(QFileInfo(path).size(), CrashReporter::MaxFileBytes);
}

} // namespace
