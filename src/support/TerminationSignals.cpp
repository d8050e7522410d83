/*
 * Turns a termination signal into a callback on the event loop. The handler writes the signal
 * number to one end of a socket pair, and a notifier on the other end reads it, stores it for
 * lastSignal() and runs the request. The pending flag spans both halves, so catchEarly() must
 * create the pair before it registers the handler.
 */
#include "TerminationSignals.h"

#include <QObject>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int wakePipe[2] = {-1, -1};
volatile sig_atomic_t pending = 0;
int last = 0;

// Only async-signal-safe calls here: the event loop does the work.
void onSignal(int sig) {
    // The signal is blocked inside its own handler, so the raised one takes its default action
    // when this returns.
    if (pending) {
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    pending = 1;
    const char byte = static_cast<char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(wakePipe[0], &byte, 1);
}

} // namespace

void TerminationSignals::catchEarly() {
    if (wakePipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wakePipe) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

void TerminationSignals::install(QObject* context, std::function<void()> onRequest) {
    catchEarly();
    if (wakePipe[1] < 0)
        return;
    // The notifier is level-triggered: a byte written before it exists is seen on the loop's first pass.
    auto* notifier = new QSocketNotifier(wakePipe[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [request = std::move(onRequest)] {
        char byte = 0;
        if (::read(wakePipe[1], &byte, 1) != 1)
            return;
        last = byte;
        request();
        // Cleared only after the request returns; until then another signal ends the process.
        pending = 0;
    });
}

int TerminationSignals::lastSignal() { return last; }

#else

int TerminationSignals::lastSignal() { return 0; }

void TerminationSignals::catchEarly() {}

void TerminationSignals::install(QObject*, std::function<void()>) {}

#endif
