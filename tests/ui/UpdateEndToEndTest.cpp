// Firmware updates through the main window, end to end: the update check against a local web server
// (and against a school's mirror made by padmist-cli),
// the label and "Update Now", "Update From File", and the microphone that calls for help, each flashed
// by the real update dialog and flashing library into a simulated microphone whose loader fetches the
// file, after which the microphone comes back with the new version.
#include "CliText.h"
#include "FirmwareUpdateFrm.h"
#include "FirmwareUpdater.h"
#include "Options.h"
#include "TestHttpServer.h"
#include "UpdateCheck.h"
#include "UpdateHistory.h"
#include "UtilsGui.h"
#include "WindowsFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

namespace {

const QString samples = QStringLiteral(PADMIST_SAMPLES_DIR "/");
const QString available = QStringLiteral("An update for the microphone is available.");
const QString notAvailable = QStringLiteral("No update is available.");
const QString succeeded = QStringLiteral("The microphone has been successfully updated.");

QByteArray sample(const QString& name) {
    QFile file(samples + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

class UpdateEndToEndTest : public WindowsFixture {
protected:
    void SetUp() override {
        // The flashing library finds the microphone's device through the virtual bus, as the program does.
        qputenv("PADMIST_VIRTUAL_BUS", bus.path().toUtf8());
        server.set("/updates/firmware/lst", {200, "5081_T_AB_1_23.bin.uld\n5081_T_AB_1_30.bin.uld\n"});
        server.set("/updates/firmware/get/5081_T_AB_1_30.bin.uld", {200, sample(QStringLiteral("5081_T_AB_1_30.bin.uld"))});
        WindowsFixture::SetUp();
        // The window has not handled its first event yet: the check has not started.
        TFirmwareUpdater& updater = window->updater();
        // The overall time-out keeps its full length: under ASan on a busy machine a flash takes a while.
        updater.dialogTimings = {100, 5000, 5000, 10, 60000};
        updater.programFolder = samples;
    }

    void TearDown() override {
        WindowsFixture::TearDown();
        qunsetenv("PADMIST_VIRTUAL_BUS");
    }

    void prepareUpdateCheck() override {
        writeDataFile(QStringLiteral("keyset1.txt"), sample(QStringLiteral("keyset1.txt")));
        writeDataFile(QStringLiteral("options.ini"),
                      "[General]\r\nharluneServerURL=" + server.baseUrl().toUtf8() + "\r\n");
    }

    // A microphone whose loader comes back quickly after "uload" and after the flash.
    SimulatedMicrophone& plugQuickLoader(bool needsUpdate = false, const QString& firmware = QStringLiteral("1.20")) {
        return plug(QStringLiteral("PID_5081"), [&](SimulatedMicrophone::Config& c) {
            c.loaderDelayMs = 200;
            c.rebootDelayMs = 200;
            c.flashDelayMs = 50;
            c.firmwareVersion = firmware;
            c.needsUpdate = needsUpdate;
        });
    }

    bool checkDone() { return !window->updater().check.firmwareCheckInProgress() && ui().updateInfoLabel->text() != QStringLiteral("Checking for update..."); }

    QStringList firmwareFiles() {
        return QDir(TUpdateCheck::dataFolder()).entryList({QStringLiteral("5081*.uld")}, QDir::Files, QDir::Name);
    }

    // Waits until the window shows the microphone back with that version; false at once when the update
    // dialog could not start (`notStarted` says why).
    bool waitForFlash(SimulatedMicrophone& mic, const QString& version) {
        // The update is over once the window has seen the microphone back and told the end.
        return waitFor(
                   [&] {
                       return !notStarted.isEmpty() || (showsMicrophoneWithVersion(mic, version) &&
                                                        !window->updater().jobAfterDialog() && driver.done());
                   },
                   70000) &&
               notStarted.isEmpty();
    }

    // Presses Start in the next update dialog; the message that ends the update, once the microphone is
    // back, is answered with OK.
    // What the main window looks like behind the dialog is kept in the fields below.
    void startNextUpdateDialog() {
        driver.on<TFirmwareUpdateForm>([this](TFirmwareUpdateForm& dialog) {
            stateBehindDialog = window->appState();
            pageBehindDialog = ui().pages->currentWidget();
            buttonsDisabledBehindDialog = buttonsDisabled();
            dialogFile = dialog.filename;
            dialogPort = dialog.portNumber;
            auto* start = dialog.findChild<QPushButton*>(QStringLiteral("startBttn"));
            if (!start->isEnabled()) {
                // Not ready: the reason is kept for the failure, and the dialog goes as the user's Cancel.
                const auto* reason = dialog.findChild<QLabel*>(QStringLiteral("readinessLabel"));
                notStarted = reason ? reason->text() : QStringLiteral("Start disabled");
                dialog.reject();
                return;
            }
            start->click();
        });
        driver.answer(QMessageBox::Ok);
    }

    // Clicks a button from the event loop, as the user would, so the modal dialogs it opens run there.
    static void clickLater(QAbstractButton* button) { QTimer::singleShot(0, button, &QAbstractButton::click); }

    bool showsMicrophoneWithVersion(SimulatedMicrophone& mic, const QString& version) {
        return mic.values().firmwareVersion == version && mic.mode() == SimulatedMicrophone::Mode::Normal &&
               window->appState() == TAppState::Editing && ui().versionLabel->text() == version &&
               ui().setNameBttn->isEnabled();
    }

    TestHttpServer server;
    TAppState stateBehindDialog = TAppState::Idle;
    QWidget* pageBehindDialog = nullptr;
    bool buttonsDisabledBehindDialog = false;
    QString dialogFile;
    int dialogPort = 0;
    QString notStarted; // why Start could not be pressed
};

} // namespace

TEST_F(UpdateEndToEndTest, NewerFirmwareOnTheServerIsDownloadedAndUpdateNowFlashesIt) {
    SimulatedMicrophone& mic = plugQuickLoader();
    const int port = mic.portNumber();
    ASSERT_TRUE(waitFor([&] { return checkDone() && ui().versionLabel->text() == QStringLiteral("1.20"); }));
    EXPECT_TRUE(ui().updateNowBttn->isEnabled());
    EXPECT_EQ(ui().updateInfoLabel->text(), available);
    EXPECT_EQ(firmwareFiles(), QStringList{QStringLiteral("5081_T_AB_1_30.bin.uld")});
    EXPECT_EQ(server.requestCount(QStringLiteral("/get/5081_T_AB_1_30.bin.uld")), 1);

    startNextUpdateDialog();
    clickLater(ui().updateNowBttn);
    ASSERT_TRUE(waitForFlash(mic, QStringLiteral("1.30")))
        << "version shown: " << ui().versionLabel->text().toStdString()
        << "; not started: " << notStarted.toStdString();
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.messages, QStringList{succeeded});
    // Behind the dialog: the update page, every button disabled.
    EXPECT_EQ(stateBehindDialog, TAppState::FirmwareUpdate);
    EXPECT_EQ(pageBehindDialog, ui().UpdateSheet);
    EXPECT_TRUE(buttonsDisabledBehindDialog);
    EXPECT_EQ(dialogFile, TUpdateCheck::dataFolder() + QStringLiteral("5081_T_AB_1_30.bin.uld"));
    EXPECT_EQ(dialogPort, port);
    EXPECT_TRUE(received.contains(QStringLiteral("uload 5081_T_AB_1_30.bin.uld")));
    // The history names the microphone as the window knew it before the flash.
    const std::vector<THistoryRow> history = TUpdateHistory().rows();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].result, TUpdateHistory::resultSucceeded);
    EXPECT_EQ(history[0].serialNumber, mic.values().serialNumber);
    EXPECT_FALSE(history[0].serialNumber.isEmpty());
    EXPECT_EQ(history[0].product, QStringLiteral("PID_5081"));
    EXPECT_EQ(history[0].versionBefore, QStringLiteral("1.20"));
    EXPECT_EQ(history[0].fileName, QStringLiteral("5081_T_AB_1_30.bin.uld"));
    EXPECT_GT(history[0].bytesSent, 0);
    // The microphone now runs the newest firmware there is.
    EXPECT_EQ(ui().updateInfoLabel->text(), notAvailable);
    EXPECT_FALSE(ui().updateNowBttn->isEnabled());
    EXPECT_TRUE(ui().updateBttn->isEnabled());
}

TEST_F(UpdateEndToEndTest, MicrophoneWithAHigherVersionBlocksTheDownload) {
    // The list is answered only once the microphone is shown, so the check knows its version.
    server.set("/updates/firmware/lst", {200, "5081_T_AB_1_30.bin.uld", {}, -1, false, true});
    plug(QStringLiteral("PID_5081"), [](SimulatedMicrophone::Config& c) { c.firmwareVersion = QStringLiteral("1.40"); });
    ASSERT_TRUE(waitFor([&] { return ui().versionLabel->text() == QStringLiteral("1.40"); }));
    server.openGate();
    ASSERT_TRUE(waitFor([&] { return checkDone(); }));
    EXPECT_EQ(server.requestCount(QStringLiteral("/get/")), 0);
    EXPECT_TRUE(firmwareFiles().isEmpty());
    EXPECT_EQ(ui().updateInfoLabel->text(), notAvailable);
    EXPECT_FALSE(ui().updateNowBttn->isEnabled());
    EXPECT_TRUE(ui().updateBttn->isEnabled());
}

TEST_F(UpdateEndToEndTest, UpdateFromFileRefusesAnInvalidFileAndFlashesAValidOne) {
    server.set("/updates/firmware/lst", {200, "nothing new"});
    SimulatedMicrophone& mic = plugQuickLoader();
    ASSERT_TRUE(waitFor([&] { return checkDone() && ui().versionLabel->text() == QStringLiteral("1.20"); }));
    EXPECT_EQ(ui().updateInfoLabel->text(), notAvailable);

    QString chosen = samples + QStringLiteral("invalid/5081_T_AB_9_9.bin.uld");
    QStringList openedAt;
    window->updater().chooseFile = [&](const QString& folder, const QString& name) {
        openedAt = {folder, name};
        return chosen;
    };
    driver.answer(QMessageBox::Ok);
    clickLater(ui().updateBttn);
    ASSERT_TRUE(waitFor([&] { return driver.done() && ui().updateBttn->isEnabled(); }));
    EXPECT_EQ(driver.messages,
              QStringList{QStringLiteral("The file you selected is not a valid Harlune microphone firmware file.")});
    EXPECT_EQ(TOptions().lastUpdateFileName, QString());
    EXPECT_TRUE(firmwareFiles().isEmpty());
    EXPECT_EQ(mic.values().firmwareVersion, QStringLiteral("1.20"));

    driver.messages.clear();
    chosen = samples + QStringLiteral("5081_T_AB_1_23.bin.uld");
    startNextUpdateDialog();
    clickLater(ui().updateBttn);
    ASSERT_TRUE(waitForFlash(mic, QStringLiteral("1.23"))) << notStarted.toStdString();
    EXPECT_EQ(driver.messages, QStringList{succeeded});
    EXPECT_EQ(TOptions().lastUpdateFileName, chosen);
    // Flashed from its copy in the data folder, which is now the newest local firmware.
    EXPECT_EQ(firmwareFiles(), QStringList{QStringLiteral("5081_T_AB_1_23.bin.uld")});
    EXPECT_TRUE(received.contains(QStringLiteral("uload 5081_T_AB_1_23.bin.uld")));

    // The next choice starts where the last file was.
    chosen.clear();
    clickLater(ui().updateBttn);
    ASSERT_TRUE(waitFor([&] { return openedAt.value(1) == QStringLiteral("5081_T_AB_1_23.bin.uld"); }));
    EXPECT_EQ(QDir(openedAt.value(0)), QDir(samples));
}

TEST_F(UpdateEndToEndTest, MicrophoneThatCallsForHelpIsFlashedWithTheBaseFile) {
    server.set("/updates/firmware/lst", {200, "nothing new"});
    driver.answer(QMessageBox::Ok); // "needs to be updated ... Click OK to start the update."
    startNextUpdateDialog();
    SimulatedMicrophone& mic = plugQuickLoader(true);
    const int port = mic.portNumber();
    ASSERT_TRUE(waitForFlash(mic, QStringLiteral("1.0")))
        << "shown: " << ui().versionLabel->text().toStdString()
        << "; not started: " << notStarted.toStdString();
    EXPECT_EQ(driver.messages,
              (QStringList{QStringLiteral("The connected microphone needs to be updated to operate correctly. Click OK "
                                          "to start the update."),
                           succeeded}));
    EXPECT_FALSE(mic.values().needsUpdate);
    EXPECT_EQ(stateBehindDialog, TAppState::FirmwareUpdate);
    EXPECT_EQ(dialogFile, TUpdateCheck::dataFolder() + QStringLiteral("5081T.BIN.uld"));
    EXPECT_EQ(dialogPort, port);
    EXPECT_TRUE(received.contains(QStringLiteral("uload 5081T.BIN.uld")));
    EXPECT_TRUE(QFile::exists(TUpdateCheck::dataFolder() + QStringLiteral("5081T.BIN.uld")));
}

// One update job drives both front ends: for the same events the window and padmist-cli show the same
// texts (the command line in its plain form) and write the same history row.
TEST_F(UpdateEndToEndTest, TheWindowAndTheCommandLineShowAndRecordTheSameForTheSameEvents) {
    server.set("/updates/firmware/lst", {200, "nothing new"});
    ASSERT_TRUE(waitFor([&] { return checkDone(); }));
    window->updater().dialogTimings = {300, 500, 3000, 10, 60000};
    const QString file = samples + QStringLiteral("5081_T_AB_1_23.bin.uld");
    enum class TStart { FromFile, CallsForHelp };
    using TFlash = SimulatedMicrophone::FlashResult;
    const struct {
        const char* name;
        TStart start;
        std::function<void(SimulatedMicrophone::Config&)> adjust;
        QString result;
        QString versionAfter;
        bool settingsWrittenBack;
        QString message; // empty: as the result says
    } cases[] = {
        {"a firmware that resets the settings", TStart::FromFile,
         [](SimulatedMicrophone::Config& c) { c.resetOnFlash = true; }, TUpdateHistory::resultSucceeded,
         QStringLiteral("1.23"), true, QString()},
        {"a microphone that calls for help", TStart::CallsForHelp,
         [](SimulatedMicrophone::Config& c) { c.needsUpdate = true; }, TUpdateHistory::resultSucceeded,
         QStringLiteral("1.0"), false, QString()},
        {"a loader that never comes back", TStart::FromFile,
         [](SimulatedMicrophone::Config& c) { c.loaderReturn = SimulatedMicrophone::LoaderReturn::Never; },
         TUpdateHistory::resultFailed, QString(), false, QString()},
        {"comes back with the old version", TStart::FromFile,
         [](SimulatedMicrophone::Config& c) { c.flashResult = TFlash::KeepsOldFirmware; },
         TUpdateHistory::resultFailed, QStringLiteral("1.20"), false,
         QStringLiteral(
             "The update did not take: the microphone came back with firmware 1.20, not 1.23 of the "
             "update file.")},
        {"still calls for help", TStart::FromFile,
         [](SimulatedMicrophone::Config& c) {
             c.flashResult = TFlash::StillNeedsUpdate;
             c.callForHelpRepeats = 0; // once after the restart, which the update takes as its verdict
         },
         TUpdateHistory::resultFailed, QString(), false,
         QStringLiteral("The update did not take: the microphone still needs an update.")},
        // Its loader, left by an update interrupted before the transfer, asks for that update's file.
        {"interrupted, then run again", TStart::CallsForHelp,
         [](SimulatedMicrophone::Config& c) { c.startInLoaderFor = QStringLiteral("5081_T_AB_2_0.bin.uld"); },
         TUpdateHistory::resultSucceeded, QStringLiteral("1.0"), false, QString()},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A microphone as new for each front end: same serial number and values, a state of its own.
        const auto plugFresh = [&] {
            return &plug(QStringLiteral("PID_5081"), [&](SimulatedMicrophone::Config& config) {
                config.loaderDelayMs = 200;
                config.rebootDelayMs = 200;
                config.flashDelayMs = 50;
                config.stateFile = bus.path() + QStringLiteral("/run%1.state").arg(++run);
                c.adjust(config);
            });
        };

        // The window.
        driver.messages.clear();
        if (c.start == TStart::CallsForHelp)
            driver.answer(QMessageBox::Ok); // "needs to be updated ... Click OK to start the update."
        startNextUpdateDialog();            // Start, then the update's end with what became of the settings
        SimulatedMicrophone* mic = plugFresh();
        if (c.start == TStart::FromFile) {
            ASSERT_TRUE(waitFor([&] {
                return ui().updateBttn->isEnabled() && ui().versionLabel->text() == QStringLiteral("1.20");
            }));
            window->updater().chooseFile = [&](const QString&, const QString&) {
                return file;
            };
            clickLater(ui().updateBttn);
        }
        ASSERT_TRUE(waitFor(
            [&] {
                return driver.done() && !window->updater().jobAfterDialog() &&
                       window->appState() != TAppState::FirmwareUpdate;
            },
            60000))
            << notStarted.toStdString();
        const QStringList windowTexts = driver.messages;
        const std::vector<THistoryRow> afterWindow = TUpdateHistory().rows();
        ASSERT_FALSE(afterWindow.empty());
        const THistoryRow shown = afterWindow.front();
        // What the window logged, to tell why its row differs.
        SCOPED_TRACE([] {
            QFile log(getAppDataPath(QStringLiteral("Harlune\\Padmist")) + QStringLiteral("diagnostic.log"));
            return log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string("no log");
        }());
        mic->unplug();
        ASSERT_TRUE(waitFor([&] { return window->appState() != TAppState::Editing; }));

        // The command line, the window's manager out of its way.
        manager->Suspend();
        mic = plugFresh();
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PADMIST_CLI_UPDATE_WAIT_PERCENT"), QStringLiteral("10"));
        cli.setProcessEnvironment(env);
        QStringList args{QStringLiteral("update"), QStringLiteral("--port"),
                         QString::number(mic->portNumber())};
        if (c.start == TStart::FromFile)
            args << QStringLiteral("--file") << file;
        cli.start(QStringLiteral(PADMIST_CLI_EXE), args);
        ASSERT_TRUE(cli.waitForStarted());
        // The simulator runs in this process's event loop: it is served while the command runs.
        ASSERT_TRUE(waitFor([&] { return cli.state() == QProcess::NotRunning; }, 90000));
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        const std::vector<THistoryRow> afterCli = TUpdateHistory().rows();
        ASSERT_EQ(afterCli.size(), afterWindow.size() + 1) << out.toStdString();
        const THistoryRow written = afterCli.front();
        mic->unplug();
        manager->Resume();

        // The same row, field by field.
        EXPECT_EQ(shown.result, c.result);
        EXPECT_EQ(shown.versionAfter, c.versionAfter);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(shown.message, c.message);
        }
        for (const auto& [field, a, b] :
             {std::tuple{"result", shown.result, written.result},
              std::tuple{"message", shown.message, written.message},
              std::tuple{"serial", shown.serialNumber, written.serialNumber},
              std::tuple{"product", shown.product, written.product},
              std::tuple{"version before", shown.versionBefore, written.versionBefore},
              std::tuple{"version after", shown.versionAfter, written.versionAfter},
              std::tuple{"file", shown.fileName, written.fileName},
              std::tuple{"sha256", shown.fileSha256, written.fileSha256},
              std::tuple{"settings", shown.settingsRestored, written.settingsRestored}})
            EXPECT_EQ(a.toStdString(), b.toStdString()) << field;
        EXPECT_EQ(shown.sessionState, written.sessionState);
        EXPECT_EQ(shown.sumChecked, written.sumChecked);

        // The same texts: the update's end, and what became of the settings. The window tells both in
        // the one box that ends the update.
        const auto windowSaid = [&](const QString& text) {
            return std::any_of(windowTexts.begin(), windowTexts.end(), [&](const QString& shownText) {
                return shownText.contains(displayText(text));
            });
        };
        if (c.result == TUpdateHistory::resultFailed) {
            EXPECT_TRUE(windowSaid(shown.message)) << windowTexts.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral(": FAILED: ") + plainMessage(written.message)))
                << out.toStdString();
            EXPECT_NE(cli.exitCode(), 0) << out.toStdString();
            EXPECT_FALSE(windowSaid(succeeded)) << windowTexts.join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(out.contains(QStringLiteral(": updated"))) << out.toStdString();
        } else {
            EXPECT_TRUE(windowSaid(succeeded)) << windowTexts.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral(" to ") + c.versionAfter)) << out.toStdString();
            EXPECT_EQ(cli.exitCode(), 0) << out.toStdString();
        }
        if (c.settingsWrittenBack) {
            EXPECT_TRUE(shown.settingsRestored.contains(QStringLiteral("written back after the update")))
                << shown.settingsRestored.toStdString();
            EXPECT_TRUE(windowSaid(shown.settingsRestored))
                << windowTexts.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral(": ") + written.settingsRestored + QLatin1Char('\n')))
                << out.toStdString();
        }
    }
}

// The same microphone found as real hardware: the sample base file fails the update's checks, so Start
// stays disabled with the reason and nothing reaches the microphone.
class UpdateOnRealHardwareTest : public UpdateEndToEndTest {
protected:
    UpdateOnRealHardwareTest() { portsLookReal = true; }
};

TEST_F(UpdateOnRealHardwareTest, SampleBaseFileIsNeverFlashedIntoARealMicrophone) {
    server.set("/updates/firmware/lst", {200, "nothing new"});
    SimulatedMicrophone* mic = nullptr;
    bool startEnabled = true;
    QString checklist;
    driver.answer(QMessageBox::Ok); // "needs to be updated ... Click OK to start the update."
    driver.on<TFirmwareUpdateForm>([&](TFirmwareUpdateForm& dialog) {
        startEnabled = dialog.findChild<QPushButton*>(QStringLiteral("startBttn"))->isEnabled();
        if (const auto* label = dialog.findChild<QLabel*>(QStringLiteral("readinessLabel")))
            checklist = label->text();
        // Repaired by other means meanwhile, so the resumed device manager finds a working microphone.
        mic->setNeedsUpdate(false);
        dialog.findChild<QPushButton*>(QStringLiteral("cancelBttn"))->click();
    });
    mic = &plugQuickLoader(true);
    ASSERT_TRUE(waitFor([&] { return driver.done() && ui().versionLabel->text() == QStringLiteral("1.20"); }));
    EXPECT_EQ(driver.messages, (QStringList{QStringLiteral("The connected microphone needs to be updated to operate "
                                                           "correctly. Click OK to start the update.")}));
    EXPECT_FALSE(startEnabled);
    EXPECT_TRUE(checklist.contains(QStringLiteral("Firmware file: 5081T.BIN.uld is a sample file for demonstrations.")))
        << checklist.toStdString();
    EXPECT_FALSE(received.contains(QStringLiteral("uload 5081T.BIN.uld")));
    EXPECT_EQ(mic->mode(), SimulatedMicrophone::Mode::Normal);
    EXPECT_EQ(window->appState(), TAppState::Editing);
}

TEST_F(UpdateEndToEndTest, MissingBaseFileIsReportedAndTheMicrophoneLookedAtAgain) {
    server.set("/updates/firmware/lst", {200, "nothing new"});
    QTemporaryDir emptyProgramFolder;
    window->updater().programFolder = emptyProgramFolder.path() + QLatin1Char('/');
    SimulatedMicrophone* mic = nullptr;
    driver.on<QMessageBox>([&](QMessageBox& box) {
        driver.messages.append(box.text());
        // Somebody else repairs it meanwhile, so the resumed device manager finds a working microphone.
        mic->setNeedsUpdate(false);
        box.accept();
    });
    driver.answer(QMessageBox::Ok);
    mic = &plugQuickLoader(true);
    ASSERT_TRUE(waitFor([&] { return driver.done() && ui().versionLabel->text() == QStringLiteral("1.20"); }));
    EXPECT_EQ(driver.messages.value(1),
              QStringLiteral("The base update file is missing. Please reinstall this application to restore the missing file."));
    EXPECT_EQ(window->appState(), TAppState::Editing);
    EXPECT_FALSE(received.contains(QStringLiteral("uload 5081T.BIN.uld")));
}

TEST_F(UpdateEndToEndTest, CancelledUpdateLeavesTheMicrophoneAsItWasAndFindsItAgain) {
    SimulatedMicrophone& mic = plugQuickLoader();
    ASSERT_TRUE(waitFor([&] { return checkDone() && ui().versionLabel->text() == QStringLiteral("1.20"); }));
    ASSERT_TRUE(ui().updateNowBttn->isEnabled());
    driver.on<TFirmwareUpdateForm>([](TFirmwareUpdateForm& dialog) {
        dialog.findChild<QPushButton*>(QStringLiteral("cancelBttn"))->click();
    });
    clickLater(ui().updateNowBttn);
    ASSERT_TRUE(waitFor([&] { return driver.done() && showsMicrophoneWithVersion(mic, QStringLiteral("1.20")); }));
    EXPECT_FALSE(received.contains(QStringLiteral("uload 5081_T_AB_1_30.bin.uld")));
    EXPECT_TRUE(ui().updateNowBttn->isEnabled()) << "the update is still available";
    EXPECT_EQ(ui().updateInfoLabel->text(), available);
}

// A request to close the program while the update dialog is open (a termination signal closes the main
// window). Before Start, the update is cancelled at once and the program closes. After the load command the
// update runs to its end without its closing message, and the program closes after it.
TEST_F(UpdateEndToEndTest, CloseRequestBeforeStartCancelsTheUpdateAtOnce) {
    plugQuickLoader();
    ASSERT_TRUE(waitFor([&] { return checkDone() && ui().updateNowBttn->isEnabled(); }));
    bool closed = false;
    QObject::connect(window.get(), &TMainForm::formClosed, [&] { closed = true; });
    driver.on<TFirmwareUpdateForm>([this](TFirmwareUpdateForm&) { window->close(); });
    clickLater(ui().updateNowBttn);
    ASSERT_TRUE(waitFor([&] { return closed; }, 5000));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog has gone";
    QTest::qWait(100);
    EXPECT_FALSE(received.contains(QStringLiteral("uload 5081_T_AB_1_30.bin.uld")));
}

TEST_F(UpdateEndToEndTest, CloseRequestAfterTheLoadCommandLetsTheUpdateFinishWithoutItsMessage) {
    SimulatedMicrophone& mic = plugQuickLoader();
    ASSERT_TRUE(waitFor([&] { return checkDone() && ui().updateNowBttn->isEnabled(); }));
    bool closed = false;
    bool openAfterRequest = false;
    QObject::connect(window.get(), &TMainForm::formClosed, [&] { closed = true; });
    QObject::connect(&mic, &SimulatedMicrophone::loaderStarted, window.get(), [&] {
        window->close();
        openAfterRequest = window->isVisible();
    });
    driver.on<TFirmwareUpdateForm>([](TFirmwareUpdateForm& dialog) {
        dialog.findChild<QPushButton*>(QStringLiteral("startBttn"))->click();
    });
    clickLater(ui().updateNowBttn);
    ASSERT_TRUE(waitFor([&] { return closed; }, 70000));
    EXPECT_TRUE(openAfterRequest);
    EXPECT_TRUE(waitFor([&] { return mic.mode() == SimulatedMicrophone::Mode::Normal; }));
    EXPECT_EQ(mic.values().firmwareVersion, QStringLiteral("1.30")) << "flashed before the program closed";
    EXPECT_TRUE(driver.messages.isEmpty()) << driver.messages.join(u'|').toStdString();
}

// Behind the update dialog the window keeps saying that the update is in progress: what the microphone
// reports while the dialog waits for Start (its battery) is shown, but the page stays, and the
// microphone going into its loader is not taken for an unplugged one.
TEST_F(UpdateEndToEndTest, TheUpdatePageStaysBehindTheDialogWhateverTheMicrophoneReports) {
    server.set("/updates/firmware/lst", {200, "nothing new"});
    SimulatedMicrophone& mic = plugQuickLoader();
    ASSERT_TRUE(waitFor([&] { return checkDone() && ui().versionLabel->text() == QStringLiteral("1.20"); }));
    window->updater().chooseFile = [](const QString&, const QString&) -> QString {
        return samples + QStringLiteral("5081_T_AB_1_23.bin.uld");
    };
    bool batteryShown = false;
    std::string pageWhileWaiting;
    TAppState stateWhileWaiting = TAppState::Idle;
    std::string pageAfterTransfer;
    QObject::connect(&mic, &SimulatedMicrophone::loaderFinished, window.get(),
                     [&] { pageAfterTransfer = ui().pages->currentWidget()->objectName().toStdString(); });
    driver.on<TFirmwareUpdateForm>([&](TFirmwareUpdateForm& dialog) {
        EXPECT_TRUE(mic.execute(QStringLiteral("battery 40")));
        EXPECT_TRUE(manager->RequestSummaryNow());
        batteryShown = waitFor([&] { return manager->battery() == 40; });
        pageWhileWaiting = ui().pages->currentWidget()->objectName().toStdString();
        stateWhileWaiting = window->appState();
        dialog.findChild<QPushButton*>(QStringLiteral("startBttn"))->click();
    });
    driver.answer(QMessageBox::Ok);
    clickLater(ui().updateBttn);
    ASSERT_TRUE(waitForFlash(mic, QStringLiteral("1.23")));
    EXPECT_TRUE(batteryShown);
    EXPECT_EQ(pageWhileWaiting, "UpdateSheet");
    EXPECT_EQ(stateWhileWaiting, TAppState::FirmwareUpdate);
    EXPECT_EQ(pageAfterTransfer, "UpdateSheet") << "not the start page that asks for a microphone";
    EXPECT_EQ(driver.messages, QStringList{succeeded});
}

// "padmist -update -quiet": the program ends after the update, but only once the microphone is back with
// what its new firmware reset; the success and the write-back are recorded, not shown.
TEST_F(UpdateEndToEndTest, TheUpdateSwitchEndsTheProgramOnceTheSettingsAreBack) {
    server.set("/updates/firmware/lst", {200, "nothing new"});
    SimulatedMicrophone& mic = plug(QStringLiteral("PID_5081"), [](SimulatedMicrophone::Config& c) {
        c.loaderDelayMs = 200;
        c.rebootDelayMs = 200;
        c.flashDelayMs = 50;
        c.resetOnFlash = true;
    });
    ASSERT_TRUE(waitFor([&] { return checkDone() && ui().versionLabel->text() == QStringLiteral("1.20"); }));
    const QString name = mic.values().name;
    TFirmwareUpdater& updater = window->updater();
    updater.closeAfterUpdate = true;
    updater.quiet = true;
    updater.chooseFile = [](const QString&, const QString&) -> QString {
        return samples + QStringLiteral("5081_T_AB_1_23.bin.uld");
    };
    bool closed = false;
    QObject::connect(window.get(), &TMainForm::formClosed, [&] { closed = true; });
    driver.on<TFirmwareUpdateForm>([](TFirmwareUpdateForm& dialog) {
        dialog.findChild<QPushButton*>(QStringLiteral("startBttn"))->click();
    });
    clickLater(ui().updateBttn);
    ASSERT_TRUE(waitFor([&] { return closed; }, 70000));
    EXPECT_EQ(mic.values().firmwareVersion, QStringLiteral("1.23"));
    EXPECT_EQ(mic.values().name.toStdString(), name.toStdString()) << "written back before the program ended";
    const std::vector<THistoryRow> history = TUpdateHistory().rows();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].result, TUpdateHistory::resultSucceeded);
    EXPECT_EQ(history[0].versionAfter, QStringLiteral("1.23"));
    EXPECT_TRUE(history[0].settingsRestored.contains(QStringLiteral("written back")))
        << history[0].settingsRestored.toStdString();
    EXPECT_TRUE(driver.messages.isEmpty()) << driver.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(driver.unexpected.isEmpty()) << driver.unexpected.join(QLatin1Char('|')).toStdString();
}

namespace {

// The window of a school's classroom computer: the system-wide options name the school's mirror, made
// by `padmist-cli mirror` from the update service and served by python's static file server, and lock
// it; the user's own options name an address where nothing listens.
class UpdateFromAMirrorTest : public UpdateEndToEndTest {
protected:
    void prepareUpdateCheck() override {
        const QByteArray newest = sample(QStringLiteral("5081_T_AB_1_30.bin.uld"));
        server.set("/updates/firmware/SHA256SUMS",
                   {200, QCryptographicHash::hash(newest, QCryptographicHash::Sha256).toHex() + "  5081_T_AB_1_30.bin.uld\n"});
        ASSERT_TRUE(QDir(school.path()).mkpath(QStringLiteral("cli/Harlune/Padmist")));
        QFile cliOptions(school.path() + QStringLiteral("/cli/Harlune/Padmist/options.ini"));
        ASSERT_TRUE(cliOptions.open(QIODevice::WriteOnly));
        cliOptions.write("[General]\nharluneServerURL=" + server.baseUrl().toUtf8() + "\n");
        cliOptions.close();
        QProcess mirror;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), school.path() + QStringLiteral("/cli"));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), school.path() + QStringLiteral("/none"));
        mirror.setProcessEnvironment(env);
        mirror.start(QStringLiteral(PADMIST_CLI_EXE), {QStringLiteral("mirror"), school.path() + QStringLiteral("/www")});
        ASSERT_TRUE(mirror.waitForFinished(120000));
        ASSERT_EQ(mirror.exitCode(), 0) << mirror.readAllStandardError().toStdString();

        web.setProcessChannelMode(QProcess::MergedChannels);
        web.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"),
                   QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), school.path() + QStringLiteral("/www"),
                   QStringLiteral("0")});
        const QRegularExpression portPattern(QStringLiteral("port (\\d+)"));
        QByteArray banner;
        ASSERT_TRUE(waitFor([&] {
            web.waitForReadyRead(10);
            banner += web.readAll();
            return portPattern.match(QString::fromLatin1(banner)).hasMatch();
        }));
        mirrorUrl = QStringLiteral("http://127.0.0.1:%1/").arg(portPattern.match(QString::fromLatin1(banner)).captured(1));

        ASSERT_TRUE(QDir(school.path()).mkpath(QStringLiteral("xdg/Harlune/Padmist")));
        QFile system(school.path() + QStringLiteral("/xdg/Harlune/Padmist/options.ini"));
        ASSERT_TRUE(system.open(QIODevice::WriteOnly));
        system.write("[General]\nharluneServerURL=" + mirrorUrl.toUtf8() + "\n[Locked]\nharluneServerURL=1\n");
        system.close();
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(school.path() + QStringLiteral("/xdg")));
        writeDataFile(QStringLiteral("keyset1.txt"), sample(QStringLiteral("keyset1.txt")));
        writeDataFile(QStringLiteral("options.ini"), "[General]\r\nharluneServerURL=http://127.0.0.1:1/\r\n");
        // From here on only the mirror is asked.
        requestsBeforeWindow = server.requestCount(QStringLiteral("/updates/"));
    }

    void TearDown() override {
        UpdateEndToEndTest::TearDown();
        qunsetenv("XDG_CONFIG_DIRS");
        web.kill();
        web.waitForFinished(5000);
    }

    QTemporaryDir school;
    QProcess web;
    QString mirrorUrl;
    int requestsBeforeWindow = 0;
};

} // namespace

TEST_F(UpdateFromAMirrorTest, TheWindowsUpdateCheckTakesTheFirmwareFromTheMirror) {
    SimulatedMicrophone& mic = plugQuickLoader();
    ASSERT_TRUE(waitFor([&] { return checkDone() && ui().versionLabel->text() == QStringLiteral("1.20"); }));
    EXPECT_EQ(ui().updateInfoLabel->text(), available);
    EXPECT_TRUE(ui().updateNowBttn->isEnabled());
    EXPECT_EQ(firmwareFiles(), QStringList{QStringLiteral("5081_T_AB_1_30.bin.uld")});
    EXPECT_GT(requestsBeforeWindow, 0) << "the mirror was made from the service";
    EXPECT_EQ(server.requestCount(QStringLiteral("/updates/")), requestsBeforeWindow) << "the window asked the mirror only";

    startNextUpdateDialog();
    clickLater(ui().updateNowBttn);
    ASSERT_TRUE(waitForFlash(mic, QStringLiteral("1.30")))
        << "version shown: " << ui().versionLabel->text().toStdString() << "; not started: " << notStarted.toStdString();
    const std::vector<THistoryRow> history = TUpdateHistory().rows();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].result, TUpdateHistory::resultSucceeded);
    EXPECT_EQ(history[0].fileName, QStringLiteral("5081_T_AB_1_30.bin.uld"));
    EXPECT_TRUE(history[0].sumChecked) << "the mirror's SHA256SUMS vouched for the download";
}
