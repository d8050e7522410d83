#pragma once
// A temporary folder that becomes XDG_DATA_HOME for the lifetime of the object, so tests never touch
// the user's real data folder.
#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

class ScopedDataHome {
public:
    ScopedDataHome() : previous(qgetenv("XDG_DATA_HOME")) { qputenv("XDG_DATA_HOME", dir.path().toUtf8()); }
    ~ScopedDataHome() {
        if (previous.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previous);
    }
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;
    QString path() const { return dir.path(); }

private:
    QTemporaryDir dir;
    QByteArray previous;
};
