#pragma once
// What the two measured programs print once their window has been shown and painted: the resident
// memory in kB. The bench measures the time from starting the process to reading this line.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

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

// Both programs report the same moment: right after the first paint of their window has completed
// (the report is queued from inside that paint), then they end. A report queued from the show alone
// would come before the paint, and before the fonts are loaded, on the offscreen platform.
inline void reportWhenPainted(QWidget* window) {
    class PaintWatcher : public QObject {
    public:
        using QObject::QObject;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && !seen) {
                seen = true;
                QTimer::singleShot(0, [] {
                    reportShown();
                    QCoreApplication::quit();
                });
            }
            return false;
        }

    private:
        bool seen = false;
    };
    window->installEventFilter(new PaintWatcher(window));
}
