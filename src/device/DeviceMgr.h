#pragma once
// The device manager: owns the connection to the microphone, its values, the polling and the text
// command protocol.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class TPcrePattern;

class TDeviceManager {
public:
    // ===== Device command protocol =====================================================================
    // Stateless routines (DeviceProtocol.cpp): they read only their arguments, so they are safe on any
    // thread. Commands end with a carriage return alone; in replies any line break ends a line.

    // Command tags. The serial link remembers the tag of the last command so that the reply handler
    // knows which reply it waits for; tagSummary is also its idle value.
    static constexpr int tagSummary = -1;
    static constexpr int tagSetName = 0; // also the loader command's tag
    static constexpr int tagSetTalkRange = 1;
    static constexpr int tagSetChannels = 2;
    static constexpr int tagRestoreDefaults = 3;

    // The seven values of a summary reply, in its field order. The initialisers are what a field that
    // is not a valid integer gives.
    struct TSummaryValues {
        QString name;
        QString serialNumber;
        QString firmwareVersion; // dotted version text
        int channel1 = 0;
        int channel2 = 1;
        int talkRange = 3;
        int battery = -1; // percent; -1 when not reported
    };

    // Command texts, each ended by "\r". Numbers in decimal, negative with a leading minus; no value
    // is limited here.
    static QString summaryCommand();
    // The name is sent as given (the caller trims it), except that line-break and other control
    // characters become "?": the microphone ends a command at a carriage return, so they would
    // otherwise start a second command.
    static QString renameCommand(const QString& newName);
    static QString coverageCommand(int level);
    // Both lines in one text, sent as one write.
    static QString channelsCommand(int channel1, int channel2);
    static QString restoreDefaultsCommand();
    // Switches the microphone to its loader. Only the file's name is sent, without its folder;
    // control characters become "?" as for renameCommand.
    static QString loaderCommand(const QString& firmwareFile);

    // Text to and from the line: one byte per character; a character that cannot be represented
    // becomes "?".
    static QByteArray encodeText(const QString& text);
    static QString decodeText(QByteArrayView bytes);

    // The 46-byte message a microphone sends, in place of any reply, when it must be updated first.
    static QByteArray callForHelpMessage();
    // True when data holds at least 46 bytes and begins with the call for help.
    static bool isCallForHelp(QByteArrayView data);

    // Reply recognisers. Each searches the whole gathered text and reports whether its reply is in
    // it; out values are changed only when it is.
    static bool parseSummaryResponse(const QString& text, TSummaryValues& values);
    static bool parseNameResponse(const QString& text, QString& name);
    static bool parseTalkRangeResponse(const QString& text, int& level);
    static bool parseChannel1Response(const QString& text, int& channel);
    static bool parseChannel2Response(const QString& text, int& channel);
    static bool parseRestoreDefaultsResponse(const QString& text);

    // The matching rule: the first match counts and its first group is the value. False when there
    // is no match or the match has no group.
    static bool matchFirstGroup(const QString& text, const TPcrePattern& pattern, QString& value);
    // matchFirstGroup, then the value as a signed 32-bit integer (0 when it is not a valid one);
    // value is left untouched when matchFirstGroup is false.
    static bool matchFirstGroupAsInteger(const QString& text, const TPcrePattern& pattern, int& value);
    static bool matchesPattern(const QString& text, const TPcrePattern& pattern);
    // ===== End of device command protocol ==============================================================
};
