/*
 * Turns a fatal signal, a call of std::terminate or an exception leaving an event handler into a
 * report in one file, and has a fresh process show it. install() has to run first, because it
 * fills the shared settings() that both reporting paths read. Signals go through signalHandler,
 * which appends raw bytes to the file; the other errors go through fatal(), which may use Qt and
 * rewrites the file within its size limit. The new process then comes in through showReportDialog,
 * which trims the file before reading the last report.
 */
#include "CrashReporter.h"

#include "BaseForm.h"
#include "DataFile.h"
#include "ResourceStrings.h"
#include "StackSymbols.h"
#include "Utils.h"
#include "ui_CrashReportFrm.h"

#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QStyle>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <typeinfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>
#endif

namespace CrashReporter {
namespace {

struct TSettings {
    QString reportFile;
    QString program;
    QStringList restartArgs;
#ifdef Q_OS_UNIX
    // Copies for the signal handler, which may not allocate.
    QByteArray reportFileBytes;
    QByteArray programBytes;
    QList<QByteArray> argBytes;
    // Points into the buffers of argBytes and ends with a null pointer, as execv expects. Changing
    // argBytes without rebuilding this list would leave the pointers dangling.
    std::vector<char*> argv;
#endif
};

// The object is constructed by the first call, which install() makes, so the signal handler later
// only receives a reference to it.
TSettings& settings() {
    static TSettings s;
    return s;
}

// Set by whichever path reports first; a second fault while reporting only ends the program.
std::atomic<bool> reporting{false};

// The switch comes first and the restart arguments follow, so {"-x"} becomes
// {"--show-error-report", "-x"}. Both startDialog and install() build on this, which keeps the two
// ways of starting the dialog alike.
QStringList dialogArguments() {
    QStringList args{ShowReportArgument};
    args += settings().restartArgs;
    return args;
}

void startDialog() {
    if (!settings().program.isEmpty())
        QProcess::startDetached(settings().program, dialogArguments());
}

#ifdef Q_OS_UNIX
// write() may take fewer bytes than asked: if 60 of 100 are taken, the next round offers the
// remaining 40. A result of zero or below ends the loop without a message, as callers get no
// result.
void writeAll(int fd, const char* text, size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= size_t(n);
    }
}
void writeText(int fd, const char* text) { writeAll(fd, text, std::strlen(text)); }
// Fills the buffer from its end backwards, since the lowest digit is found first. For -42 it
// stores '2', '4' and '-' at positions 23, 22 and 21 and writes those three bytes; zero still
// yields one digit because the loop body runs before its test.
void writeNumber(int fd, long value) {
    char buffer[24];
    int pos = int(sizeof(buffer));
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the smallest long from overflowing.
    unsigned long v = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        buffer[--pos] = char('0' + v % 10);
        v /= 10;
    } while (v != 0 && pos > 1);
    if (negative)
        buffer[--pos] = '-';
    writeAll(fd, buffer + pos, sizeof(buffer) - size_t(pos));
}

// The address of the instruction that faulted, where the machine's context tells it.
const void* faultAddress(const void* context) {
    // The context is the third argument that the system gives to a handler installed with
    // SA_SIGINFO.
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void*>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return nullptr;
#endif
}

// Names and lines for the frames: found in a copy of this process, so that nothing that is not safe in
// a signal handler runs here. The copy may hang on a lock another thread held at the crash; it gets a
// deadline, and the plain frames are written when it does not deliver.
bool writeSymbolisedTrace(int fd, void* const* frames, int count, const void* fault) {
    constexpr int WaitMs = 10000;
    // Unlike fork(), _Fork() runs no pthread_atfork handlers, which could themselves wait for a
    // lock held at the crash.
    const pid_t child = ::_Fork();
    if (child == 0) {
        // The child gets 9000 ms, one second less than the parent waits, which leaves it time to
        // write its text before it would be killed.
        const std::string text = StackSymbols::describe(frames, count, fault, WaitMs - 1000);
        // An empty text is turned into exit code 1, which makes the parent return false and the
        // caller write the plain frames. _exit skips the exit handlers and stream buffers copied
        // from the crashed process.
        if (text.empty())
            ::_exit(1);
        writeAll(fd, text.data(), text.size());
        ::_exit(0);
    }
    if (child < 0)
        return false;
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    // waitpid has no timeout of its own, so the child is polled every 10 ms without blocking.
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0 && errno != EINTR)
            return false;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // The nanosecond part may be negative and still adds up: from 5.9 s to 6.1 s gives 1000 -
        // 800 = 200 ms.
        if ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 > WaitMs) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return false;
        }
        const timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

// Only async-signal-safe calls from here on: the heap and Qt may be in any state.
void signalHandler(int sig, siginfo_t*, void* context) {
    // exchange() returns the old value, so only the first caller enters. With or without a report,
    // the handler ends by restoring the default action and raising the signal again, so that the
    // process still dies of the original signal.
    if (!reporting.exchange(true)) {
        TSettings& s = settings();
        // O_APPEND keeps the earlier reports, and O_NOFOLLOW makes the open fail when the name is
        // a symbolic link; the dialog is started even then.
        const int fd = ::open(s.reportFileBytes.constData(),
                              O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            // This line feed guarantees that the marker begins a line even if the previous report
            // was cut off, which splitReports requires. The marker text below has to stay equal to
            // ReportMarker.
            writeText(fd, "\n");
            writeText(fd, "=== Error report ===\nTime (seconds since 1970): ");
            writeNumber(fd, long(::time(nullptr)));
            writeText(fd, "\nWhat: fatal signal ");
            writeNumber(fd, sig);
            writeText(fd, "\nStack trace:\n");
            void* frames[64];
            const int count = ::backtrace(frames, 64);
            if (!writeSymbolisedTrace(fd, frames, count, faultAddress(context)))
                ::backtrace_symbols_fd(frames, count, fd);
            ::close(fd);
        }
        // The forked child becomes the dialog process, while the parent goes on to end by its
        // signal. An empty program path skips this.
        if (!s.programBytes.isEmpty() && ::fork() == 0) {
            ::execv(s.programBytes.constData(), s.argv.data());
            ::_exit(127);
        }
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}
#endif

void terminateHandler() {
    QString what = QStringLiteral("std::terminate");
    // Rethrowing is the way to get at the type and message of the exception that led here; without
    // a current exception the plain text above stays.
    if (const std::exception_ptr ex = std::current_exception()) {
        try {
            std::rethrow_exception(ex);
        } catch (const std::exception& e) {
            what = QStringLiteral("unhandled exception (%1): %2")
                       .arg(QString::fromLatin1(typeid(e).name()), QString::fromLocal8Bit(e.what()));
        } catch (...) {
            what = QStringLiteral("unhandled exception of unknown type");
        }
    }
    // A terminate handler must not return, and fatal() never does.
    fatal(what);
}

} // namespace

void install(const QString& reportFile, const QString& program, const QStringList& restartArgs) {
    // The settings are filled before the signal handlers are registered, because a signal may
    // arrive right after that and reads them.
    TSettings& s = settings();
    s.reportFile = reportFile;
    s.program = program;
    s.restartArgs = restartArgs;
    std::set_terminate(terminateHandler);
#ifdef Q_OS_UNIX
    s.reportFileBytes = QFile::encodeName(reportFile);
    s.programBytes = QFile::encodeName(program);
    s.argBytes.clear();
    s.argBytes.append(s.programBytes);
    for (const QString& a : dialogArguments())
        s.argBytes.append(QFile::encodeName(a));
    s.argv.clear();
    // Runs once the list is complete. The non-const data() detaches an array from shared copies
    // (the first one shares its buffer with programBytes), so each pointer refers to the list's
    // own bytes.
    for (QByteArray& a : s.argBytes)
        s.argv.push_back(a.data());
    s.argv.push_back(nullptr);
    // backtrace() loads its unwinder on first use; do that now, not inside a signal handler.
    void* frame[1];
    ::backtrace(frame, 1);
    struct sigaction action = {};
    action.sa_sigaction = signalHandler;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores the default action on entry, so the same fault inside the handler ends
    // the process instead of entering it again.
    action.sa_flags = SA_RESETHAND | SA_SIGINFO;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        ::sigaction(sig, &action, nullptr);
#endif
}

QString currentStackTrace() {
#ifdef Q_OS_UNIX
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    std::string text = StackSymbols::describe(frames, count);
    if (!text.empty())
        return QString::fromStdString(text);
    // Fallback when no described trace is available: one line per frame from the C library.
    char** symbols = ::backtrace_symbols(frames, count);
    if (!symbols)
        return {};
    QString out;
    for (int i = 0; i < count; ++i)
        out += QStringLiteral("  ") + QString::fromLocal8Bit(symbols[i]) + QLatin1Char('\n');
    // The strings lie in the single block that backtrace_symbols allocated, so only the array
    // itself is freed.
    std::free(symbols);
    return out;
#else
    return {};
#endif
}

// The marker has to come first, because splitReports recognises a report by it. A missing last
// line end is added by appendTrimmed.
QString composeReport(const QString& what, const QString& stackTrace) {
    return ReportMarker + QStringLiteral("\nTime: ") + QDateTime::currentDateTime().toString(Qt::ISODate) +
           QStringLiteral("\nProgram: ") + QCoreApplication::applicationName() + QStringLiteral(" v") +
           QCoreApplication::applicationVersion() + QStringLiteral("\nWhat: ") + what +
           QStringLiteral("\nStack trace:\n") + stackTrace;
}

// The report lives in the data folder: read and replaced there without following a link at its name.
bool appendReport(const QString& path, const QString& report) {
    const QFileInfo info(path);
    const TDataFolder folder(info.absolutePath());
    QByteArray existing;
    {
        // The inner scope closes the file before writeFile replaces it.
        bool exists = false;
        QString error;
        if (!folder.checkRegular(info.fileName(), exists, error))
            return false; // a link or another user's file: neither read nor replaced
        QFile file;
        if (exists && folder.openFile(info.fileName(), QIODevice::ReadOnly, file, error))
            existing = file.read(4 * MaxFileBytes);
    }
    QString error;
    // An empty report adds nothing but still applies the size limit, which is what
    // showReportDialog uses it for.
    return folder.writeFile(info.fileName(), appendTrimmed(existing, report.toUtf8()), error);
}

QString lastReport(const QString& path) {
    const QFileInfo info(path);
    QFile file;
    QString error;
    if (!TDataFolder(info.absolutePath()).openFile(info.fileName(), QIODevice::ReadOnly, file, error))
        return {};
    return lastReportOf(file.read(4 * MaxFileBytes));
}

void fatal(const QString& what) {
    if (!reporting.exchange(true)) {
        // The report is written before the dialog process starts, since that process reads it from
        // the file.
        appendReport(settings().reportFile, composeReport(what, currentStackTrace()));
        startDialog();
    }
    // _Exit runs no destructors or exit handlers, which might fail again in the state the program
    // is in.
    std::_Exit(EXIT_FAILURE);
}

// The name is appended without a separator, so the folder path has to end in one.
QString reportFilePath() { return getAppDataPath(QStringLiteral("Harlune\\Padmist")) + ReportFileName; }

int showReportDialog(const QString& reportFile, const QStringList& restartArgs) {
    // A report written by the signal handler skipped the size rule; apply it now.
    appendReport(reportFile, QString());
    const QString report = lastReport(reportFile);

    QDialog dialog;
    Ui::TCrashReportForm form;
    form.setupUi(&dialog);
    dialog.setWindowTitle(ResourceStrings::crashTitle());
    form.iconImage->setPixmap(dialog.style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    form.messageLabel->setText(ResourceStrings::crashMessage().arg(reportFile));
    form.detailsEdit->setPlainText(report);
    form.detailsEdit->hide();
    form.detailsBttn->setText(ResourceStrings::crashShowDetails());
    form.saveBttn->setText(ResourceStrings::crashSave());
    form.restartBttn->setText(ResourceStrings::crashRestart());
    form.closeBttn->setText(ResourceStrings::crashClose());
    // The toolkit's size for a wrapped text is an estimate; once shown, the dialog is as high as the
    // message needs at the width it got (a large desktop font, a long translation).
    const auto fit = [&dialog] {
        dialog.adjustSize();
        dialog.resize(TBaseForm::fittedSize(&dialog));
    };
    fit();
    // A zero timer fires only once exec() runs the event loop; with the dialog as context it
    // cannot fire after the dialog is gone.
    QTimer::singleShot(0, &dialog, fit);

    QObject::connect(form.detailsBttn, &QPushButton::clicked, &dialog, [&] {
        const bool show = !form.detailsEdit->isVisible();
        form.detailsEdit->setVisible(show);
        form.detailsBttn->setText(show ? ResourceStrings::crashHideDetails() : ResourceStrings::crashShowDetails());
        fit();
    });
    QObject::connect(form.saveBttn, &QPushButton::clicked, &dialog, [&] {
        const QString path = QFileDialog::getSaveFileName(&dialog, ResourceStrings::crashSaveCaption(),
                                                          QStringLiteral("bugreport.txt"));
        if (path.isEmpty())
            return;
        TAtomicFile out(path);
        // The chain stops at the first failure, so commit() is reached only after a complete
        // write. A failure replaces the message and leaves the dialog open for another try.
        if (!out.open() || !out.write(report.toUtf8() + '\n') || !out.commit())
            form.messageLabel->setText(ResourceStrings::crashSaveFailed(path));
    });
    // Set only by the restart button; the new process starts after exec() has returned, so closing
    // the dialog any other way starts nothing.
    bool restart = false;
    QObject::connect(form.restartBttn, &QPushButton::clicked, &dialog, [&] {
        restart = true;
        dialog.accept();
    });
    QObject::connect(form.closeBttn, &QPushButton::clicked, &dialog, &QDialog::reject);
    dialog.exec();
    if (restart)
        QProcess::startDetached(QCoreApplication::applicationFilePath(), restartArgs);
    return 0;
}

} // namespace CrashReporter

// Catches here so that no exception travels through Qt's event loop. The handlers need no return
// value because fatal() does not return.
bool TPadmistApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        CrashReporter::fatal(QStringLiteral("exception in an event handler (%1): %2")
                                 .arg(QString::fromLatin1(typeid(e).name()), QString::fromLocal8Bit(e.what())));
    } catch (...) {
        CrashReporter::fatal(QStringLiteral("exception of unknown type in an event handler"));
    }
}
