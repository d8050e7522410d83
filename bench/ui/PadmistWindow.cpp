// The program's start as its entry runs it, reporting once the main window has been shown and painted.
#include "CrashReporter.h"
#include "MainFrm.h"
#include "ProgramIdentity.h"
#include "ShownReport.h"
#include "Translations.h"
#include "Utils.h"

int main(int argc, char** argv) {
    TPadmistApplication app(argc, argv);
    ProgramIdentity::apply();
    TPadmistApplication::setApplicationVersion(getAppVersion());
    Translations::install();
    CrashReporter::install(getAppDataPath(QStringLiteral("Harlune\\Padmist")) + CrashReporter::ReportFileName, {}, {});
    TMainForm mainForm;
    if (mainForm.handedOverToFirstInstance())
        return 1;
    reportWhenPainted(&mainForm);
    mainForm.show();
    const int rc = TPadmistApplication::exec();
    mainForm.close();
    return rc;
}
