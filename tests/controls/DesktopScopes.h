#pragma once
// The desktop's settings changed for one scope: an environment variable or the application palette.
// Both read the desktop's signals again (TDesktopPreferences::reload) when they begin and end.

#include "DesktopPreferences.h"

#include <QApplication>
#include <QByteArray>
#include <QPalette>

class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name(name), old(qgetenv(name)), had(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
        TDesktopPreferences::reload();
    }
    ~ScopedEnv() {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
        TDesktopPreferences::reload();
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name;
    QByteArray old;
    bool had;
};

// The palette as a desktop sets it for the whole program.
class ScopedAppPalette {
public:
    explicit ScopedAppPalette(const QPalette& palette) : old(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    ~ScopedAppPalette() { QApplication::setPalette(old); }
    ScopedAppPalette(const ScopedAppPalette&) = delete;
    ScopedAppPalette& operator=(const ScopedAppPalette&) = delete;

private:
    QPalette old;
};
