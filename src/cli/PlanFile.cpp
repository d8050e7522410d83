/*
 * Reads a plan, a text of [serial number] and [default] sections with key = value lines, into
 * settings for each microphone. readPlanFile loads a limited number of bytes and passes them to
 * parsePlan, which escapes whatever message the line-by-line parser returns. An empty string means
 * success, and the first problem ends the parse. wantedFor then combines the defaults with a
 * microphone's own section.
 */
#include "PlanFile.h"

#include "CliText.h"
#include "DeviceText.h"
#include "SettingRules.h"

#include <QFile>
#include <QHash>

#include <algorithm>

namespace {

// A plan is a few lines per microphone; anything larger is not one.
constexpr qint64 maxPlanBytes = 1 << 20;

// Declared ahead because parsePlan calls it before its definition in the second unnamed namespace
// below.
QString parsePlanText(const QString& fileName, const QByteArray& content, bool allowConfirmed, TPlan& plan);

} // namespace

// A value given in over wins and a missing one leaves the base alone. The channels travel as a
// pair with their line number, so a pair is never mixed from two sections. Defaults of A,B and
// level 3 under a section with level 5 give A,B and level 5.
TPlanSettings TPlanSettings::overlaidWith(const TPlanSettings& over) const {
    TPlanSettings result = *this;
    if (over.name)
        result.name = over.name;
    if (over.channel1) {
        result.channel1 = over.channel1;
        result.channel2 = over.channel2;
        result.channelsLine = over.channelsLine;
    }
    if (over.talkRange)
        result.talkRange = over.talkRange;
    return result;
}

// Serial numbers are compared exactly, case included. A microphone without a section of its own
// gets the defaults alone, which may ask for nothing.
TPlanSettings TPlan::wantedFor(const QString& serialNumber) const {
    for (const TSection& section : sections) {
        if (section.serialNumber == serialNumber)
            return defaults.overlaidWith(section.settings);
    }
    return defaults;
}

QString readPlanFile(const QString& path, bool allowConfirmed, TPlan& plan) {
    plan = {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return escapedControls(QString(path + QStringLiteral(": cannot be read: ") + file.errorString()));
    // Read up to one byte past the limit rather than trusting size(): a pipe or a device reports 0 and
    // /dev/zero never ends.
    QByteArray content;
    while (content.size() <= maxPlanBytes) {
        // The limit is 1048576 bytes. A file of just that size leaves room for 1 more; the next
        // read finds the end and the file is accepted. One byte more makes the content 1048577 and
        // it is refused below.
        const qint64 room = maxPlanBytes + 1 - content.size();
        const QByteArray chunk = file.read(std::min<qint64>(room, 64 * 1024));
        // An empty read means either the end or an error, so the error state has to be asked for;
        // otherwise a plan cut short could pass as complete.
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                return escapedControls(
                    QString(path + QStringLiteral(": cannot be read: ") + file.errorString()));
            break;
        }
        content += chunk;
    }
    if (content.size() > maxPlanBytes)
        return escapedControls(QString(path + QStringLiteral(": larger than 1 MiB, not a plan file")));
    return parsePlan(path, content, allowConfirmed, plan);
}

QString parsePlan(const QString& fileName, const QByteArray& content, bool allowConfirmed, TPlan& plan) {
    // The message quotes the file's text and goes to a terminal.
    return escapedControls(parsePlanText(fileName, content, allowConfirmed, plan));
}

namespace {

// After a problem the plan may hold the sections read so far, so it should be used only when the
// returned text is empty.
QString parsePlanText(const QString& fileName, const QByteArray& content, bool allowConfirmed, TPlan& plan) {
    plan = {};
    plan.fileName = fileName;
    // Editors on Windows start UTF-8 files with a byte order mark.
    const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray body = content.startsWith(bom) ? content.mid(bom.size()) : content;
    const QString text = QString::fromUtf8(body);
    // Decoding replaces invalid bytes, so encoding the text again gives different bytes. That is
    // how a file in another encoding is caught before a garbled name reaches a microphone.
    if (text.toUtf8() != body)
        return fileName + QStringLiteral(": not UTF-8 text");
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Points at the settings that the next key goes into, and is null until the first section
    // line.
    TPlanSettings* current = nullptr;
    bool sawDefault = false;
    // Serial number -> line of its section; a plan for a large school has many thousand.
    QHash<QString, int> sectionLines;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNumber = int(i + 1);
        const auto problem = [&](const QString& what) -> QString {
            return fileName + QLatin1Char(':') + QString::number(lineNumber) + QStringLiteral(": ") + what;
        };
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A comment has to start its line: a # or ; further along belongs to the value.
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')) || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            if (!trimmed.endsWith(QLatin1Char(']')))
                return problem(QStringLiteral("a section line reads [serial number] or [default]"));
            const QString section = trimmed.mid(1, trimmed.size() - 2).trimmed();
            if (section.isEmpty())
                return problem(QStringLiteral("a section needs a serial number or \"default\""));
            if (section.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0) {
                if (sawDefault)
                    return problem(QStringLiteral("a second [default] section"));
                sawDefault = true;
                current = &plan.defaults;
                continue;
            }
            // Two sections for one microphone could contradict each other, and wantedFor() would
            // silently take the first.
            const auto first = sectionLines.constFind(section);
            if (first != sectionLines.constEnd())
                return problem(QStringLiteral("a second section for %1 (the first is on line %2)")
                                   .arg(section)
                                   .arg(first.value()));
            sectionLines.insert(section, lineNumber);
            plan.sections.push_back({section, lineNumber, {}});
            // Taken anew after each push_back, which may move the earlier sections in memory and
            // leave an old pointer dangling.
            current = &plan.sections.back().settings;
            continue;
        }
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        // Covers both a line without = (-1) and one with nothing before it (0). The split is at
        // the first =, so "name = A=B" gives the value "A=B".
        if (eq <= 0)
            return problem(QStringLiteral("expected key = value"));
        if (!current)
            return problem(QStringLiteral("a setting before the first section"));
        const QString key = trimmed.left(eq).trimmed().toLower();
        const QString value = trimmed.mid(eq + 1).trimmed();
        if (key == QLatin1String("name")) {
            if (current == &plan.defaults)
                return problem(QStringLiteral("a name belongs to one microphone: give it in the microphone's own "
                                              "section, not in [default]"));
            if (current->name)
                return problem(QStringLiteral("name given twice in one section"));
            // The rules are checked on the trimmed name, which is also the one stored and later
            // compared with the read-back.
            const QString name = SettingRules::trimmedName(value);
            const QString rule = SettingRules::nameProblem(name);
            if (!rule.isEmpty())
                return problem(rule);
            current->name = name;
        } else if (key == QLatin1String("channels")) {
            if (current->channel1)
                return problem(QStringLiteral("channels given twice in one section"));
            const QStringList parts = value.split(QLatin1Char(','));
            // A count of parts other than two gives -1, the same as an unknown channel, so "A" and
            // "A,B,C" end in the message below.
            const int a = parts.size() == 2 ? SettingRules::parseChannel(parts.at(0)) : -1;
            const int b = parts.size() == 2 ? SettingRules::parseChannel(parts.at(1)) : -1;
            if (a < 0 || b < 0)
                return problem(QStringLiteral("channels takes two channels A to E, LA or LB (or 0 to 6), such as "
                                              "A,B; not \"%1\"")
                                   .arg(value));
            if (a == b)
                return problem(QStringLiteral("the two switch positions need different channels"));
            if (!allowConfirmed && (SettingRules::isLegacyChannel(a) || SettingRules::isLegacyChannel(b)))
                return problem(QStringLiteral("legacy channels do not work with the Ostra system; give --yes to "
                                              "use them anyway"));
            if (!allowConfirmed && (SettingRules::isExpansionChannel(a) || SettingRules::isExpansionChannel(b)))
                return problem(QStringLiteral("channels C, D and E need the Ostra Channel Expansion Module; give "
                                              "--yes to use them anyway"));
            // Set together and only after all the checks: other code tests channel1 alone and then
            // reads channel2.
            current->channel1 = a;
            current->channel2 = b;
            current->channelsLine = lineNumber;
        } else if (key == QLatin1String("talk-range")) {
            if (current->talkRange)
                return problem(QStringLiteral("talk-range given twice in one section"));
            // Text that is not a number and a level out of range get the same message, and nothing
            // is stored.
            int level = 0;
            if (!tryParseInt32(value, level) || level < SettingRules::minTalkRange ||
                level > SettingRules::maxTalkRange)
                return problem(QStringLiteral("talk-range takes a level from 1 to 5, not \"%1\"").arg(value));
            current->talkRange = level;
        } else {
            return problem(QStringLiteral("unknown key \"%1\" (known: name, channels, talk-range)")
                               .arg(trimmed.left(eq).trimmed()));
        }
    }
    // A setting before a section has already been refused, so such a file holds nothing but blank
    // lines and comments. A section without settings is accepted.
    if (!sawDefault && plan.sections.empty())
        return fileName + QStringLiteral(": no section: the plan asks for nothing");
    return {};
}

} // namespace
