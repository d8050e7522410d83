#pragma once
// What the two measured programs print once their window has been shown and painted: the resident
// memory in kB. The bench measures the time from starting the process to reading this line.

#include <QFile>
#include <QTextStream>

inline void reportShown() {
    QFile status(QStringLiteral("/proc/self/status"));
    qint64 rssKb = -1;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                rssKb = line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    QTextStream(stdout) << "shown rss_kb=" << rssKb << Qt::endl;
}
