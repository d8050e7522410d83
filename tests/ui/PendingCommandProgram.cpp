// The program as its entry runs it (main window, termination signals), with one scripted user step for
// the process tests: when "send" arrives on standard input, a TalkRange command is sent for the window,
// as its dialog would. It reports on standard output: "shown" once a microphone is shown, then "pending"
// or "refused", and "message <state>" with the window's state when a message box has opened.
#include "CrashReporter.h"
#include "DeviceAccess.h"
#include "MainFrm.h"
#include "ResourceStrings.h"
#include "TerminationSignals.h"
#include "ui_MainFrm.h"

#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {
void report(const QByteArray& line) {
    std::fputs(QByteArray(line + '\n').constData(), stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    TPadmistApplication app(argc, argv);
    TPadmistApplication::setApplicationName(ResourceStrings::appTitle());
    // As in the program's entry.
    TerminationSignals::catchEarly();
    TMainForm mainForm(TMainForm::TStartOptions{false, false});
    TPadmistApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&mainForm, &TMainForm::formClosed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    TerminationSignals::install(&mainForm, [&mainForm] { mainForm.close(); });
    mainForm.show();

    bool shown = false;
    QMessageBox* reported = nullptr;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!shown && mainForm.ui().setNameBttn->isEnabled()) {
            shown = true;
            report("shown");
        }
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box != reported && box->isVisible()) {
            reported = box;
            report(QByteArray("message ") + QByteArray::number(int(mainForm.appState())));
        }
    });
    watch.start(10);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        if (QByteArray(buffer, int(n)).contains("send"))
            report(deviceManager().SetTalkRangeAsync(2, &mainForm) ? "pending" : "refused");
    });
    return TPadmistApplication::exec();
}
