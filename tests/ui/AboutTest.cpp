// The About window and the diagnostic options: one window, the sorted list, OK/Cancel, the Logging
// section of options.ini.
#include "AboutFrm.h"
#include "DiagnosticOptionsFrm.h"
#include "Logger.h"
#include "ModalResult.h"
#include "Options.h"
#include "ShellOpen.h"
#include "TestFolder.h"
#include "ui_AboutFrm.h"
#include "ui_DiagnosticOptionsFrm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Stand-ins for the program's seven log types, so that these tests need none of its modules; the list as
// the modules register it is checked with the main window (MainFormTest).
void registerProgramLogTypes() {
    // The last argument is true for DeviceManagerLogType alone, the same state that SetUp gives
    // each type.
    TLogger::registerLogType(QStringLiteral("GeneralLogging"), QStringLiteral("General"), false);
    TLogger::registerLogType(QStringLiteral("USBDeviceConnected"), QStringLiteral("USB Serial Device Connected"), false);
    TLogger::registerLogType(QStringLiteral("USBDeviceRemoved"), QStringLiteral("USB Serial Device Removed"), false);
    TLogger::registerLogType(QStringLiteral("DeviceManagerLogType"), QStringLiteral("USB Device Manager"), true);
    TLogger::registerLogType(QStringLiteral("SerialDebugLogging"), QStringLiteral("Serial Communications"), false);
    TLogger::registerLogType(QStringLiteral("LogTypeUpdateSessions"), QStringLiteral("Firmware Update"), false);
    TLogger::registerLogType(QStringLiteral("LogTypeHTTPSessions"), QStringLiteral("Firmware Update HTTP Session"), false);
}

// The keys registered above, in the same order. SetUp resets each of them and the OK test expects
// each in the saved section, so a type added there belongs here too.
const QStringList programKeys{QStringLiteral("GeneralLogging"),       QStringLiteral("USBDeviceConnected"),
                              QStringLiteral("USBDeviceRemoved"),     QStringLiteral("DeviceManagerLogType"),
                              QStringLiteral("SerialDebugLogging"),   QStringLiteral("LogTypeUpdateSessions"),
                              QStringLiteral("LogTypeHTTPSessions")};

// Gives each test a fresh data folder, new options and known log switches. The logger, the options
// pointer and the link action are reached through static or free functions and outlive a test, so
// SetUp sets them and TearDown detaches what points into the fixture.
class AboutTest : public testing::Test {
protected:
    void SetUp() override {
        registerProgramLogTypes();
        // Sets each switch explicitly, so that ticks applied by an earlier test in the same
        // process do not carry over.
        for (const QString& key : programKeys)
            TLogger::enable(key, key == QStringLiteral("DeviceManagerLogType"));
        opts = std::make_unique<TOptions>();
        // Hands over a plain pointer; the fixture stays the owner, and TearDown must reset it
        // before opts is destroyed.
        setOptions(opts.get());
        // Records the address instead of opening it. The action captures this, so it must not
        // outlive the fixture.
        ShellOpen::setAction([this](const QUrl& url) { opened.append(url); });
    }
    void TearDown() override {
        if (TAboutForm* about = TAboutForm::current())
            about->close();
        // Lets the events that close() left behind run while the options and the link action are
        // still in place.
        QTest::qWait(0);
        setOptions(nullptr);
        ShellOpen::setAction({});
    }

    // Runs `act` on the modal diagnostics dialog once it is open.
    void whenDiagnosticsOpen(std::function<void(TDiagnosticOptionsForm&)> act) {
        // The dialog call blocks, so the action is queued beforehand and runs in the dialog's own
        // event loop. It is copied into the lambda because the parameter is gone by then. The
        // action has to close the dialog, or the test would stay inside it.
        QTimer::singleShot(0, [act] {
            auto* dlg = qobject_cast<TDiagnosticOptionsForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            act(*dlg);
        });
    }

    QStringList listTexts(TDiagnosticOptionsForm& dlg) {
        QStringList out;
        for (int i = 0; i < dlg.ui().diagList->count(); ++i)
            out.append(dlg.ui().diagList->item(i)->text());
        return out;
    }

    // Reads the options file through its own QSettings instead of asking TOptions, so the tests
    // compare what was saved and not the state in memory.
    QMap<QString, QString> loggingSection() {
        QSettings ini(TOptions::fileName(), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Logging"));
        QMap<QString, QString> out;
        for (const QString& key : ini.childKeys())
            out.insert(key, ini.value(key).toString());
        return out;
    }

    // Declared first, so the data folder is in place before SetUp creates the options and is
    // removed only after they are destroyed.
    ScopedDataHome home;
    std::unique_ptr<TOptions> opts;
    QList<QUrl> opened;
};

TEST_F(AboutTest, HelpClickBringsTheOneAboutWindowToTheFront) {
    EXPECT_EQ(TAboutForm::current(), nullptr);
    TAboutForm::Show();
    TAboutForm* first = TAboutForm::current();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    // The file version of this executable, as the program shows its own.
    EXPECT_EQ(first->ui().versionLabel->text(), QStringLiteral("Version: " PROJECT_FILE_VERSION));
    TAboutForm::Show();
    EXPECT_EQ(TAboutForm::current(), first);
    // current() could hide a second window, so the About windows among all top-level widgets are
    // counted.
    const QWidgetList tops = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(tops.begin(), tops.end(), [](QWidget* w) { return qobject_cast<TAboutForm*>(w) != nullptr; }),
              1);
    first->close();
    QTest::qWait(0);
    EXPECT_EQ(TAboutForm::current(), nullptr) << "closing clears the reference";
}

// The line appears in a build that ships the sample files instead of the vendor's firmware, and only there.
TEST_F(AboutTest, DemonstrationBuildSaysSoAndOnlyThen) {
#ifdef PADMIST_DEMO_BUILD
    EXPECT_TRUE(TAboutForm::isDemoBuild());
#else
    EXPECT_FALSE(TAboutForm::isDemoBuild());
#endif
    // Remembered and put back at the end, because the flag is static and would otherwise affect
    // later tests. Forcing both values covers both texts whichever way the program was built.
    const bool built = TAboutForm::isDemoBuild();
    for (const bool demo : {true, false}) {
        SCOPED_TRACE(demo ? "demonstration build" : "vendor build");
        TAboutForm::setDemoBuild(demo);
        TAboutForm::Show();
        TAboutForm* about = TAboutForm::current();
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->ui().demoBuildLabel->isVisible(), demo);
        EXPECT_EQ(about->ui().demoBuildLabel->text(),
                  demo ? QStringLiteral("Demonstration build: sample firmware") : QString());
        about->close();
        // The closed window has to be gone before the next pass, or Show could bring back the one
        // made for the previous state.
        QTest::qWait(0);
    }
    TAboutForm::setDemoBuild(built);
}

TEST_F(AboutTest, OnlineHelpOpensTheSettingsAddress) {
    TAboutForm::setOnlineHelpURL(QStringLiteral("https://help.example.org/padmist"));
    TAboutForm::Show();
    TAboutForm::current()->helpLinkLabelLinkClick();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("https://help.example.org/padmist")));
}

TEST_F(AboutTest, BlankDescriptionsAreNotListed) {
    // The description is three spaces, not an empty string, so a plain test for emptiness would
    // let it through.
    TLogger::registerLogType(QStringLiteral("AAAHidden"), QStringLiteral("   "), true);
    TDiagnosticOptionsForm dlg(nullptr);
    dlg.show();
    EXPECT_FALSE(listTexts(dlg).contains(QStringLiteral("   ")));
    // Without this, an empty list would satisfy the check above.
    EXPECT_FALSE(listTexts(dlg).isEmpty());
}

TEST_F(AboutTest, CheckAllThenCancelChangesNothingAndWritesNothing) {
    TAboutForm::Show();
    // Queued before the link is clicked, since that click returns only when the dialog has closed.
    whenDiagnosticsOpen([](TDiagnosticOptionsForm& dlg) {
        dlg.ui().checkAllBttn->click();
        for (int i = 0; i < dlg.ui().diagList->count(); ++i)
            EXPECT_EQ(dlg.ui().diagList->item(i)->checkState(), Qt::Checked);
        dlg.ui().cancelBttn->click();
    });
    TAboutForm::current()->diagnosticsLinkLabelLinkClick();
    // This type was ticked in the dialog, so a tick applied before OK would show here.
    EXPECT_FALSE(TLogger::isEnabled(QStringLiteral("GeneralLogging")));
    EXPECT_TRUE(TLogger::isEnabled(QStringLiteral("DeviceManagerLogType")));
    // Nothing has saved the options in this fresh folder, so the file could only come from the
    // cancelled dialog.
    EXPECT_FALSE(QFile::exists(TOptions::fileName()));
}

TEST_F(AboutTest, OkAppliesTheTicksAndTheAboutWindowSavesThem) {
    TAboutForm::Show();
    whenDiagnosticsOpen([](TDiagnosticOptionsForm& dlg) {
        // Changes one type in each direction, from off to on and from on to off. Items are found
        // by their text because the list is sorted and not in order of registration.
        for (int i = 0; i < dlg.ui().diagList->count(); ++i) {
            QListWidgetItem* item = dlg.ui().diagList->item(i);
            if (item->text() == QStringLiteral("Serial Communications"))
                item->setCheckState(Qt::Checked);
            if (item->text() == QStringLiteral("USB Device Manager"))
                item->setCheckState(Qt::Unchecked);
        }
        dlg.ui().okBttn->click();
    });
    TAboutForm::current()->diagnosticsLinkLabelLinkClick();
    EXPECT_TRUE(TLogger::isEnabled(QStringLiteral("SerialDebugLogging")));
    EXPECT_FALSE(TLogger::isEnabled(QStringLiteral("DeviceManagerLogType")));
    const QMap<QString, QString> logging = loggingSection();
    EXPECT_EQ(logging.value(QStringLiteral("SerialDebugLogging")), QStringLiteral("1"));
    EXPECT_EQ(logging.value(QStringLiteral("DeviceManagerLogType")), QStringLiteral("0"));
    // The types left alone are written as well, not just the two that changed.
    for (const QString& key : programKeys)
        EXPECT_TRUE(logging.contains(key)) << key.toStdString();
}

TEST_F(AboutTest, OkWithoutChangesStillWritesTheOptionsFile) {
    TAboutForm::Show();
    whenDiagnosticsOpen([](TDiagnosticOptionsForm& dlg) { dlg.ui().okBttn->click(); });
    TAboutForm::current()->diagnosticsLinkLabelLinkClick();
    // The folder started without an options file, so its presence shows that OK saves even when no
    // tick was changed.
    EXPECT_TRUE(QFile::exists(TOptions::fileName()));
    EXPECT_EQ(loggingSection().value(QStringLiteral("DeviceManagerLogType")), QStringLiteral("1"));
}

TEST_F(AboutTest, ViewLogOpensThePathShown) {
    TDiagnosticOptionsForm dlg(nullptr);
    dlg.show();
    // The spaces and the line break around the path must be trimmed before it becomes a file
    // address.
    dlg.ui().pathLabel->setPlainText(QStringLiteral("  /tmp/some/diagnostic.log \n"));
    dlg.viewLogBttnClick();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(QStringLiteral("/tmp/some/diagnostic.log")));
    dlg.ui().pathLabel->setPlainText(QStringLiteral("   "));
    dlg.viewLogBttnClick();
    EXPECT_EQ(opened.size(), 1) << "a blank path opens nothing";
}

TEST_F(AboutTest, SaveSupportBundleWritesTheChosenFile) {
    TDiagnosticOptionsForm dlg(nullptr);
    dlg.show();
    QStringList infos;
    QStringList errors;
    // The dialog's boxes are replaceable functions. Recording their texts keeps the test from
    // waiting for someone to close a box.
    dlg.infoBox = [&](const QString& text) {
        infos.append(text);
    };
    dlg.errorBox = [&](const QString& text) {
        errors.append(text);
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString suggested;
    // An empty file name stands for a cancelled choice; the proposed name is kept for the checks
    // below.
    dlg.chooseBundleFile = [&](const QString& proposal) {
        suggested = proposal;
        return QString();
    };
    dlg.ui().saveBundleBttn->click();
    EXPECT_TRUE(QFileInfo(suggested).fileName().startsWith(QStringLiteral("padmist-support-")))
        << suggested.toStdString();
    EXPECT_TRUE(suggested.endsWith(QStringLiteral(".zip")));
    EXPECT_TRUE(infos.isEmpty() && errors.isEmpty()) << "cancelled: nothing written, nothing said";

    // A name without an extension gets ".zip".
    dlg.chooseBundleFile = [&](const QString&) {
        return dir.filePath(QStringLiteral("bundle"));
    };
    dlg.ui().saveBundleBttn->click();
    QFile zip(dir.filePath(QStringLiteral("bundle.zip")));
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    const QByteArray data = zip.readAll();
    // These four bytes open a ZIP file's first entry. Entry names are stored uncompressed, so a
    // plain search finds "system.txt".
    EXPECT_TRUE(data.startsWith("PK\x03\x04"));
    EXPECT_TRUE(data.contains("system.txt"));
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos.first().contains(QDir::toNativeSeparators(zip.fileName())));
    EXPECT_TRUE(errors.isEmpty());

    // The folder "missing" does not exist, so the file cannot be created and the error box is used
    // instead.
    dlg.chooseBundleFile = [&](const QString&) {
        return dir.filePath(QStringLiteral("missing/bundle.zip"));
    };
    dlg.ui().saveBundleBttn->click();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("could not be saved")));
}

} // namespace
