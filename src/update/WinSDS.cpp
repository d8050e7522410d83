/*
 * Converts Qt strings to 8-bit text for the flashing library and turns exceptions from its calls
 * into fixed result values. A session pointer runs from sessionStart through sessionStatus and the
 * field readers to sessionStop, and must not be used after that. The field readers touch the
 * record directly and do not go through guarded.
 */
#include "WinSDS.h"

#include "Logger.h"
#include "Utils.h"

#include <QByteArray>

#include <cstring>
#include <exception>
#include <stdexcept>

namespace {

// The log type exists before any window does, so the options file can switch it on at start.
const bool logTypeRegistered = [] {
    TLogger::registerLogType(LogTypes::LogTypeUpdateSessions, QStringLiteral("Firmware Update"), false);
    return true;
}();

QString prefix(const QString& where) { return QStringLiteral("WinSDS Exception in ") + where + QStringLiteral(": "); }

// Runs call; an error it raises becomes the error line of `where` and the result `failed`.
template <typename T, typename F>
T guarded(const QString& where, T failed, F&& call) {
    try {
        return call();
    } catch (const std::exception& e) {
        TLogger::error(prefix(where), e);
    } catch (...) {
        // Something thrown that is not a std::exception carries no message to log, so a fixed text
        // stands in.
        TLogger::error(prefix(where) + QStringLiteral("unknown error"));
    }
    return failed;
}

// The library takes ANSI texts; a null string is passed as a null pointer.
const char* textOrNull(const QString& text, QByteArray& storage) {
    // Only a null string becomes a null pointer; an empty one that is not null is passed as a
    // pointer to "".
    if (text.isNull())
        return nullptr;
    // The returned pointer points into storage, so the caller's buffer must outlive the library
    // call.
    storage = text.toLocal8Bit();
    return storage.constData();
}

} // namespace

namespace WinSDS {

QString sessionDescription(int portNumber) {
    return QStringLiteral("com:COM") + QString::number(portNumber) + QStringLiteral(":9600:N81");
}

QString logFilePath() {
    QString folder = getAppDataPath(QStringLiteral("Harlune\\Padmist"));
    // Either separator counts as present, which keeps the path from getting two in a row.
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("winsds.log");
}

quint8 serverControl(quint32 command, const QString& folder, const QString& logPath, const QString& where) {
    (void)logTypeRegistered;
    return guarded<quint8>(where, resultError, [&] {
        // Each text needs its own buffer: with a shared one, the second conversion would
        // invalidate the first pointer.
        QByteArray folderBytes;
        QByteArray logBytes;
        const quint32 result =
            wSDS_Server_Control(command, textOrNull(folder, folderBytes), textOrNull(logPath, logBytes));
        // The mask drops the higher bits, so 0x0103 is returned as 3.
        return static_cast<quint8>(result & 0xFF);
    });
}

pwsdsSession_t sessionStart(const QString& description, const QString& where) {
    return guarded<pwsdsSession_t>(where, nullptr, [&] {
        const QByteArray text = description.toLocal8Bit();
        return wSDS_Session_Start(text.constData(), 0);
    });
}

quint8 sessionStatus(pwsdsSession_t session, const QString& where) {
    if (!session)
        return 3;
    return guarded<quint8>(where, stateFailed,
                           [&] { return static_cast<quint8>(wSDS_Session_Status(session) & 0xFF); });
}

quint32 sessionStop(pwsdsSession_t session, const QString& where) {
    if (!session)
        return 3;
    return guarded<quint32>(where, resultError, [&] { return wSDS_Session_Stop(session); });
}

// Not masked as in sessionStatus, so a field above 255 comes back whole.
quint32 sessionState(pwsdsSession_t session) { return session ? session->sessionState : stateFailed; }

// 0 also stands for a null session, so check it before dividing by it.
qint32 progressTotal(pwsdsSession_t session) { return session ? session->progressTotal : 0; }

qint32 progressDone(pwsdsSession_t session) { return session ? session->progressDone : 0; }

QString statusText(pwsdsSession_t session) {
    if (!session)
        return {};
    // The array's size bounds the search, as a text that fills the array has no terminating zero.
    const size_t length = strnlen(session->statusText, sizeof session->statusText);
    return QString::fromLocal8Bit(session->statusText, static_cast<qsizetype>(length));
}

} // namespace WinSDS
