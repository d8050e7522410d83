// Program entry.
#include "CommandLineHelp.h"
#include "Logger.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    if (handleHelpSwitches(argc, argv))
        return 0;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Harlune Microphone Configuration"));
    QCoreApplication::setApplicationVersion(getAppVersion());
    QTextStream out(stdout);
    out << QCoreApplication::applicationName() << " v" << getAppVersion() << '\n'
        << "Data folder: " << getAppDataPath(QStringLiteral("Harlune\\Padmist")) << '\n';
    return 0;
}
