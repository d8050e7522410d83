// The update dialog end to end: the real flashing library serving the data folder on a COM port of the
// virtual bus whose device is a pseudo-terminal, and a loader on the other end that fetches the key set
// and the firmware by TFTP over SLIP, as the microphone does after "uload".
#include "FirmwareFiles.h"
#include "FirmwareUpdateFrm.h"

#include "LoaderOnPty.h"
#include "ModalResult.h"
#include "TestFolder.h"
#include "UpdateCheck.h"
#include "UpdateHistory.h"
#include "UpdateJob.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using testing_support::LoaderOnPty;
using testing_support::SlipTftpClient;
using testing_support::testImage;
using namespace std::chrono_literals;

namespace {

// The same name serves three ends: the file on disk, the text after "uload " and the name the
// loader asks for by TFTP. Its 1_5 is also read as the version, since the history test expects
// "1.5", so a new name here needs a new expectation there.
const QString firmwareName = QStringLiteral("5081_T_AB_1_5.bin.uld");

// Compared as a whole, so the \r\r between the paragraphs counts too. It covers a loader that
// never returns and a transfer broken off midway; the overall time-out has its own text.
const QString msgUpdateFailed = QStringLiteral(
    "An error occurred and the microphone could not be updated.\r\rClose this message, disconnect and reconnect "
    "the microphone, and try again.");

// Holds one dialog whose device functions, message boxes and waits are replaced, and the results
// they record. The members are public because the arrange functions of the failure table reach
// them through a plain reference to this class, which protected access from a derived test would
// not allow.
class FirmwareUpdateFormTest : public ::testing::Test {
public:
    void SetUp() override {
        // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on
        // without its pseudo-terminal.
        ASSERT_TRUE(loader.ready());

        folder = TUpdateCheck::dataFolder();
        writeFile(folder + QStringLiteral("keyset1.txt"), "keys");
        // Large enough that the 10 ms poll sees the transfer under way.
        firmware = testImage(300000);
        writeFile(folder + firmwareName, firmware);

        form.filename = folder + firmwareName;
        form.portNumber = 7;
        form.autoStart = true;
        form.quiet = false;
        // The values go by position, so a field added or moved in the timings shifts their
        // meaning. They are set before the test body runs, which lets a test change single fields
        // by name afterwards.
        form.timings = {100, 3000, 3000, 10, 15000};
        // Both boxes only collect their text and return at once. A real message box would wait for
        // a click that no one makes, and exec() would not come back.
        form.errorBox = [this](const QString& text) { errors.append(text); };
        form.infoBox = [this](const QString& text) { infos.append(text); };
        // The result is read from the fixture at the time of the call, so a test can still change
        // connectWorks after SetUp.
        form.device.connectToDevice = [this](int port) {
            connectedPort = port;
            return connectWorks;
        };
        // Stands for the load command: a successful send is what starts the loader's thread, and
        // only when the test gave it a behaviour. The text is recorded before the result is
        // decided, so a refused send still counts as one in sent.
        form.device.sendString = [this](const QString& text, int tag) {
            sent.append(text);
            sentTag = tag;
            if (sendWorks && loader.behaviour)
                loader.start();
            return sendWorks;
        };
        form.device.disconnectFromDevice = [this] { ++disconnects; };
        form.device.suspend = [this] { ++suspends; };
        form.device.resume = [this] { ++resumes; };
        form.device.isSimulated = [this](int) { return simulated; };
        // Doubles as a probe. The dialog asks for the number of microphones while it waits for the
        // loader, so each call can note the title and its colour at that moment; after exec() the
        // passing red title could no longer be seen.
        form.device.numConnectedMics = [this] {
            titleSeen.append(form.findChild<QLabel*>(QStringLiteral("titleLabel"))->text());
            auto* title = form.findChild<QLabel*>(QStringLiteral("titleLabel"));
            title->ensurePolished(); // a style sheet's colour reaches the palette when the label is polished
            const QColor text = title->palette().color(title->foregroundRole());
            // Red has to outweigh green and blue clearly. Pure red gives 255 > 100 and counts;
            // black gives 0 > 100 and white 255 > 1120, so neither does.
            if (text.red() > 2 * (text.green() + text.blue()) + 100)
                sawRedTitle = true;
            return loader.mics.load();
        };
    }

    // Static, so that the arrange functions, which capture nothing, can call it without an object.
    // A failed ASSERT leaves only this helper: the test is marked as failed, but its caller runs
    // on.
    static void writeFile(const QString& path, const QByteArray& data) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    // The library reports success on the last acknowledgement, which the loader's thread may not have
    // returned from yet: its results are read only after it has ended.
    int run() {
        const int result = form.exec();
        loader.join();
        return result;
    }

    LoaderOnPty loader;
    // Declared before the form, so it is set up before the dialog is built and goes only after the
    // dialog is destroyed. Moving it below the form would let the dialog start or end outside the
    // scoped data home.
    ScopedDataHome home;
    QString folder;
    QByteArray firmware;
    TFirmwareUpdateForm form;

    // Starts with the value the test does not expect, so the later EXPECT_FALSE passes only if the
    // timer really looked at the button.
    bool startEnabled = true;
    QString readinessText;
    int grownBy = 0;
    bool simulated = false; // the microphone's port is real unless a test says otherwise
    bool connectWorks = true;
    bool sendWorks = true;
    int connectedPort = 0;
    QStringList sent;
    // Neither the expected 0 nor a likely default, so a test that finds 0 here knows that
    // sendString was called and set it.
    int sentTag = -2;
    int disconnects = 0;
    int suspends = 0;
    int resumes = 0;
    QStringList errors;
    QStringList infos;
    QStringList titleSeen;
    bool sawRedTitle = false;
    // Written on the loader's thread by the behaviour and read by the test. Reading them is sound
    // only after run(), which joins that thread.
    SlipTftpClient::Download keyset;
    SlipTftpClient::Download image;
};

} // namespace

// The dialog ends with the transfer; the window tells the update's end once the microphone is back with
// the new firmware (UpdateEndToEndTest), so the dialog says nothing of success itself.
TEST_F(FirmwareUpdateFormTest, FlashesTheFileAndClosesOnceItIsTransferred) {
    loader.behaviour = [this](SlipTftpClient& c) {
        // The request carries an option here, while most other tests send none, so both forms of
        // request are served. A tsize of 0 asks the server to tell the file's size.
        keyset = c.download("keyset1.txt", {{"tsize", "0"}});
        // With 1024-byte blocks the 300000 bytes take 293 blocks, the last one of 992 bytes; with
        // the usual 512 bytes it would be 586. The short last block is what ends a TFTP transfer.
        image = c.download(firmwareName.toStdString(), {{"tsize", "0"}, {"blksize", "1024"}});
    };
    // The largest maximum seen is kept, because the bar's range may be another before and after
    // the firmware's transfer. The key set's 4 bytes cannot hide the result, as the firmware's
    // 300000 is larger.
    int maxProgress = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        maxProgress = std::max(maxProgress, form.findChild<QProgressBar*>()->maximum());
    });
    watch.start(5);

    EXPECT_EQ(run(), mrOK);

    EXPECT_EQ(connectedPort, 7);
    // Comparing the whole list also proves that the command went out once. It holds the bare file
    // name without its folder, and the carriage return ends it.
    EXPECT_EQ(sent, QStringList{QStringLiteral("uload ") + firmwareName + QLatin1Char('\r')});
    EXPECT_EQ(sentTag, 0);
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(suspends, 1);
    EXPECT_EQ(resumes, 1);
    EXPECT_TRUE(keyset.ok);
    EXPECT_TRUE(image.ok);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(image.data.data()), static_cast<qsizetype>(image.data.size())),
              firmware);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(infos.isEmpty()) << "not confirmed yet: " << infos.join(QLatin1Char('|')).toStdString();
    // Ownership of the job passes to the test here. The job outlives the transfer because it still
    // has the restart to wait for, which this test leaves undone.
    const std::unique_ptr<TUpdateJob> job = form.releaseJob();
    ASSERT_TRUE(job);
    EXPECT_TRUE(job->transferSucceeded());
    EXPECT_EQ(job->step(), TUpdateJob::TStep::Restart) << "it waits for the microphone's restart";
    EXPECT_EQ(maxProgress, firmware.size()) << "the bar shows the firmware's progress while transferring";
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("titleLabel"))->text(),
              QStringLiteral("Update in progress, please wait...\n\nDo not disconnect the microphone."))
        << "shown as two paragraphs";
    EXPECT_FALSE(sawRedTitle);
    // The server was stopped: no session can start any more.
    EXPECT_EQ(wSDS_Session_Start("com:COM7:9600:N81", 0), nullptr);
}

TEST_F(FirmwareUpdateFormTest, TheAttemptIsRecordedInTheHistory) {
    form.quiet = true;
    form.microphone.serialNumber = QStringLiteral("HM1");
    form.microphone.product = QStringLiteral("PID_5081");
    form.microphone.versionBefore = QStringLiteral("1.2");
    // A separate history object from the dialog's own, so what it returns has gone through the
    // stored history and not through the dialog's memory.
    TUpdateHistory history;
    std::vector<THistoryRow> seenDuringTheFlash;
    loader.behaviour = [&](SlipTftpClient& c) {
        keyset = c.download("keyset1.txt");
        image = c.download(firmwareName.toStdString());
    };
    // The row is there, running, before anything reaches the microphone.
    form.device.connectToDevice = [&](int port) {
        seenDuringTheFlash = history.rows();
        connectedPort = port;
        return true;
    };
    // Three numbers and a name that must survive the way into the row as text and back. Below,
    // value_or turns an unreadable text into a failed comparison instead of an access to an empty
    // optional.
    form.kept = TKeptSettings{QStringLiteral("HM1"), QStringLiteral("Room 4"), 2, 3, 4};
    EXPECT_EQ(run(), mrOK);
    // Fatal, because indexing an empty vector in the next lines would be undefined.
    ASSERT_EQ(seenDuringTheFlash.size(), 1u);
    EXPECT_EQ(seenDuringTheFlash[0].result, TUpdateHistory::resultRunning);
    // The settings to bring back are in the row before the load command.
    EXPECT_EQ(
        TKeptSettings::fromText(seenDuringTheFlash[0].keptSettings).value_or(TKeptSettings{}).describe(),
        form.kept->describe());
    EXPECT_EQ(seenDuringTheFlash[0].expectedVersion, QStringLiteral("1.5"));

    // Transferred, not yet confirmed: the row waits for the microphone's restart.
    const qint64 id = form.historyId();
    EXPECT_EQ(history.rows(QStringLiteral("HM1")).at(0).result, TUpdateHistory::resultRunning);
    EXPECT_EQ(history.rows(QStringLiteral("HM1")).at(0).stage, TUpdateHistory::stageTransferred);
    // The program ends before the microphone is back: the row says so and is left for the next program.
    form.releaseJob().reset();
    // Destroying the job changed the result from running to interrupted and left the stage as it
    // was. The id taken before shows that the same row was updated and no second one added.
    const std::vector<THistoryRow> rows = history.rows(QStringLiteral("HM1"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, id);
    EXPECT_EQ(rows[0].result, TUpdateHistory::resultInterrupted);
    EXPECT_EQ(rows[0].stage, TUpdateHistory::stageTransferred);
    // An interrupted row still counts as unfinished, which is how a later program can find it.
    ASSERT_EQ(history.unfinished(QStringLiteral("HM1")).size(), 1u);
    EXPECT_EQ(rows[0].product, QStringLiteral("PID_5081"));
    EXPECT_EQ(rows[0].versionBefore, QStringLiteral("1.2"));
    EXPECT_EQ(rows[0].fileName, firmwareName);
    EXPECT_EQ(rows[0].fileSha256,
              QString::fromLatin1(QCryptographicHash::hash(firmware, QCryptographicHash::Sha256).toHex()));
    // Only the firmware's 300000 bytes are counted; the 4 bytes of the key set, sent in the same
    // session, are not.
    EXPECT_EQ(rows[0].bytesSent, firmware.size());
    EXPECT_GE(rows[0].sessionState, 0);
    EXPECT_EQ(rows[0].message,
              QStringLiteral("The program ended before the microphone was back from its update."));
    EXPECT_GT(rows[0].durationMs, 0);
}

TEST_F(FirmwareUpdateFormTest, QuietSuccessShowsNoMessage) {
    form.quiet = true;
    loader.behaviour = [this](SlipTftpClient& c) {
        keyset = c.download("keyset1.txt");
        image = c.download(firmwareName.toStdString());
    };
    EXPECT_EQ(run(), mrOK);
    EXPECT_TRUE(image.ok);
    EXPECT_TRUE(infos.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FirmwareUpdateFormTest, LoaderThatNeverComesBackAsksForAReplugThenFails) {
    loader.reappears = false;
    // An empty function is still a function, so sendString starts the loader although it has
    // nothing to do. Leaving the behaviour unset would not start it at all.
    loader.behaviour = [](SlipTftpClient&) {
    };
    // Both waits run out in full here, so they are cut to 450 ms together. The red title belongs
    // to the second one, which must last long enough for the poll to see it.
    form.timings.firstWaitMs = 150;
    form.timings.secondWaitMs = 300;
    EXPECT_EQ(run(), mrAbort);
    EXPECT_TRUE(sawRedTitle);
    EXPECT_TRUE(titleSeen.contains(QStringLiteral("Disconnect the microphone from the computer, then reconnect the "
                                                  "microphone to continue the update.")));
    EXPECT_TRUE(form.findChild<QLabel*>(QStringLiteral("titleLabel"))->styleSheet().isEmpty())
        << "the normal colour is back after the second wait";
    EXPECT_EQ(errors, QStringList{msgUpdateFailed});
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(wSDS_Session_Start("com:COM7:9600:N81", 0), nullptr);
}

TEST_F(FirmwareUpdateFormTest, MicrophoneBackDuringTheSecondWaitIsFlashed) {
    // Too short for the loader to reappear in, so the dialog has to pass into its second wait;
    // that one is long enough for a slow machine. The red title seen afterwards proves that the
    // path was taken.
    form.timings.firstWaitMs = 50;
    form.timings.secondWaitMs = 5000;
    loader.behaviour = [this](SlipTftpClient& c) {
        keyset = c.download("keyset1.txt");
        image = c.download(firmwareName.toStdString());
    };
    form.quiet = true;
    EXPECT_EQ(run(), mrOK);
    EXPECT_TRUE(sawRedTitle);
    EXPECT_TRUE(image.ok);
}

TEST_F(FirmwareUpdateFormTest, TransferFailingMidwayEndsWithTheFailureMessage) {
    loader.behaviour = [this](SlipTftpClient& c) {
        keyset = c.download("keyset1.txt");
        // The request is built by hand, as download() would run to the end of the file. Opcode 1
        // is a TFTP read request; after one block the loader answers with an error instead of an
        // acknowledgement.
        c.sendPacket(testing_support::readRequest(1, firmwareName.toStdString(), "octet"));
        c.receive(3000); // first block arrives
        c.error(0, "flash write failed");
    };
    EXPECT_EQ(run(), mrAbort);
    EXPECT_TRUE(keyset.ok);
    // The loader's own words, "flash write failed", do not reach the user; the box shows the
    // general text, and the history row keeps that same text.
    EXPECT_EQ(errors, QStringList{msgUpdateFailed});
    EXPECT_TRUE(infos.isEmpty());
    EXPECT_EQ(resumes, 1);
    // The history has the failure with the message the user saw and the session's last state.
    const std::vector<THistoryRow> rows = TUpdateHistory().rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].result, TUpdateHistory::resultFailed);
    EXPECT_EQ(rows[0].message, msgUpdateFailed);
    EXPECT_GE(rows[0].sessionState, 0);
}

TEST_F(FirmwareUpdateFormTest, SilentLoaderRunsIntoTheOverallTimeOut) {
    // The whole limit has to pass before the dialog gives up, so it sets how long this test lasts.
    form.timings.overallTimeoutMs = 1500;
    loader.behaviour = [](SlipTftpClient&) {
    }; // comes back but never asks for a file
    EXPECT_EQ(run(), mrAbort);
    EXPECT_EQ(errors, QStringList{QStringLiteral("The microphone update failed.\r\rClose this message, disconnect and "
                                                 "reconnect the microphone, and try again.")});
}

// A failed check keeps Start disabled and shows its fix; started by itself, the dialog reports the
// checklist instead, and nothing reaches the microphone either way.
TEST_F(FirmwareUpdateFormTest, AFailedReadinessItemKeepsStartDisabledWithItsFix) {
    form.readiness = [] {
        return std::vector<TReadinessItem>{
            {QStringLiteral("Access to the device"), TReadinessItem::TOutcome::Passed, QStringLiteral("fine"), {}},
            {QStringLiteral("Battery"), TReadinessItem::TOutcome::Failed, QStringLiteral("5 %, less than 10 %"),
             QStringLiteral("charge it")},
        };
    };
    form.autoStart = false;
    // exec() blocks the test, so the look at the dialog must come from a timer inside its event
    // loop. The values are stored there and checked after run(); the click on Cancel is what lets
    // exec() return.
    QTimer::singleShot(200, &form, [this] {
        const auto* start = form.findChild<QPushButton*>(QStringLiteral("startBttn"));
        const auto* label = form.findChild<QLabel*>(QStringLiteral("readinessLabel"));
        startEnabled = start->isEnabled();
        readinessText = label && label->isVisible() ? label->text() : QString();
        grownBy = form.height() - 151;
        form.findChild<QPushButton*>(QStringLiteral("cancelBttn"))->click();
    });
    EXPECT_EQ(run(), mrCancel);
    EXPECT_FALSE(startEnabled);
    // A failed item reads as name, colon, detail and full stop, followed by its fix. Items that
    // passed are left out of the list.
    EXPECT_TRUE(readinessText.contains(QStringLiteral("Battery: 5 %, less than 10 %."))) << readinessText.toStdString();
    EXPECT_TRUE(readinessText.contains(QStringLiteral("Fix: charge it.")));
    EXPECT_FALSE(readinessText.contains(QStringLiteral("Access to the device")));
    EXPECT_GT(grownBy, 0) << "the dialog grows to show the list";
    EXPECT_TRUE(sent.isEmpty());

    // A second dialog, since the first has already run and ended. It shares the device functions,
    // so one command from either would show up in sent.
    TFirmwareUpdateForm started;
    started.device = form.device;
    started.filename = form.filename;
    started.portNumber = 7;
    started.autoStart = true;
    started.readiness = form.readiness;
    started.errorBox = [this](const QString& text) { errors.append(text); };
    EXPECT_EQ(started.exec(), mrAbort);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("The microphone is not ready for an update:\r\rBattery: 5 %")));
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(FirmwareUpdateFormTest, FailuresBeforeTheSessionNameTheirStep) {
    struct Case {
        const char* what;
        // Takes the fixture as an argument, so the table's functions need no capture and can
        // change its form, files and switches just before the case runs.
        std::function<void(FirmwareUpdateFormTest&)> arrange;
        QString message;
        // The number of load commands expected. It is 1 only where the sending itself fails; the
        // other cases must end before the microphone is told anything.
        int sends;
    };
    const QString msgInvalid = QStringLiteral("The file you selected is not a valid Harlune microphone firmware file.");
    const Case cases[] = {
        // The microphone is not sent to its loader for a file it cannot take.
        {"file missing",
         [](FirmwareUpdateFormTest& t) { t.form.filename = t.folder + QStringLiteral("missing/") + firmwareName; },
         msgInvalid, 0},
        {"file without the firmware start",
         [](FirmwareUpdateFormTest& t) {
             t.form.filename = t.folder + QStringLiteral("5081_T_AB_1_31.bin.uld");
             // Differs from an accepted file only in its capitals, so the check of the first bytes
             // must heed case.
             writeFile(t.form.filename, "USEC" + QByteArray(100, 'x'));
         },
         msgInvalid, 0},
        {"file without a firmware name",
         [](FirmwareUpdateFormTest& t) {
             t.form.filename = t.folder + QStringLiteral("options.ini");
             writeFile(t.form.filename, "usec" + QByteArray(100, 'x'));
         },
         msgInvalid, 0},
        {"file too large",
         [](FirmwareUpdateFormTest& t) {
             t.form.filename = t.folder + QStringLiteral("5081_T_AB_1_32.bin.uld");
             writeFile(t.form.filename, "usec");
             // Grows the 4-byte file to one byte over the limit, so the name and the start are
             // right and only the size can be the reason for the refusal.
             QFile::resize(t.form.filename, maxFirmwareFileBytes + 1);
         },
         msgInvalid, 0},
        // A sample file holds no firmware: a real microphone is never sent to its loader for one.
        {"sample file for a real microphone",
         [](FirmwareUpdateFormTest& t) {
             t.form.filename = t.folder + QStringLiteral("5081T.BIN.uld");
             writeFile(t.form.filename, "usec" + QByteArray(sampleFirmwareMarker) + QByteArray(100, 'x'));
         },
         QStringLiteral("This is a sample firmware file for demonstrations. It cannot be flashed into a real "
                        "microphone."),
         0},
        {"sample file, the port source not known",
         [](FirmwareUpdateFormTest& t) {
             t.form.filename = t.folder + QStringLiteral("5081_T_AB_1_33.bin.uld");
             writeFile(t.form.filename, "usec" + QByteArray(sampleFirmwareMarker) + QByteArray(100, 'x'));
             // Without this function the dialog cannot tell whether the port is simulated, and it
             // must then treat the microphone as a real one.
             t.form.device.isSimulated = nullptr;
         },
         QStringLiteral("This is a sample firmware file for demonstrations. It cannot be flashed into a real "
                        "microphone."),
         0},
        {"serial link does not open", [](FirmwareUpdateFormTest& t) { t.connectWorks = false; },
         QStringLiteral("The update could not be completed because contact with the microphone has been lost. Please "
                        "connect the microphone to your computer with the USB cable and restart the update."),
         0},
        {"command not sent", [](FirmwareUpdateFormTest& t) { t.sendWorks = false; },
         QStringLiteral("The update could not be completed because the update command could not be sent to the "
                        "device."),
         1},
    };
    // Kept to undo what a case does to the device: one of them clears isSimulated, which would
    // otherwise stay cleared for the cases after it.
    const TUpdateDeviceAccess fixtureDevice = form.device;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFirmwareUpdateForm dialog;
        form.device = fixtureDevice;
        form.filename = folder + firmwareName;
        connectWorks = sendWorks = true;
        sent.clear();
        errors.clear();
        resumes = suspends = 0;
        // Must come after the resets, which would wipe the case's changes, and before the copies
        // into the dialog, because it alters the fixture's form and not the dialog itself.
        c.arrange(*this);
        dialog.filename = form.filename;
        dialog.portNumber = 7;
        dialog.autoStart = true;
        dialog.device = form.device;
        dialog.errorBox = form.errorBox;
        EXPECT_EQ(dialog.exec(), mrAbort);
        EXPECT_EQ(errors, QStringList{c.message});
        EXPECT_EQ(sent.size(), c.sends);
        EXPECT_EQ(suspends, 0);
        // The dialog resumes once even though it never suspended, so resume has to bear a call
        // without a suspend before it.
        EXPECT_EQ(resumes, 1);
        EXPECT_EQ(wSDS_Session_Start("com:COM7:9600:N81", 0), nullptr) << "server stopped";
    }
}

// The simulated microphone on the virtual bus takes a sample file like any other.
TEST_F(FirmwareUpdateFormTest, SampleFileIsFlashedIntoASimulatedMicrophone) {
    simulated = true;
    // The first 4 bytes of the test image give way to the same-length start, and the marker
    // follows directly after it, as in the refused sample files above.
    firmware = "usec" + QByteArray(sampleFirmwareMarker) + testImage(20000).mid(4);
    writeFile(folder + QStringLiteral("5081T.BIN.uld"), firmware);
    form.filename = folder + QStringLiteral("5081T.BIN.uld");
    form.quiet = true;
    loader.behaviour = [this](SlipTftpClient& c) {
        keyset = c.download("keyset1.txt");
        image = c.download("5081T.BIN.uld");
    };
    EXPECT_EQ(run(), mrOK);
    EXPECT_EQ(sent, QStringList{QStringLiteral("uload 5081T.BIN.uld\r")});
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(image.data.data()), static_cast<qsizetype>(image.data.size())),
              firmware);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(FirmwareUpdateFormTest, WaitsForTheUserWithoutTheUpdateSwitchAndCancels) {
    form.autoStart = false;
    // Checks the idle dialog from within its event loop, then cancels; without the click run()
    // would wait for ever.
    QTimer::singleShot(50, &form, [this] {
        EXPECT_TRUE(form.findChild<QPushButton*>(QStringLiteral("startBttn"))->isEnabled());
        EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("titleLabel"))->text(),
                  QStringLiteral("Ready to update your microphone. \r\n\r\nClick Start Update to begin."));
        form.findChild<QPushButton*>(QStringLiteral("cancelBttn"))->click();
    });
    EXPECT_EQ(run(), mrCancel);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(resumes, 1);
}

TEST_F(FirmwareUpdateFormTest, OnceStartedEscapeAndCloseAreRefused) {
    form.autoStart = false;
    form.quiet = true;
    loader.behaviour = [this](SlipTftpClient& c) {
        keyset = c.download("keyset1.txt");
        image = c.download(firmwareName.toStdString());
    };
    QTimer::singleShot(20, &form, [this] {
        form.findChild<QPushButton*>(QStringLiteral("startBttn"))->click();
    });
    // Runs inside the start's waits.
    QTimer::singleShot(60, &form, [this] {
        EXPECT_FALSE(form.findChild<QPushButton*>(QStringLiteral("cancelBttn"))->isEnabled());
        // Escape ends a QDialog through reject(), the window's close button through close(). Had
        // either worked, run() would return something other than mrOK and the download would be
        // cut off.
        form.reject();
        form.close();
        EXPECT_TRUE(form.isVisible());
    });
    EXPECT_EQ(run(), mrOK);
    EXPECT_TRUE(image.ok);
    EXPECT_EQ(resumes, 1);
}
