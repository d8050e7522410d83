// Program entry.
#include "Logger.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Harlune Microphone Configuration"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PADMIST_VERSION));
    QTextStream out(stdout);
    out << QCoreApplication::applicationName() << " v" << QCoreApplication::applicationVersion() << '\n'
        << "Data folder: " << getAppDataPath(QStringLiteral("Harlune\\Padmist")) << '\n';
    return 0;
}
