#pragma once
// The messages of a firmware update, shared by the update dialog and the command line. They stay in
// English in the code, the log and the update history; a window translates them when it shows them
// (context "Messages").

#include <QString>
#include <QtGlobal>

namespace UpdateMessages {

inline const QString fileNotAccessible = QStringLiteral(QT_TRANSLATE_NOOP(
    "Messages", "The update could not be completed because the update file could not by accessed."));
inline const QString serverError =
    QStringLiteral(QT_TRANSLATE_NOOP("Messages", "An error occurred and the update could not be completed."));
inline const QString contactLost = QStringLiteral(QT_TRANSLATE_NOOP(
    "Messages", "The update could not be completed because contact with the microphone has been lost. Please "
                "connect the microphone to your computer with the USB cable and restart the update."));
inline const QString commandNotSent = QStringLiteral(QT_TRANSLATE_NOOP(
    "Messages",
    "The update could not be completed because the update command could not be sent to the device."));
inline const QString updateFailed = QStringLiteral(QT_TRANSLATE_NOOP(
    "Messages",
    "An error occurred and the microphone could not be updated.\r\rClose this message, disconnect "
    "and reconnect the microphone, and try again."));
inline const QString sessionNotStarted = QStringLiteral(QT_TRANSLATE_NOOP(
    "Messages",
    "The update could not be completed. Please connect the microphone to your computer with the USB "
    "cable and restart the update."));
inline const QString timedOut =
    QStringLiteral(QT_TRANSLATE_NOOP("Messages", "The microphone update failed.\r\rClose this message, "
                                                 "disconnect and reconnect the microphone, and try again."));
inline const QString succeeded =
    QStringLiteral(QT_TRANSLATE_NOOP("Messages", "The microphone has been successfully updated."));
// The microphone after its restart does not show the update.
inline const QString cameBackWith = QStringLiteral(QT_TRANSLATE_NOOP(
    "Messages",
    "The update did not take: the microphone came back with firmware %1, not %2 of the update file."));
inline const QString stillNeedsUpdate = QStringLiteral(
    QT_TRANSLATE_NOOP("Messages", "The update did not take: the microphone still needs an update."));
inline const QString notConfirmed = QStringLiteral(QT_TRANSLATE_NOOP(
    "Messages", "The microphone did not answer after the update, so the update could not be confirmed."));
inline const QString invalidFile = QStringLiteral(
    QT_TRANSLATE_NOOP("Messages", "The file you selected is not a valid Harlune microphone firmware file."));
inline const QString sampleFile = QStringLiteral(QT_TRANSLATE_NOOP(
    "Messages",
    "This is a sample firmware file for demonstrations. It cannot be flashed into a real microphone."));

// The microphone did not come back as its loader in the first wait.
inline const QString replug = QStringLiteral(QT_TRANSLATE_NOOP(
    "Messages",
    "Disconnect the microphone from the computer, then reconnect the microphone to continue the update."));

// The update dialog's status line, step by step.
inline const QString initializing = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Initializing..."));
inline const QString waitingForMicrophone =
    QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Waiting for microphone..."));
inline const QString waitingForRequest =
    QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Waiting for request..."));
inline const QString transferring = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Transferring..."));

} // namespace UpdateMessages
