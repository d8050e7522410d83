// Program entry.
#include "CommandLineHelp.h"
#include "CrashReporter.h"
#include "MainFrm.h"
#include "ProgramIdentity.h"
#include "TerminationSignals.h"
#include "Translations.h"
#include "Utils.h"

int main(int argc, char** argv) {
    // Answered before the application object exists, so a help switch ends the program without
    // starting the user interface.
    if (handleHelpSwitches(argc, argv))
        return 0;
    TPadmistApplication app(argc, argv);
    ProgramIdentity::apply();
    TPadmistApplication::setApplicationVersion(getAppVersion());
    Translations::install();
    const QStringList args = TPadmistApplication::arguments();
    // A process started for the report dialog leaves here, before CrashReporter::install() and
    // before a main form is built.
    if (args.size() >= 2 && args.at(1) == CrashReporter::ShowReportArgument)
        return CrashReporter::showReportDialog(CrashReporter::reportFilePath(), args.mid(2));
    CrashReporter::install(CrashReporter::reportFilePath(), TPadmistApplication::applicationFilePath(), args.mid(1));

    TerminationSignals::catchEarly();
    TMainForm mainForm;
    if (mainForm.handedOverToFirstInstance())
        return 0;
    // The About window has no owner; the program still ends with its main window.
    TPadmistApplication::setQuitOnLastWindowClosed(false);
    // Queued, so that a formClosed emitted before exec() still ends the program: the call waits
    // for the event loop, whereas a direct quit() without a running loop has no effect.
    QObject::connect(&mainForm, &TMainForm::formClosed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    TerminationSignals::install(&mainForm, [&mainForm] { mainForm.close(); });
    mainForm.show();
    return TPadmistApplication::exec();
}
