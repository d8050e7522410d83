// Crash reports: the size rule of bugreport.txt.
#include "CrashReporter.h"

#include "PlantedLink.h"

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

TEST(CrashReportFile, OnlyAMarkerAtTheStartOfALineBeginsAReport) {
    const QByteArray marker = CrashReporter::ReportMarker.toUtf8();
    const QByteArray a = report('a', 100);
    const QByteArray quoting = marker + "\nWhat: the message quotes " + marker + " in its text\n";
    const QByteArray fresh = report('n', 100);
    struct Case {
        const char* what;
        QByteArray existing;
        QByteArray kept; // what stays of existing before the new report
    } cases[] = {
        // The signal handler was cut off inside the marker line: the end of that line runs into the
        // next marker, which must still start the new report.
        {"cut inside the marker", a + marker.left(marker.size() - 3),
         a + marker.left(marker.size() - 3) + '\n'},
        {"cut after the marker", a + marker, a + marker + '\n'},
        {"marker quoted in a message", quoting, quoting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray out = CrashReporter::appendTrimmed(c.existing, fresh, 1000);
        EXPECT_EQ(out, c.kept + fresh);
        EXPECT_EQ(CrashReporter::lastReportOf(out), QString::fromUtf8(fresh).trimmed());
        EXPECT_EQ(CrashReporter::appendTrimmed(out, QByteArray(), 1000), out);
    }
    EXPECT_EQ(CrashReporter::splitReports(quoting).size(), 1);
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

class CrashReportLink : public ::testing::TestWithParam<PlantedLink::Kind> {};

// The report was read and replaced through a link at bugreport.txt; a link there is now left alone and
// no report is written.
TEST_P(CrashReportLink, ALinkAtTheReportsNameIsNeitherReadNorReplaced) {
    QTemporaryDir dir;
    const QString path = dir.filePath(CrashReporter::ReportFileName);
    PlantedLink planted(path, GetParam());
    ASSERT_TRUE(planted.isPlanted());
    EXPECT_FALSE(
        CrashReporter::appendReport(path, CrashReporter::composeReport(QStringLiteral("crash"), {})));
    EXPECT_TRUE(planted.untouched());
}

INSTANTIATE_TEST_SUITE_P(Kinds, CrashReportLink,
                         ::testing::Values(PlantedLink::ToFile, PlantedLink::Dangling),
                         PlantedLink::kindName);

} // namespace
