// How the program decides that the desktop asks for high contrast or less motion, from the signals the
// desktops give, and the real lookup of GNOME's settings through gsettings.
#include "DesktopPreferences.h"
#include "DesktopSchemes.h"
#include "DesktopScopes.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// QStyleFactory::create hands ownership to the caller, so the unique_ptr deletes the style; the
// palette is returned by value and outlives it.
QPalette fusionPalette() {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

// Text, window, base, button and selection colours of a scheme.
QPalette scheme(QColor text, QColor window, QColor selection, QColor selectedText) {
    // The constructor derives the remaining roles from the button and window colours. setColor
    // without a group then writes the active, inactive and disabled colours alike.
    QPalette p(window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Base, window);
    p.setColor(QPalette::Highlight, selection);
    p.setColor(QPalette::HighlightedText, selectedText);
    return p;
}

} // namespace

// The ratio is (lighter + 0.05) / (darker + 0.05) over relative luminances: black and white give
// 1.05 / 0.05 = 21, and a colour against itself gives 1.
TEST(DesktopPreferences, ContrastRatioIsWcags) {
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
    // #767676 is the lightest grey that reads on white at 4.5:1.
    EXPECT_NEAR(contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::red, Qt::blue), contrastRatio(Qt::blue, Qt::red));
}

TEST(DesktopPreferences, PaletteCountsAsHighContrastOnlyWhenEveryTextReachesSevenToOne) {
    struct Case {
        const char* name;
        QPalette palette;
        bool high;
    };
    // Both weak palettes start from one that passes and change a single role, so a wrong answer
    // points at that role.
    QPalette weakButtons = DesktopSchemes::highContrastPalette();
    weakButtons.setColor(QPalette::ButtonText, QColor(0x80, 0x80, 0x80)); // 5.3:1 on black
    QPalette weakSelection = DesktopSchemes::highContrastPalette();
    weakSelection.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6)); // black on blue, 5.6:1
    // The two black on white schemes differ only in their selection. White on #3584e4 is about
    // 3.8:1, so that scheme fails although its plain text has 21:1; white on #37006e is about 15:1
    // and passes.
    const Case cases[] = {
        // Black on light grey is 18:1, but white on its blue selection is 3.6:1.
        {"toolkit light", fusionPalette(), false},
        {"dark", DesktopSchemes::darkPalette(), false},
        {"light with white window", scheme(Qt::black, Qt::white, QColor(0x35, 0x84, 0xe4), Qt::white), false},
        {"white on black", DesktopSchemes::highContrastPalette(), true},
        {"black on white", scheme(Qt::black, Qt::white, QColor(0x37, 0x00, 0x6e), Qt::white), true},
        {"high contrast but grey button text", weakButtons, false},
        {"high contrast but a weak selection", weakSelection, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paletteIsHighContrast(c.palette), c.high) << c.name;
}

TEST(DesktopPreferences, HighContrastFromAnyDesktopSignalUnlessOverridden) {
    struct Case {
        const char* name;
        TDesktopSignals desktop;
        bool high;
    };
    // The light palette is not high contrast, so a true answer beside it must come from another
    // signal.
    const QPalette light = fusionPalette();
    const QPalette high = DesktopSchemes::highContrastPalette();
    // The inner braces fill TDesktopSignals by position: the palette first, GNOME's contrast
    // setting second, GTK's theme name fourth and the override sixth. An empty {} means unknown,
    // not false: an override of false beats the palette, GNOME and the theme together, while an
    // unset one leaves the choice to them.
    const Case cases[] = {
        {"nothing says so", {light, false, true, {}, {}, {}, {}}, false},
        {"nothing known", {light, {}, {}, {}, {}, {}, {}}, false},
        {"the palette", {high, false, true, {}, {}, {}, {}}, true},
        {"GNOME's setting", {light, true, true, {}, {}, {}, {}}, true},
        {"GTK's theme", {light, false, true, QStringLiteral("HighContrastInverse"), {}, {}, {}}, true},
        {"GTK's theme, lower case", {light, {}, {}, QStringLiteral("highcontrast:dark"), {}, {}, {}}, true},
        {"another GTK theme", {light, {}, {}, QStringLiteral("Adwaita:dark"), {}, {}, {}}, false},
        {"switched off", {high, true, true, QStringLiteral("HighContrast"), {}, false, {}}, false},
        {"switched on", {light, false, true, {}, {}, true, {}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wantsHighContrast(c.desktop), c.high) << c.name;
}

TEST(DesktopPreferences, ReducedMotionFromGnomeOrTheThemeUnlessOverridden) {
    struct Case {
        const char* name;
        std::optional<bool> gnomeAnimations;
        std::optional<bool> themeEffects;
        // True here asks for less motion, the reverse of the two members above, where true means
        // that things move. So three times true expects reduced motion, and three times false does
        // not.
        std::optional<bool> override;
        bool reduced;
    };
    const Case cases[] = {
        {"nothing known", {}, {}, {}, false},
        {"animations on", true, true, {}, false},
        {"GNOME's animations off", false, {}, {}, true},
        {"the theme's effects off", {}, false, {}, true},
        {"GNOME off, the theme's effects on", false, true, {}, true},
        {"switched off", false, false, false, false},
        {"switched on", true, true, true, true},
    };
    for (const Case& c : cases) {
        // One source that says off is enough: with gnomeAnimations false and themeEffects true the
        // answer is still reduced.
        TDesktopSignals desktop;
        desktop.gnomeAnimations = c.gnomeAnimations;
        desktop.themeEffects = c.themeEffects;
        desktop.reducedMotionOverride = c.override;
        EXPECT_EQ(wantsReducedMotion(desktop), c.reduced) << c.name;
    }
}

TEST(DesktopPreferences, GnomesSettingsCountOnTheDesktopsThatFollowThem) {
    // XDG_CURRENT_DESKTOP may hold several names split by colons, so GNOME counts after another
    // name too. Unity and pantheon count without naming it.
    for (const char* gnome :
         {"GNOME", "ubuntu:GNOME", "GNOME-Classic:GNOME", "Budgie:GNOME", "Unity", "pantheon"})
        EXPECT_TRUE(isGnomeDesktop(QString::fromLatin1(gnome))) << gnome;
    // Cinnamon and MATE keep settings under schemas of their own, so GNOME's keys would not
    // describe them.
    for (const char* other : {"", "KDE", "XFCE", "LXQt", "X-Cinnamon", "MATE"})
        EXPECT_FALSE(isGnomeDesktop(QString::fromLatin1(other))) << other;
}

TEST(DesktopPreferences, SwitchTexts) {
    for (const char* on : {"1", "true", "Yes", " ON "})
        EXPECT_EQ(parseSwitch(QString::fromLatin1(on)), std::optional<bool>(true)) << on;
    for (const char* off : {"0", "FALSE", "no", "off"})
        EXPECT_EQ(parseSwitch(QString::fromLatin1(off)), std::optional<bool>(false)) << off;
    // Unknown text gives no answer rather than false, because a false would count as an override
    // and silence the desktop's own signals.
    for (const char* neither : {"", "2", "maybe"})
        EXPECT_EQ(parseSwitch(QString::fromLatin1(neither)), std::nullopt) << neither;
}

TEST(DesktopPreferences, TheProgramsVariablesDecideFirst) {
    {
        // The palette scope encloses the variable's, so when the inner one ends the high contrast
        // palette is still in place and ScopedEnv has reloaded the signals without the override.
        ScopedAppPalette high(DesktopSchemes::highContrastPalette());
        {
            ScopedEnv off("PADMIST_HIGH_CONTRAST", "0");
            EXPECT_FALSE(TDesktopPreferences::highContrast());
        }
        EXPECT_TRUE(TDesktopPreferences::highContrast()) << "the palette, once nothing overrides it";
    }
    // ScopedAppPalette puts the old palette back without calling reload, so the answer changes
    // only because the palette is looked up afresh.
    EXPECT_FALSE(TDesktopPreferences::highContrast()) << "the palette is read at each question";
    {
        ScopedEnv on("PADMIST_HIGH_CONTRAST", "1");
        EXPECT_TRUE(TDesktopPreferences::highContrast());
    }
    {
        ScopedEnv on("PADMIST_REDUCED_MOTION", "yes");
        EXPECT_TRUE(TDesktopPreferences::reducedMotion());
    }
    EXPECT_FALSE(TDesktopPreferences::reducedMotion());
}

// GNOME's own settings, set with the real gsettings tool in a key file of a configuration folder of the
// test's own, and read back as the program reads them.
class GnomeSettingsTest : public testing::Test {
protected:
    // The variables must be set before the first gsettings call, since a child process takes its
    // environment when it starts. A skip or failed assertion leaves at once, and the test body
    // does not run.
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty())
            GTEST_SKIP() << "gsettings is not installed (scripts/deps.sh test installs it)";
        ASSERT_TRUE(config.isValid());
        // The keyfile backend stores values in a file below XDG_CONFIG_HOME instead of the user's
        // dconf database. Each gsettings call is its own process, so values held only in memory
        // would be lost between calls.
        backend = std::make_unique<ScopedEnv>("GSETTINGS_BACKEND", "keyfile");
        home = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", config.path().toUtf8());
        desktop = std::make_unique<ScopedEnv>("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
        if (!gsettings({QStringLiteral("get"), QStringLiteral("org.gnome.desktop.a11y.interface"),
                        QStringLiteral("high-contrast")}))
            GTEST_SKIP() << "GNOME's schemas are not installed (gsettings-desktop-schemas)";
    }
    // Runs after a skip in SetUp too, when some pointers may still be null; reset then does
    // nothing.
    void TearDown() override {
        desktop.reset();
        home.reset();
        backend.reset();
    }

    static bool gsettings(const QStringList& arguments) {
        QProcess p;
        p.start(QStringLiteral("gsettings"), arguments);
        // A tool that cannot start or takes over ten seconds makes waitForFinished false. The exit
        // status comes before the code, which means nothing after a crash.
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // Declared first so that it is destroyed last, after the variables that point to it are
    // restored.
    QTemporaryDir config;
    std::unique_ptr<ScopedEnv> backend;
    std::unique_ptr<ScopedEnv> home;
    std::unique_ptr<ScopedEnv> desktop;
};

TEST_F(GnomeSettingsTest, HighContrastAndAnimationsAreRead) {
    const QString a11y = QStringLiteral("org.gnome.desktop.a11y.interface");
    const QString iface = QStringLiteral("org.gnome.desktop.interface");
    EXPECT_EQ(readGSettingsBool(a11y, QStringLiteral("high-contrast")), std::optional<bool>(false));
    EXPECT_EQ(readGSettingsBool(iface, QStringLiteral("enable-animations")), std::optional<bool>(true));
    TDesktopPreferences::reload();
    EXPECT_FALSE(TDesktopPreferences::highContrast());
    EXPECT_FALSE(TDesktopPreferences::reducedMotion());

    ASSERT_TRUE(
        gsettings({QStringLiteral("set"), a11y, QStringLiteral("high-contrast"), QStringLiteral("true")}));
    ASSERT_TRUE(gsettings(
        {QStringLiteral("set"), iface, QStringLiteral("enable-animations"), QStringLiteral("false")}));
    // readGSettingsBool looks the value up at each call and sees the change, while highContrast
    // answers from the signals kept since the last reload.
    EXPECT_EQ(readGSettingsBool(a11y, QStringLiteral("high-contrast")), std::optional<bool>(true));
    EXPECT_FALSE(TDesktopPreferences::highContrast()) << "read once, until reloaded";
    TDesktopPreferences::reload();
    EXPECT_TRUE(TDesktopPreferences::highContrast());
    EXPECT_TRUE(TDesktopPreferences::reducedMotion());
    {
        // Elsewhere GNOME's keys keep whatever value they have, and mean nothing.
        ScopedEnv plasma("XDG_CURRENT_DESKTOP", "KDE");
        // The ScopedEnv constructor has already reloaded the signals, so no call is needed here.
        EXPECT_FALSE(TDesktopPreferences::highContrast());
        EXPECT_FALSE(TDesktopPreferences::reducedMotion());
    }
    // Both at once, side by side, in the order asked.
    EXPECT_EQ(readGSettingsBools({{iface, QStringLiteral("enable-animations")},
                                  {a11y, QStringLiteral("high-contrast")},
                                  {a11y, QStringLiteral("no-such-key")}}),
              (std::vector<std::optional<bool>>{false, true, std::nullopt}));

    // A key or schema this desktop lacks tells nothing.
    EXPECT_EQ(readGSettingsBool(a11y, QStringLiteral("no-such-key")), std::nullopt);
    EXPECT_EQ(readGSettingsBool(QStringLiteral("org.example.none"), QStringLiteral("x")), std::nullopt);
    // A key that is not a Boolean tells nothing either.
    EXPECT_EQ(readGSettingsBool(iface, QStringLiteral("font-name")), std::nullopt);
}
