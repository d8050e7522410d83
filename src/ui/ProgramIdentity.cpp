#include "ProgramIdentity.h"

#include <QGuiApplication>

void ProgramIdentity::apply() {
    QGuiApplication::setApplicationName(QStringLiteral("padmist"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.harlune.padmist"));
}
