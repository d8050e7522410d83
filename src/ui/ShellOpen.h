#pragma once
// The desktop's "open" action for a file or an address (default browser, program for .log files). Its
// outcome is not reported. Tests replace the action to see what would be opened.

#include <QUrl>

#include <functional>

namespace ShellOpen {
using TAction = std::function<void(const QUrl&)>;
void open(const QUrl& url);
// Replaces the action; an empty one restores the desktop's.
void setAction(TAction action);
} // namespace ShellOpen
