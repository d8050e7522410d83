// The exposition text node_exporter's textfile collector reads: a family's samples together under one
// HELP and TYPE, label values escaped, unknown values left out rather than written as 0.
#include "MetricsCommand.h"
#include "UpdateHistory.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Sets every field the tests expect a series for, so each test can start from a full microphone
// and change one thing. The end time has ten digits and a quarter second: six significant digits
// would turn it into 1.78123e+09, while .25 is exact in a double and must come back unchanged.
TMicMetrics answering() {
    TMicMetrics m;
    m.serial = QStringLiteral("HL0001");
    m.product = QStringLiteral("5081");
    m.port = QStringLiteral("7");
    m.connected = true;
    m.state = QStringLiteral("ok");
    m.batteryPercent = 85;
    m.charging = true;
    m.firmwareVersion = QStringLiteral("1.20");
    m.updateAvailable = true;
    m.lastUpdateResult = QStringLiteral("failed");
    m.lastUpdateEndSeconds = 1781234567.25;
    return m;
}

// Skipping empty parts drops the piece after the final line feed, and blank lines too, so neither
// shows up in a list from here; the final line feed needs a check of its own on the text.
QStringList lines(const QString& text) { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

} // namespace

TEST(MetricsFormat, EveryValueOfAnAnsweringMicrophoneWithItsLabels) {
    const QString text = formatMetrics({answering()}, true, 0.5);
    // Left without its closing brace, so that an expected line can either close it or first append
    // a label of its own such as state, version or result.
    const QString labels = QStringLiteral("{serial=\"HL0001\",product=\"5081\",port=\"7\"");
    const QStringList expected{
        QStringLiteral("padmist_microphone_connected") + labels + QStringLiteral("} 1"),
        QStringLiteral("padmist_microphone_state") + labels + QStringLiteral(",state=\"ok\"} 1"),
        QStringLiteral("padmist_microphone_battery_percent") + labels + QStringLiteral("} 85"),
        QStringLiteral("padmist_microphone_charging") + labels + QStringLiteral("} 1"),
        QStringLiteral("padmist_microphone_firmware_info") + labels + QStringLiteral(",version=\"1.20\"} 1"),
        QStringLiteral("padmist_microphone_update_available") + labels + QStringLiteral("} 1"),
        QStringLiteral("padmist_microphone_last_update_success") + labels + QStringLiteral(",result=\"failed\"} 0"),
        QStringLiteral("padmist_microphone_last_update_timestamp_seconds") + labels + QStringLiteral("} 1781234567.25"),
        QStringLiteral("padmist_cli_metrics_success 1"),
        QStringLiteral("padmist_cli_metrics_duration_seconds 0.5"),
    };
    const QStringList all = lines(text);
    // On a string list, contains compares whole elements, so an extra label or another value
    // fails, while the order of the lines and any further lines are not judged here.
    for (const QString& line : expected)
        EXPECT_TRUE(all.contains(line)) << line.toStdString() << "\n" << text.toStdString();
    // The exposition format wants its last line ended by a line feed.
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
    // Every sample line follows its own family's TYPE line.
    QString family;
    // The family starts empty, so a sample ahead of the first TYPE line fails too. HELP lines fall
    // through both branches.
    for (const QString& line : all) {
        if (line.startsWith(QLatin1String("# TYPE "))) {
            // Split at spaces, "# TYPE name gauge" has the family's name as field 2, counting from
            // 0.
            family = line.section(QLatin1Char(' '), 2, 2);
            EXPECT_TRUE(line.endsWith(QLatin1String(" gauge"))) << line.toStdString();
        } else if (!line.startsWith(QLatin1Char('#'))) {
            // The name ends at the first brace or space, which covers samples with labels and
            // those without, such as "padmist_cli_metrics_success 1".
            EXPECT_EQ(line.section(QRegularExpression(QStringLiteral("[{ ]")), 0, 0), family) << line.toStdString();
        }
    }
}

TEST(MetricsFormat, FamiliesStayTogetherAndUnknownValuesAreLeftOut) {
    // The serial stays empty, as for a microphone that gave no answer, and is still expected as
    // serial="" so that the label set keeps its shape.
    TMicMetrics silent;
    silent.product = QStringLiteral("5088");
    silent.port = QStringLiteral("3");
    silent.connected = true;
    silent.state = QStringLiteral("no-reply");
    // Neither connected nor port is set: the sample must read 0 with an empty port label.
    TMicMetrics away; // known from the history only
    away.serial = QStringLiteral("HL0002");
    away.product = QStringLiteral("5081");
    away.lastUpdateResult = QStringLiteral("succeeded");
    away.lastUpdateEndSeconds = 1700000000;
    // Three microphones are the point of this call: output written microphone by microphone would
    // repeat each family, which the TYPE count and the split check below both catch.
    const QString text = formatMetrics({answering(), silent, away}, false, 1.25);
    const QStringList all = lines(text);

    EXPECT_EQ(text.count(QStringLiteral("# TYPE padmist_microphone_connected gauge")), 1);
    EXPECT_TRUE(all.contains(
        QStringLiteral("padmist_microphone_connected{serial=\"\",product=\"5088\",port=\"3\"} 1")));
    EXPECT_TRUE(all.contains(
        QStringLiteral("padmist_microphone_connected{serial=\"HL0002\",product=\"5081\",port=\"\"} 0")));
    EXPECT_TRUE(all.contains(QStringLiteral(
        "padmist_microphone_last_update_success{serial=\"HL0002\",product=\"5081\",port=\"\",result=\"succeeded\"} 1")));
    EXPECT_TRUE(all.contains(
        QStringLiteral("padmist_microphone_last_update_timestamp_seconds{serial=\"HL0002\",product=\"5081\",port=\"\"} 1700000000")));
    EXPECT_TRUE(all.contains(QStringLiteral("padmist_cli_metrics_success 0")));
    // The silent one has no battery, firmware or update series; nothing is guessed as 0.
    for (const QString& line : all) {
        // Port 3 picks out the silent microphone alone, as the answering one is on 7 and the other
        // has an empty port.
        if (line.contains(QLatin1String("port=\"3\""))) {
            EXPECT_TRUE(line.startsWith(QLatin1String("padmist_microphone_connected{")) ||
                        line.startsWith(QLatin1String("padmist_microphone_state{")))
                << line.toStdString();
        }
    }
    // The samples of one family are not split by another family's lines.
    QStringList familiesSeen;
    QString current;
    for (const QString& line : all) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const QString family = line.section(QRegularExpression(QStringLiteral("[{ ]")), 0, 0);
        // A change of name starts a new run of samples. With the order A, A, B, A the last line
        // starts a run for a name already seen, and the check fails there.
        if (family != current) {
            EXPECT_FALSE(familiesSeen.contains(family)) << family.toStdString() << " split:\n" << text.toStdString();
            familiesSeen.append(family);
            current = family;
        }
    }
}

TEST(MetricsFormat, LabelValuesAreEscaped) {
    struct Case {
        const char* raw;
        const char* written;
    };
    // The written side is escaped twice, once for C++: "two\\nlines" is a backslash and the letter
    // n, so the value stays on one sample line instead of breaking it in two.
    const Case cases[] = {{"plain", "plain"}, {"a\"b", "a\\\"b"}, {"back\\slash", "back\\\\slash"}, {"two\nlines", "two\\nlines"}};
    for (const Case& c : cases) {
        EXPECT_EQ(metricLabelValue(QString::fromUtf8(c.raw)), QString::fromUtf8(c.written)) << c.raw;
        TMicMetrics m = answering();
        m.firmwareVersion = QString::fromUtf8(c.raw);
        // The same value goes through the whole formatter as well, since a correct
        // metricLabelValue is of no use if a label is written without it. The line feed after the
        // 1 pins the end of the sample.
        EXPECT_TRUE(formatMetrics({m}, true, 0).contains(QStringLiteral(",version=\"%1\"} 1\n").arg(QString::fromUtf8(c.written))))
            << c.raw;
    }
}

// The rows run from newest to oldest, and each one but the third has a reason to be passed over:
// the first is still running, the second belongs to HL0009 and the fourth is older. The rows are
// copies of one another, so a field changed in one carries over to those made from it.
TEST(MetricsFormat, TheLastUpdateIsTheNewestFinishedRowOfThatMicrophone) {
    THistoryRow running;
    running.serialNumber = QStringLiteral("HL0001");
    running.result = TUpdateHistory::resultRunning;
    running.startedUtc = QStringLiteral("2026-12-18T01:00:00.000Z");
    THistoryRow other = running;
    other.serialNumber = QStringLiteral("HL0009");
    other.result = TUpdateHistory::resultSucceeded;
    THistoryRow interrupted = running;
    interrupted.result = TUpdateHistory::resultInterrupted;
    interrupted.startedUtc = QStringLiteral("2026-12-17T10:00:00.000Z");
    interrupted.durationMs = 90500;
    interrupted.product = QStringLiteral("PID_5088");
    THistoryRow older = interrupted;
    // A result unlike the interrupted row's, so that taking the older row by mistake shows in
    // lastUpdateResult.
    older.result = TUpdateHistory::resultSucceeded;
    older.startedUtc = QStringLiteral("2026-12-01T10:00:00.000Z");

    TMicMetrics m;
    m.serial = QStringLiteral("HL0001");
    addLastUpdate(m, {running, other, interrupted, older});
    EXPECT_EQ(m.lastUpdateResult, TUpdateHistory::resultInterrupted);
    // An assertion that stops the test, because the optional is dereferenced next.
    ASSERT_TRUE(m.lastUpdateEndSeconds.has_value());
    // 2026-12-17T10:00:00Z is 1797501600 s; the update ended 90.5 s later.
    EXPECT_DOUBLE_EQ(*m.lastUpdateEndSeconds, 1797501600.0 + 90.5);
    // The product was empty before the call, so it comes from the history row, without that row's
    // PID_ prefix.
    EXPECT_EQ(m.product, QStringLiteral("5088"));

    // No row has this serial, so both fields must stay unset; an update that never ran must not
    // look like a failed one.
    TMicMetrics never;
    never.serial = QStringLiteral("HL0003");
    addLastUpdate(never, {running, other, interrupted});
    EXPECT_TRUE(never.lastUpdateResult.isEmpty());
    EXPECT_FALSE(never.lastUpdateEndSeconds.has_value());
}
