#include "ProgramIdentity.h"

#include "Pictures.h"

#include <QGuiApplication>

void ProgramIdentity::apply() {
    QGuiApplication::setApplicationName(QStringLiteral("padmist"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.harlune.padmist"));
    // Every window without an icon of its own (the message boxes, the file dialogs, the crash report)
    // shows the program's in its title bar and the task bar, not the desktop's generic one.
    QGuiApplication::setWindowIcon(Pictures::appIcon());
}
