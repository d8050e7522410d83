// The microphone's line protocol: command texts, the call for help, and the reply recognisers.

#include "DeviceMgr.h"

#include "DeviceText.h"
#include "Pcre.h"

#include <QFileInfo>

namespace {

// Reply patterns, compiled once on first use (thread-safe initialisation of function statics).
const TPcrePattern& summaryPattern() {
    static const TPcrePattern p(QStringLiteral("^summary=(.+)$"), TPcrePattern::ProtocolOptions);
    return p;
}
const TPcrePattern& namePattern() {
    static const TPcrePattern p(QStringLiteral("^Name=(.+)$"), TPcrePattern::ProtocolOptions);
    return p;
}
const TPcrePattern& coveragePattern() {
    static const TPcrePattern p(QStringLiteral("^Coverage = ([0-9]+)$"), TPcrePattern::ProtocolOptions);
    return p;
}
const TPcrePattern& channel1Pattern() {
    static const TPcrePattern p(QStringLiteral("^Channel1 = ([0-9]+)$"), TPcrePattern::ProtocolOptions);
    return p;
}
const TPcrePattern& channel2Pattern() {
    static const TPcrePattern p(QStringLiteral("^Channel2 = ([0-9]+)$"), TPcrePattern::ProtocolOptions);
    return p;
}
const TPcrePattern& setDefaultsPattern() {
    static const TPcrePattern p(QStringLiteral("^SetDefaults$"), TPcrePattern::ProtocolOptions);
    return p;
}

// Control characters would end the command early and let the rest run as a command of its own.
QString withoutControlChars(QString text) {
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'?';
    }
    return text;
}

// Splits a summary value at every comma. A field that begins with a double quote is quoted: two
// double quotes inside stand for one, the enclosing quotes are dropped, and a comma inside does not
// split; text between the closing quote and the next comma stays part of the field. A comma at the
// very end adds an empty last field. Stops once maxFields fields are complete.
int splitSummary(QStringView value, QString* fields, int maxFields) {
    int count = 0;
    qsizetype i = 0;
    const qsizetype n = value.size();
    while (count < maxFields) {
        QString field;
        if (i < n && value[i] == u'"') {
            ++i;
            while (i < n) {
                if (value[i] == u'"') {
                    if (i + 1 < n && value[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i; // closing quote
                    break;
                }
                field += value[i++];
            }
        }
        const qsizetype comma = value.indexOf(u',', i);
        const qsizetype end = comma < 0 ? n : comma;
        field += value.mid(i, end - i);
        fields[count++] = std::move(field);
        if (comma < 0)
            break;
        i = comma + 1; // a comma at the very end leaves i == n: one more, empty field
    }
    return count;
}

} // namespace

QString TDeviceManager::summaryCommand() {
    return QStringLiteral("summary\r");
}

QString TDeviceManager::renameCommand(const QString& newName) {
    return u"RENAME " + withoutControlChars(newName) + u"\r";
}

QString TDeviceManager::coverageCommand(int level) {
    return u"coverage=" + QString::number(level) + u"\r";
}

QString TDeviceManager::channelsCommand(int channel1, int channel2) {
    return u"channel1=" + QString::number(channel1) + u"\rchannel2=" + QString::number(channel2) + u"\r";
}

QString TDeviceManager::restoreDefaultsCommand() {
    return QStringLiteral("SetDefaults\r");
}

QString TDeviceManager::loaderCommand(const QString& firmwareFile) {
    return u"uload " + withoutControlChars(QFileInfo(firmwareFile).fileName()) + u"\r";
}

QByteArray TDeviceManager::encodeText(const QString& text) {
    return toDeviceBytes(text);
}

QString TDeviceManager::decodeText(QByteArrayView bytes) {
    return fromDeviceBytes(bytes);
}

QByteArray TDeviceManager::callForHelpMessage() {
    // A trivial-file-transfer read request for the key set file, with options.
    static const char message[] = "\x00\x01"
                                  "keyset1.txt\0"
                                  "octet\0"
                                  "tsize\0"
                                  "0\0"
                                  "multi\0"
                                  "2\0"
                                  "id\0"
                                  "ID1234";
    // sizeof includes the literal's own terminating NUL, which is the message's last byte.
    static_assert(sizeof(message) == 46);
    return QByteArray(message, sizeof(message));
}

bool TDeviceManager::isCallForHelp(QByteArrayView data) {
    static const QByteArray message = callForHelpMessage();
    return data.size() >= message.size() && data.first(message.size()) == QByteArrayView(message);
}

bool TDeviceManager::matchFirstGroup(const QString& text, const TPcrePattern& pattern, QString& value) {
    const auto m = pattern.match(text);
    if (!m || m->groupCount() < 1)
        return false;
    value = m->captured(1);
    return true;
}

bool TDeviceManager::matchFirstGroupAsInteger(const QString& text, const TPcrePattern& pattern, int& value) {
    QString group;
    if (!matchFirstGroup(text, pattern, group))
        return false;
    value = strToIntDef(group, 0);
    return true;
}

bool TDeviceManager::matchesPattern(const QString& text, const TPcrePattern& pattern) {
    return pattern.matches(text);
}

bool TDeviceManager::parseSummaryResponse(const QString& text, TSummaryValues& values) {
    QString value;
    if (!matchFirstGroup(text, summaryPattern(), value))
        return false;
    constexpr int fieldCount = 7;
    QString fields[fieldCount];
    if (splitSummary(value, fields, fieldCount) < fieldCount)
        return false;
    values.name = fields[0];
    values.serialNumber = fields[1];
    values.firmwareVersion = fields[2];
    values.channel1 = strToIntDef(fields[3], 0);
    values.channel2 = strToIntDef(fields[4], 1);
    values.talkRange = strToIntDef(fields[5], 3);
    values.battery = strToIntDef(fields[6], -1);
    return true;
}

bool TDeviceManager::parseNameResponse(const QString& text, QString& name) {
    return matchFirstGroup(text, namePattern(), name);
}

bool TDeviceManager::parseTalkRangeResponse(const QString& text, int& level) {
    return matchFirstGroupAsInteger(text, coveragePattern(), level);
}

bool TDeviceManager::parseChannel1Response(const QString& text, int& channel) {
    return matchFirstGroupAsInteger(text, channel1Pattern(), channel);
}

bool TDeviceManager::parseChannel2Response(const QString& text, int& channel) {
    return matchFirstGroupAsInteger(text, channel2Pattern(), channel);
}

bool TDeviceManager::parseRestoreDefaultsResponse(const QString& text) {
    return matchesPattern(text, setDefaultsPattern());
}
