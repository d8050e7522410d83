#pragma once
// The program's last line of defence: an error that no handler caught (an exception out of an event
// handler, std::terminate, a fatal signal) is appended as a report with a stack trace to
// "bugreport.txt" in the data folder, and a dialog offers to show the details, save the report, restart
// or close. Nothing is sent anywhere.

#include "CrashReportFile.h"
#include "FontWarmUp.h"

#include <QApplication>
#include <QString>
#include <QStringList>

namespace CrashReporter {

// The program started with this argument (then the arguments for a restart) shows the last report of
// the data folder's ReportFileName and nothing else. It takes no file name: the dialog trims the file
// it shows, and must never rewrite a file that someone else named.
inline const QString ShowReportArgument = QStringLiteral("--show-error-report");

// The data folder's report file.
QString reportFilePath();

// Prepares the handlers: the report goes to reportFile; the dialog is shown by running program with
// ShowReportArgument (empty program: no dialog, used by tests). restartArgs are handed to a restarted
// program.
void install(const QString& reportFile, const QString& program, const QStringList& restartArgs);

// A full report text: marker line, time, program version, what happened, stack trace.
QString composeReport(const QString& what, const QString& stackTrace);
QString currentStackTrace();

// Appends to the file under the same rule. False when the file cannot be written.
bool appendReport(const QString& path, const QString& report);
// The last report in the file, or empty.
QString lastReport(const QString& path);

// Records an error that reached the top of the event loop and ends the program after the dialog.
[[noreturn]] void fatal(const QString& what);

// Runs the dialog for the last report of a file; returns the process exit code.
int showReportDialog(const QString& reportFile, const QStringList& restartArgs);

} // namespace CrashReporter

// The application object: an exception that leaves an event handler ends up in the crash report
// instead of silently ending the program. The font configuration is read on another thread while the
// toolkit starts (TFontWarmUp, constructed before the QApplication base).
class TPadmistApplication : private TFontWarmUp, public QApplication {
public:
    TPadmistApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    ~TPadmistApplication() override { TFontWarmUp::wait(); }
    bool notify(QObject* receiver, QEvent* event) override;
};
