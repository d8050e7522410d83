/*
 * Sends open requests through one process-wide replaceable function, or to QDesktopServices while
 * that function is empty.
 */
#include "ShellOpen.h"

#include <QDesktopServices>

namespace ShellOpen {
namespace {
TAction& action() {
    static TAction current;
    return current;
}
} // namespace

void open(const QUrl& url) {
    if (action())
        action()(url);
    else
        QDesktopServices::openUrl(url);
}

void setAction(TAction replacement) { action() = std::move(replacement); }
} // namespace ShellOpen
