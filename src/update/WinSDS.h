#pragma once
// The program's interface to the flashing library (DistributionServer): its four calls behind thin
// wrappers that never let an error escape, the values of its results and session states, and the
// readers of the session record. The update job (UpdateJob.cpp) is the only user.

#include "DistributionServer.h"

#include <QString>
#include <QtGlobal>

namespace LogTypes {
// Debug lines of flashing sessions; registered by this module, off by default.
inline const QString LogTypeUpdateSessions = QStringLiteral("LogTypeUpdateSessions");
} // namespace LogTypes

namespace WinSDS {

inline constexpr quint32 serverStartCommand = WSDS_SERVER_START;
inline constexpr quint32 serverStopCommand = WSDS_SERVER_STOP;

// Results of a server start (low byte).
inline constexpr quint8 resultSuccess = WSDS_RESULT_OK;
inline constexpr quint8 resultFileNotAccessible = WSDS_RESULT_NOT_ACCESSIBLE;
inline constexpr quint8 resultError = WSDS_RESULT_ERROR;

// Session states the program tells apart (low byte of the status); see the update dialog.
inline constexpr quint8 stateIdle = WSDS_STATE_IDLE;
inline constexpr quint8 stateWaiting = WSDS_STATE_WAITING;
inline constexpr quint8 stateFileError = WSDS_STATE_FILE_ERROR;
inline constexpr quint8 stateTransferring = WSDS_STATE_TRANSFERRING;
inline constexpr quint8 stateSucceeded = WSDS_STATE_SUCCEEDED;
inline constexpr quint8 stateFailed = WSDS_STATE_FAILED;

// The session description for COM<portNumber>: "com:COM5:9600:N81".
QString sessionDescription(int portNumber);

// Where the library writes its log: "winsds.log" in the data folder.
QString logFilePath();

// Each wrapper below catches whatever the call raises, writes the error line
// "WinSDS Exception in <where>: " + the error's message, and returns the value given for that case.

// Command 1 (start, with the update file to serve, or a folder, and the log path) or 2 (stop; pass
// null strings).
// The low byte of the library's result; 3 when the call raised an error.
quint8 serverControl(quint32 command, const QString& folder, const QString& logPath, const QString& where);

// The new session's record, or nullptr (also when the call raised an error). The record belongs to
// the library until sessionStop.
pwsdsSession_t sessionStart(const QString& description, const QString& where);

// The low byte of the session's state; 3 without calling the library for a null session; 18
// (failed) when the call raised an error.
quint8 sessionStatus(pwsdsSession_t session, const QString& where);

// Ends the session and frees its record. 3 without calling the library for a null session.
quint32 sessionStop(pwsdsSession_t session, const QString& where);

// Readers of the record's published fields; meaningful after sessionStart or sessionStatus.
quint32 sessionState(pwsdsSession_t session);
qint32 progressTotal(pwsdsSession_t session);
qint32 progressDone(pwsdsSession_t session);
// The status text: up to the first zero byte, at most 64 bytes, in the system's 8-bit encoding.
QString statusText(pwsdsSession_t session);

} // namespace WinSDS
