// The main window's update members with a stand-in window and device manager: the label after the
// server check, "Update From File", the microphone that calls for help, and how the window is restored.
#include "FirmwareUpdater.h"

#include "Options.h"
#include "TestFolder.h"
#include "TestHttpServer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

// Opening with WriteOnly empties an existing file first, which lets a test replace wrong content
// by good under the same name. The data is on disk when the function returns, as the QFile closes
// itself.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The window, the device and the dialogs all write into the one list calls, so a test can check
// the order between them and not just that each was used. Label and errors are kept apart, as
// tests compare them alone.
class FirmwareUpdaterTest : public ::testing::Test {
public:
    void SetUp() override {
        // The options are handed over by address, so TearDown takes the pointer back before the
        // fixture and its opts are destroyed.
        setOptions(&opts);
        updater = std::make_unique<TFirmwareUpdater>(TFirmwareUpdater::TWindow{
            nullptr,
            [this] { calls.append(QStringLiteral("start page")); },
            [this] { calls.append(QStringLiteral("update page")); },
            [this](bool on) { calls.append(on ? QStringLiteral("enable") : QStringLiteral("disable")); },
            [this](const QString& text) { label = text; },
            [this] { calls.append(QStringLiteral("close")); },
        });
        // The functions go by position, and those that return a fixture member read it at each
        // call. A test can therefore change micVersion or kept midway and the updater sees it.
        updater->device = {
            [this] { return connected; },
            [this] { return micVersion; },
            [] { return 7; },
            [this] { calls.append(QStringLiteral("suspend")); },
            [this] { calls.append(QStringLiteral("resume")); },
            [this] { return kept; },
        };
        updater->errorBox = [this](const QString& text) { errors.append(text); };
        updater->infoBox = [this](const QString& text) { calls.append(QStringLiteral("info: ") + text); };
        // Records where the dialog would have opened and returns chosen; left empty, that stands
        // for a cancelled dialog.
        updater->chooseFile = [this](const QString& folder, const QString& name) {
            dialogOpenedAt = {folder, name};
            return chosen;
        };
        updater->confirmBox = [this](const QString& text) {
            calls.append(QStringLiteral("ask: ") + text);
            return answer;
        };
        // Calls done before it returns, so everything the updater does after a dialog has already
        // happened when the click function comes back, and no event loop is needed.
        updater->showUpdateDialog = [this](const UpdatePlanner::TPlan& plan, std::function<void(int)> done) {
            calls.append(QStringLiteral("dialog %1 %2").arg(plan.port).arg(plan.file));
            if (plan.kept)
                calls.append(QStringLiteral("keep ") + plan.kept->describe());
            done(1);
        };
        // Only notes the call. The program does not end, so the steps after it still run and a
        // test can look at them.
        updater->terminateApplication = [this] { calls.append(QStringLiteral("terminate")); };
        updater->programFolder = program.path() + QLatin1Char('/');
        updater->closeAfterUpdate = false;
        folder = TUpdateCheck::dataFolder();
    }
    void TearDown() override { setOptions(nullptr); }

    ScopedDataHome home;
    // Stands for the installation folder, where the key set and the base file lie. The other one
    // holds files a user picks, so a copy into the data folder can be told from its source.
    QTemporaryDir program;
    QTemporaryDir elsewhere;
    TOptions opts;
    std::unique_ptr<TFirmwareUpdater> updater;
    QString folder;
    QStringList calls;
    std::optional<TKeptSettings> kept;
    QStringList errors;
    QString label;
    bool connected = true;
    THLVersionNumber micVersion{1, 2};
    QString chosen;
    QStringList dialogOpenedAt;
    bool answer = true;
};

} // namespace

TEST_F(FirmwareUpdaterTest, ServerCheckMakesTheUpdateAvailable) {
    // Without the key set beside the program the check reports an error and asks for the program's
    // end, as the next test shows.
    writeFile(program.path() + QStringLiteral("/keyset1.txt"), "keys");
    TestHttpServer server;
    // The list offers 1.3 while the microphone reports 1.2, so the download counts as an update.
    server.set("/updates/firmware/lst", {200, "5081_T_AB_1_3.bin.uld"});
    server.set("/updates/firmware/get/5081_T_AB_1_3.bin.uld", {200, "usec firmware"});
    // The check keeps a program folder of its own, which the fixture does not set.
    updater->check.programFolder = updater->programFolder;

    // A microphone that reports before the check has started is not told that there is no update.
    updater->updateFirmwareLabel();
    EXPECT_EQ(label, QStringLiteral("Checking for update..."));

    updater->checkForUpdates(server.baseUrl());
    EXPECT_EQ(label, QStringLiteral("Checking for update..."));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("keyset1.txt")));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The end of the check arrives through the event loop, so events must be served while waiting.
    // The deadline makes a check that never ends fail the test after 10 seconds instead of hanging
    // it.
    while (!calls.contains(QStringLiteral("enable")) && std::chrono::steady_clock::now() < deadline)
        QApplication::processEvents(QEventLoop::AllEvents, 10);

    EXPECT_EQ(label, QStringLiteral("An update for the microphone is available."));
    EXPECT_TRUE(updater->firmwareUpdateAvailable());
    EXPECT_EQ(calls, QStringList{QStringLiteral("enable")});

    // A microphone that now reports the same version has nothing to update.
    micVersion = THLVersionNumber(1, 3);
    updater->updateFirmwareLabel();
    EXPECT_EQ(label, QStringLiteral("No update is available."));
    EXPECT_FALSE(updater->firmwareUpdateAvailable());

    micVersion = THLVersionNumber(1, 2);
    updater->updateNowBttnClick();
    // The first entry is the check's own "enable" and is skipped. The rest is the full course of
    // an update: the button is locked first and released last, after the start page and the device
    // are back.
    EXPECT_EQ(calls.mid(1), (QStringList{QStringLiteral("disable"), QStringLiteral("update page"),
                                          QStringLiteral("dialog 7 ") + folder + QStringLiteral("5081_T_AB_1_3.bin.uld"),
                                          QStringLiteral("suspend"), QStringLiteral("start page"),
                                          QStringLiteral("resume"), QStringLiteral("enable")}));
}

TEST_F(FirmwareUpdaterTest, MissingKeySetEndsTheProgramButTheStepsRunOn) {
    updater->checkForUpdates(QStringLiteral("http://127.0.0.1:1/"));
    EXPECT_EQ(errors,
              QStringList{QStringLiteral(
                  "The update could not be completed.  Please contact customer care for assistance.\r\r"
                  "the key set file keyset1.txt is missing beside the program; reinstall it")});
    EXPECT_TRUE(calls.contains(QStringLiteral("terminate")));
    // The server check goes on after the error because terminate is only recorded. It has to end
    // before the fixture that it works with is destroyed.
    updater->check.waitForServerCheck();
}

// A key set that is there but cannot be copied into the data folder (here a link planted at its name) was
// reported as missing; the message now gives the cause.
TEST_F(FirmwareUpdaterTest, AKeySetThatCannotBeCopiedNamesTheCause) {
    QFile keys(program.path() + QStringLiteral("/keyset1.txt"));
    ASSERT_TRUE(keys.open(QIODevice::WriteOnly));
    keys.write("keys");
    // Closing writes the buffered bytes out; the file has to be complete before the check tries to
    // copy it.
    keys.close();
    updater->check.programFolder = updater->programFolder;
    ASSERT_TRUE(
        QFile::link(elsewhere.path() + QStringLiteral("/nowhere"), folder + QStringLiteral("keyset1.txt")));
    updater->checkForUpdates(QStringLiteral("http://127.0.0.1:1/"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(
        errors[0].endsWith(QStringLiteral("the key set file keyset1.txt could not be copied into the data "
                                          "folder ") +
                           folder + QStringLiteral(": ") + folder +
                           QStringLiteral("keyset1.txt is a symbolic link; it was not replaced")))
        << errors[0].toStdString();
    // The link pointed to a file that does not exist. Writing through it would have created that
    // file outside the data folder, so its absence shows the link was not followed.
    EXPECT_FALSE(QFileInfo::exists(elsewhere.path() + QStringLiteral("/nowhere")));
    EXPECT_TRUE(calls.contains(QStringLiteral("terminate")));
    updater->check.waitForServerCheck();
}

TEST_F(FirmwareUpdaterTest, UpdateFromFile) {
    EXPECT_EQ(dialogOpenedAt, QStringList());
    // Cancelled: nothing happens.
    updater->updateBttnClick();
    // No file is remembered yet, so the dialog opens without a name. value(1) gives an empty
    // string for a missing entry as well and so cannot run past the list's end.
    EXPECT_EQ(dialogOpenedAt.value(1), QString());
    EXPECT_TRUE(calls.isEmpty());

    // A firmware name over the wrong content: refused, the options file untouched.
    chosen = elsewhere.path() + QStringLiteral("/5081_T_AB_2_0.bin.uld");
    writeFile(chosen, "MZ not firmware");
    updater->updateBttnClick();
    // The name would pass as version 2.0; only the content, which does not start with "usec",
    // leads to the refusal.
    EXPECT_EQ(errors, QStringList{QStringLiteral("The file you selected is not a valid Harlune microphone firmware file.")});
    EXPECT_FALSE(QFile::exists(TOptions::fileName()));
    EXPECT_TRUE(calls.isEmpty());

    // A valid file is remembered, copied into the data folder and flashed from there.
    writeFile(chosen, "usec good");
    updater->updateBttnClick();
    // Still the one error of the refused file above, so the valid file added none.
    EXPECT_EQ(errors.size(), 1);
    // A new TOptions is asked instead of the fixture's opts, which shows that the name was saved
    // and not just held in memory.
    EXPECT_EQ(TOptions().lastUpdateFileName, chosen);
    EXPECT_TRUE(calls.contains(QStringLiteral("dialog 7 ") + folder + QStringLiteral("5081_T_AB_2_0.bin.uld")));
    EXPECT_EQ(calls.last(), QStringLiteral("enable"));

    // The next dialog opens where the last file was, with its name.
    updater->updateBttnClick();
    EXPECT_EQ(dialogOpenedAt, (QStringList{elsewhere.path(), QStringLiteral("5081_T_AB_2_0.bin.uld")}));
}

TEST_F(FirmwareUpdaterTest, MicrophoneThatCallsForHelpGetsTheBaseFile) {
    // The port comes with the call: the dialog below is expected on 4, not on the 7 that the
    // device manager reports.
    updater->brickedDeviceConnected(4);
    EXPECT_EQ(errors, QStringList{QStringLiteral(
                          "The base update file is missing. Please reinstall this application to restore the missing file.")});
    EXPECT_EQ(calls.first(), QStringLiteral("start page"));
    // The device is resumed even though nothing could be flashed; otherwise a missing base file
    // would leave it suspended.
    EXPECT_EQ(calls.last(), QStringLiteral("resume"));

    calls.clear();
    writeFile(program.path() + QStringLiteral("/5081T.BIN.uld"), "usec base");
    updater->brickedDeviceConnected(4);
    // Suspend and resume each appear twice: the outer pair belongs to the call for help, the inner
    // one to the update that runs within it.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("start page"), QStringLiteral("suspend"),
                                  QStringLiteral("info: The connected microphone needs to be updated to operate "
                                                 "correctly. Click OK to start the update."),
                                  QStringLiteral("disable"), QStringLiteral("update page"),
                                  QStringLiteral("dialog 4 ") + folder + QStringLiteral("5081T.BIN.uld"),
                                  QStringLiteral("suspend"), QStringLiteral("start page"), QStringLiteral("resume"),
                                  QStringLiteral("enable"), QStringLiteral("resume")}));
}

// The settings read before an update go to its dialog, whose job writes back what a successful flash
// reset; a microphone that called for help told none.
TEST_F(FirmwareUpdaterTest, TheSettingsToKeepGoToTheUpdateUnlessTheMicrophoneCalledForHelp) {
    // The channel numbers 1 and 0 are described as B and A, so 0 stands for A; the last number is
    // the TalkRange.
    kept = TKeptSettings{QStringLiteral("HL1"), QStringLiteral("Room 4"), 1, 0, 2};
    const QString keep = QStringLiteral("keep name \"Room 4\", channels B,A, TalkRange 2");
    writeFile(folder + QStringLiteral("5081_T_AB_1_3.bin.uld"), "usec newer");
    // Finds the file already in the data folder, so an update is ready without any server.
    updater->check.scanLocalFirmware();
    updater->updateNowBttnClick();
    EXPECT_EQ(calls.count(keep), 1) << calls.join(QLatin1Char('|')).toStdString();

    calls.clear();
    writeFile(program.path() + QStringLiteral("/5081T.BIN.uld"), "usec base");
    // The fixture still offers the same settings here, so their absence below shows that the
    // updater left them out and not that there were none.
    updater->brickedDeviceConnected(4);
    EXPECT_TRUE(calls.contains(QStringLiteral("dialog 4 ") + folder + QStringLiteral("5081T.BIN.uld")));
    EXPECT_FALSE(calls.contains(keep));
}

// A file that is not newer than the microphone's firmware is flashed only after a Yes, the rule the
// command line keeps with --yes.
TEST_F(FirmwareUpdaterTest, AFileThatIsNotNewerIsFlashedOnlyWhenTheUserSaysSo) {
    // Chosen so that comparing versions as text or as decimals would go wrong: 1.5 would then be
    // newer than 1.23, but by number 5 is less than 23 and the question must come.
    micVersion = THLVersionNumber(1, 23);
    // The first case has the answer No and is still flashed, which proves that a newer file asks
    // nothing: 1.30 is above 1.23. The two cases with 1.23 differ only in the answer.
    const struct {
        const char* file;
        bool yes;
        QString question; // empty: none asked
        bool flashed;
    } cases[] = {
        {"5081_T_AB_1_30.bin.uld", false, {}, true},
        {"5081_T_AB_1_23.bin.uld", false,
         QStringLiteral("The microphone already has firmware 1.23, the version of the update "
                        "file.\r\rInstall it anyway?"),
         false},
        {"5081_T_AB_1_23.bin.uld", true,
         QStringLiteral("The microphone already has firmware 1.23, the version of the update "
                        "file.\r\rInstall it anyway?"),
         true},
        {"5081_T_AB_1_5.bin.uld", true,
         QStringLiteral(
             "The microphone has firmware 1.23, newer than 1.5 of the update file.\r\rInstall it anyway?"),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        calls.clear();
        answer = c.yes;
        chosen = elsewhere.path() + QLatin1Char('/') + QLatin1String(c.file);
        writeFile(chosen, "usec good");
        updater->updateBttnClick();
        // Keeps only the questions, so the comparison also fails when one is asked twice or where
        // none belongs.
        EXPECT_EQ(calls.filter(QStringLiteral("ask: ")),
                  c.question.isEmpty() ? QStringList() : QStringList{QStringLiteral("ask: ") + c.question});
        EXPECT_EQ(calls.contains(QStringLiteral("dialog 7 ") + folder + QLatin1String(c.file)), c.flashed)
            << calls.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(FirmwareUpdaterTest, UpdateSwitchClosesTheWindowAfterTheDialog) {
    updater->closeAfterUpdate = true;
    writeFile(folder + QStringLiteral("5081_T_AB_1_3.bin.uld"), "usec newer");
    updater->check.scanLocalFirmware();
    updater->updateNowBttnClick();
    EXPECT_TRUE(
        calls.contains(QStringLiteral("dialog 7 ") + folder + QStringLiteral("5081_T_AB_1_3.bin.uld")));
    // Closing takes the place of releasing the button, so "enable" must not appear at all.
    EXPECT_EQ(calls.last(), QStringLiteral("close"));
    EXPECT_FALSE(calls.contains(QStringLiteral("enable")));
}

TEST_F(FirmwareUpdaterTest, UnattendedUpdateFlashesAMicrophoneThatCallsForHelpWithoutAsking) {
    writeFile(program.path() + QStringLiteral("/5081T.BIN.uld"), "usec base");
    struct Case {
        bool update, quiet, asks;
    };
    // The question is dropped only when both switches are set. Quiet alone still asks, as no one
    // called for the update, and so does the update switch alone. Closing the window depends on
    // the update switch only.
    for (const Case& c : {Case{false, true, true}, Case{true, false, true}, Case{true, true, false}}) {
        calls.clear();
        updater->closeAfterUpdate = c.update;
        updater->quiet = c.quiet;
        updater->brickedDeviceConnected(4);
        EXPECT_EQ(calls.contains(QStringLiteral("info: The connected microphone needs to be updated to operate "
                                                "correctly. Click OK to start the update.")),
                  c.asks)
            << c.update << c.quiet;
        EXPECT_TRUE(calls.contains(QStringLiteral("dialog 4 ") + folder + QStringLiteral("5081T.BIN.uld")));
        EXPECT_EQ(calls.contains(QStringLiteral("close")), c.update);
    }
}

// The check's end may arrive while a flash runs (its modal dialog serves events); its scan deletes older
// firmware files, so it must wait until the file being flashed is no longer in use.
TEST_F(FirmwareUpdaterTest, CheckEndingDuringAFlashKeepsTheFileBeingFlashed) {
    const QString flashed = folder + QStringLiteral("5081_T_AB_1_3.bin.uld");
    writeFile(flashed, "usec flashed");
    updater->check.scanLocalFirmware();
    bool presentAfterCheckEnd = false;
    // Replaces the fixture's dialog by one in which the check ends while the flash runs. A newer
    // 1.4 lies in the folder by then, so a scan at this point would delete the 1.3 in use.
    updater->showUpdateDialog = [&](const UpdatePlanner::TPlan& plan, std::function<void(int)> done) {
        writeFile(folder + QStringLiteral("5081_T_AB_1_4.bin.uld"), "usec downloaded");
        updater->updateCheckDone();
        // Looked at before done(1), since the put-off scan runs once the dialog is over and then
        // removes this very file.
        presentAfterCheckEnd = QFile::exists(plan.file);
        done(1);
    };
    updater->updateNowBttnClick();
    EXPECT_TRUE(presentAfterCheckEnd);
    // Afterwards the check's end is handled: the download is the newest firmware, the older is gone.
    EXPECT_FALSE(QFile::exists(flashed));
    EXPECT_EQ(updater->check.localFirmwareFileName, folder + QStringLiteral("5081_T_AB_1_4.bin.uld"));
    EXPECT_EQ(label, QStringLiteral("An update for the microphone is available."));
}
