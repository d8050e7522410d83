#pragma once
// Whether the desktop asks for high contrast or for less motion. The toolkit (Qt 6.4) has no hint for
// either, so both are gathered from what the desktops offer: the application palette, GNOME's settings
// (through the gsettings tool, where installed, on GNOME's desktops), GTK's theme variable, the platform
// theme's UI effects where it reports them, and our own environment variables PADMIST_HIGH_CONTRAST and
// PADMIST_REDUCED_MOTION (1 or 0), which decide before anything else. The decisions are pure functions
// of those signals; TDesktopPreferences reads the signals and answers the painted controls.

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

struct TDesktopSignals {
    QPalette palette;                          // the desktop's, as the application got it
    std::optional<bool> gnomeHighContrast;     // org.gnome.desktop.a11y.interface high-contrast
    std::optional<bool> gnomeAnimations;       // org.gnome.desktop.interface enable-animations
    QString gtkTheme;                          // GTK_THEME: "HighContrast", "HighContrastInverse", ...
    std::optional<bool> themeEffects;          // the platform theme's general UI effects, where it knows
    std::optional<bool> highContrastOverride;  // PADMIST_HIGH_CONTRAST
    std::optional<bool> reducedMotionOverride; // PADMIST_REDUCED_MOTION
};

// WCAG 2 contrast ratio of two opaque colours, 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);

// A palette whose every text colour reaches 7:1 (WCAG AAA) on its background: window, base, button and
// selection. Text on the window alone does not tell: the toolkit's plain light palette has black on
// light grey (18:1), but ordinary light and dark schemes keep a selection colour far below 7:1 under
// its text, which high-contrast schemes never do.
bool paletteIsHighContrast(const QPalette& palette);

bool wantsHighContrast(const TDesktopSignals& desktop);
bool wantsReducedMotion(const TDesktopSignals& desktop);

// A Boolean GSettings key as the gsettings tool reads it; nothing when the tool, the schema or the key
// is missing or the answer is late (milliseconds). Several keys are read side by side.
std::optional<bool> readGSettingsBool(const QString& schema, const QString& key, int timeoutMs = 2000);
std::vector<std::optional<bool>> readGSettingsBools(const QList<std::pair<QString, QString>>& keys,
                                                    int timeoutMs = 2000);

// Whether XDG_CURRENT_DESKTOP names a desktop that follows GNOME's settings.
bool isGnomeDesktop(const QString& currentDesktop);

// "1"/"true"/"yes"/"on" or "0"/"false"/"no"/"off", any case; nothing for anything else.
std::optional<bool> parseSwitch(const QString& text);

class TDesktopPreferences {
public:
    // The palette is the application's at the time of asking, so a scheme changed while the program runs
    // counts at the next paint. The rest is read once, at the first question, since gsettings is a
    // process of its own; reload() reads it again.
    static bool highContrast();
    static bool reducedMotion();
    static TDesktopSignals currentSignals();
    static void reload();
};
