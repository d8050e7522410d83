/*
 * Collects what the desktop says about contrast and motion into a TDesktopSignals and decides from
 * it. The first question runs readSlowSignals, whose result stays in one process-wide cache until
 * reload() empties it. currentSignals() copies that cache and adds the present palette, and
 * wantsHighContrast and wantsReducedMotion turn the copy into a yes or no. The first question
 * belongs after the application object exists, since the platform name is known only then and the
 * effects answer derived from it is cached.
 */
#include "DesktopPreferences.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Relative luminance, from 0 for black to 1 for white. The sRGB channels are made linear before
// they are weighted; alpha is ignored, so the result holds for opaque colours.
double luminance(const QColor& c) {
    const auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// Everything but the palette, read once: gsettings runs a process per key.
std::optional<TDesktopSignals>& cached() {
    // An empty optional means not read yet, or dropped by reload().
    static std::optional<TDesktopSignals> stored;
    return stored;
}

TDesktopSignals readSlowSignals() {
    TDesktopSignals s;
    s.highContrastOverride = parseSwitch(qEnvironmentVariable("PADMIST_HIGH_CONTRAST"));
    s.reducedMotionOverride = parseSwitch(qEnvironmentVariable("PADMIST_REDUCED_MOTION"));
    s.gtkTheme = qEnvironmentVariable("GTK_THEME");
    // GNOME's keys mean something on its desktops only, and asking costs a process each (7 ms for both,
    // run side by side, at the first paint); asked only where the override leaves the answer open.
    if (isGnomeDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP"))) {
        QList<std::pair<QString, QString>> keys;
        if (!s.highContrastOverride)
            keys.append(
                {QStringLiteral("org.gnome.desktop.a11y.interface"), QStringLiteral("high-contrast")});
        if (!s.reducedMotionOverride)
            keys.append({QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")});
        const std::vector<std::optional<bool>> values = readGSettingsBools(keys);
        // The answers come back in the order the keys were appended, so these two tests must match
        // the two above in condition and order. With the contrast override set, the animations
        // answer is values[0].
        size_t next = 0;
        if (!s.highContrastOverride)
            s.gnomeHighContrast = values[next++];
        if (!s.reducedMotionOverride)
            s.gnomeAnimations = values[next++];
    }
    // Effects on is an answer anywhere. Off is the toolkit's default where the platform theme does not
    // report the setting (the generic and GTK themes); Windows' theme takes it from the system's
    // animation setting, so there off means the user turned animations off.
    if (QApplication::isEffectEnabled(Qt::UI_General))
        s.themeEffects = true;
    else if (QGuiApplication::platformName() == QLatin1String("windows"))
        s.themeEffects = false;
    return s;
}

const TDesktopSignals& slowSignals() {
    if (!cached())
        cached() = readSlowSignals();
    return *cached();
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // Lighter over darker, so the order of the arguments does not matter. The 0.05 keeps the
    // divisor above zero: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool paletteIsHighContrast(const QPalette& palette) {
    constexpr double aaa = 7.0;
    const auto pair = [&](QPalette::ColorRole text, QPalette::ColorRole background) {
        return contrastRatio(palette.color(QPalette::Active, text),
                             palette.color(QPalette::Active, background)) >= aaa;
    };
    return pair(QPalette::WindowText, QPalette::Window) && pair(QPalette::Text, QPalette::Base) &&
           pair(QPalette::ButtonText, QPalette::Button) &&
           pair(QPalette::HighlightedText, QPalette::Highlight);
}

bool wantsHighContrast(const TDesktopSignals& desktop) {
    if (desktop.highContrastOverride)
        return *desktop.highContrastOverride;
    // Any one sign is enough, and a GNOME answer that is missing counts as no.
    return desktop.gnomeHighContrast.value_or(false) ||
           desktop.gtkTheme.contains(QLatin1String("HighContrast"), Qt::CaseInsensitive) ||
           paletteIsHighContrast(desktop.palette);
}

bool wantsReducedMotion(const TDesktopSignals& desktop) {
    if (desktop.reducedMotionOverride)
        return *desktop.reducedMotionOverride;
    // A missing answer counts as animations being on, so motion is reduced only when GNOME or the
    // platform theme says they are off.
    return !desktop.gnomeAnimations.value_or(true) || !desktop.themeEffects.value_or(true);
}

std::vector<std::optional<bool>> readGSettingsBools(const QList<std::pair<QString, QString>>& keys,
                                                    int timeoutMs) {
    // One slot for each key, in the same order; a slot stays empty whenever its key gives no
    // usable answer.
    std::vector<std::optional<bool>> values(size_t(keys.size()));
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (tool.isEmpty())
        return values;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const auto& [schema, key] : keys) {
        auto process = std::make_unique<QProcess>();
        // With the null device as input the tool cannot wait for or consume what is typed at our
        // terminal.
        process->setStandardInputFile(QProcess::nullDevice());
        process->start(tool, {QStringLiteral("get"), schema, key});
        processes.push_back(std::move(process));
    }
    // One deadline for the whole batch, set after the processes are started: if the first takes
    // 1500 of 2000 ms, the second has 500 left. The remaining time is kept at 0 or more because
    // waitForFinished takes a negative number as no limit.
    QDeadlineTimer deadline(timeoutMs);
    for (size_t i = 0; i < processes.size(); ++i) {
        QProcess& process = *processes[i];
        if (!process.waitForFinished(int(std::max<qint64>(0, deadline.remainingTime())))) {
            process.kill();
            // Waits for the killed process to end before its QProcess is destroyed.
            process.waitForFinished();
            continue;
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            continue; // no such schema or key
        // The tool ends its answer with a newline, which would defeat the comparisons.
        const QByteArray answer = process.readAllStandardOutput().trimmed();
        if (answer == "true")
            values[i] = true;
        else if (answer == "false")
            values[i] = false;
    }
    return values;
}

std::optional<bool> readGSettingsBool(const QString& schema, const QString& key, int timeoutMs) {
    // front() is valid even without the tool, as one key gives one slot.
    return readGSettingsBools({{schema, key}}, timeoutMs).front();
}

// GNOME is matched as a prefix, so "GNOME-Flashback" counts too; the other two names must match
// whole.
bool isGnomeDesktop(const QString& currentDesktop) {
    // XDG_CURRENT_DESKTOP is a colon-separated list, most specific first: "ubuntu:GNOME", "Budgie:GNOME".
    for (const QString& name : currentDesktop.split(u':', Qt::SkipEmptyParts))
        if (name.startsWith(QLatin1String("GNOME"), Qt::CaseInsensitive) ||
            name.compare(QLatin1String("Unity"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("Pantheon"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<bool> parseSwitch(const QString& text) {
    // An unset variable arrives as an empty text, matches neither list and so leaves the decision
    // to the desktop's signals.
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes") ||
        t == QLatin1String("on"))
        return true;
    if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("no") ||
        t == QLatin1String("off"))
        return false;
    return std::nullopt;
}

TDesktopSignals TDesktopPreferences::currentSignals() {
    // A copy, so the palette set on the next line does not end up in the cache.
    TDesktopSignals desktop = slowSignals();
    desktop.palette = QGuiApplication::palette();
    return desktop;
}

bool TDesktopPreferences::highContrast() {
    return wantsHighContrast(currentSignals());
}

bool TDesktopPreferences::reducedMotion() {
    return wantsReducedMotion(currentSignals());
}

void TDesktopPreferences::reload() {
    // Nothing is read or repainted here; the next question fills the cache again.
    cached().reset();
}
