// The update job through a whole flash over a device link of the test's own: the real flashing library
// serves the private copy on a COM port of the virtual bus whose device is a pseudo-terminal, and a
// loader on the other end fetches the key set and the firmware by TFTP over SLIP, as the microphone does
// after "uload". Every way the flash can end, with the steps, texts and signals in the order given.
#include "UpdateJob.h"

#include "LoaderOnPty.h"
#include "TestFolder.h"
#include "UpdateCheck.h"
#include "UpdateHistory.h"
#include "UpdateMessages.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
using testing_support::LoaderOnPty;
using testing_support::SlipTftpClient;
using testing_support::testImage;
using namespace std::chrono_literals;

namespace {

// Used for the file on disk and again in the loader's TFTP request, which have to agree for the
// download to find the file.
const QString firmwareName = QStringLiteral("5081_T_AB_1_5.bin.uld");

class UpdateJobFlashTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loader.ready());
        // The file names below are appended directly, so the folder is expected to end in a
        // separator.
        const QString folder = TUpdateCheck::dataFolder();
        ASSERT_TRUE(QDir().mkpath(folder));
        write(folder + QStringLiteral("keyset1.txt"), "keys");
        firmware = testImage(200000); // large enough that the poll sees the transfer under way
        write(folder + firmwareName, firmware);
        path = folder + firmwareName;

        access.connectToDevice = [](int) { return true; };
        // The loader starts when the job sends its command, so a case has to set the loader up
        // before it calls flash().
        access.sendString = [this](const QString& text, int) {
            sent << text;
            loader.start();
            return true;
        };
        access.disconnectFromDevice = [] {};
        // Suspend and resume go into the same list as the job's signals, so the comparison also
        // covers their place among the steps.
        access.suspend = [this] { events << QStringLiteral("suspend"); };
        access.resume = [this] { events << QStringLiteral("resume"); };
        // Read afresh at each call, because the count can change while the job is waiting.
        access.numConnectedMics = [this] {
            return loader.mics.load();
        };
        access.isSimulated = [](int) { return true; };
    }

    static void write(const QString& file, const QByteArray& data) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    // Runs one job to its end and lists what it said, in order: steps, texts (each change once),
    // progress as one entry per run of reports, the replug request and the end.
    void flash(const TUpdateJob::TTimings& timings) {
        // The job is local to this function and destroyed on return; the last check of the test
        // relies on that.
        TUpdateJob job(access);
        job.timings = timings;
        job.recordHistory(history, {});
        bool ended = false;
        QObject::connect(&job, &TUpdateJob::stepChanged, [&](TUpdateJob::TStep step) {
            events << QStringLiteral("step %1").arg(int(step));
        });
        QString lastText;
        QObject::connect(&job, &TUpdateJob::statusChanged, [&](const QString& text) {
            if (text != lastText)
                events << text;
            lastText = text;
        });
        QObject::connect(&job, &TUpdateJob::replugNeeded, [&] { events << QStringLiteral("replug"); });
        QObject::connect(&job, &TUpdateJob::progress, [&](qint64 done, qint64 total) {
            // How many reports arrive depends on timing, so a run of them is folded into one
            // entry. The values are still checked one by one below.
            if (events.isEmpty() || events.last() != QStringLiteral("progress"))
                events << QStringLiteral("progress");
            EXPECT_GE(done, lastDone) << "progress never goes back";
            lastDone = done;
            lastTotal = total;
        });
        QObject::connect(&job, &TUpdateJob::finished, [&](bool ok, const QString& text) {
            ended = true;
            events << (ok ? QStringLiteral("succeeded: ") : QStringLiteral("failed: ")) + text;
            // Taken inside the handler, to catch the state that a listener sees at the moment it
            // is told of the end.
            stepAtEnd = job.step();
            runningAtEnd = job.isRunning();
        });
        ASSERT_TRUE(job.start(path, 7));
        QElapsedTimer clock;
        clock.start();
        // The job needs this thread's event loop, so it is run here by hand. The limit of 30
        // seconds lies above the sum of the timings in each case, at most 25160 ms, so the job's
        // own limits should strike first.
        while (!ended && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(ended);
        // No loader is running once this returns, so the next case can change its fields.
        loader.join();
    }

    LoaderOnPty loader;
    ScopedDataHome home;
    QString path;
    QByteArray firmware;
    TUpdateDeviceAccess access;
    // Declared after home, so the data folder is arranged before this default constructor runs.
    std::shared_ptr<TUpdateHistory> history = std::make_shared<TUpdateHistory>();
    QStringList sent;
    QStringList events;
    qint64 lastDone = 0;
    qint64 lastTotal = 0;
    TUpdateJob::TStep stepAtEnd = TUpdateJob::TStep::Idle;
    bool runningAtEnd = true;
};

// Must give the same text as the stepChanged handler in flash(), as the two are compared.
QString step(TUpdateJob::TStep s) { return QStringLiteral("step %1").arg(int(s)); }

TEST_F(UpdateJobFlashTest, EveryEndWithItsStepsTextsAndSignalsInOrder) {
    using S = TUpdateJob::TStep;
    const QString downloaded = QStringLiteral("download");
    const struct {
        const char* name;
        // The second and third numbers decide the path through the waits. With 100 and 5000, a
        // microphone back after 600 ms is met in SecondWait, after the replug request; with 3000
        // and a return after 100 ms there is no SecondWait. The last number, cut to 1500, ends the
        // silent case as timed out.
        TUpdateJob::TTimings timings;
        std::chrono::milliseconds backAfter;
        bool reappears;
        QString loader; // "download", "fail midway" or "silent"
        QStringList events;
        QString result;
    } cases[] = {
        {"the loader takes the file", {50, 3000, 3000, 10, 20000}, 100ms, true, downloaded,
         {QStringLiteral("suspend"), step(S::Pause), UpdateMessages::initializing, step(S::FirstWait),
          UpdateMessages::waitingForMicrophone, step(S::Session), UpdateMessages::waitingForRequest,
          UpdateMessages::transferring, QStringLiteral("progress"), QStringLiteral("resume"), step(S::Done),
          QStringLiteral("succeeded: ") + UpdateMessages::succeeded},
         TUpdateHistory::resultSucceeded},
        {"back only after the replug request", {50, 100, 5000, 10, 20000}, 600ms, true, downloaded,
         {QStringLiteral("suspend"), step(S::Pause), UpdateMessages::initializing, step(S::FirstWait),
          UpdateMessages::waitingForMicrophone, step(S::SecondWait), QStringLiteral("replug"), step(S::Session),
          UpdateMessages::waitingForRequest, UpdateMessages::transferring, QStringLiteral("progress"),
          QStringLiteral("resume"), step(S::Done), QStringLiteral("succeeded: ") + UpdateMessages::succeeded},
         TUpdateHistory::resultSucceeded},
        {"never back", {50, 100, 200, 10, 20000}, 100ms, false, QString(),
         {QStringLiteral("suspend"), step(S::Pause), UpdateMessages::initializing, step(S::FirstWait),
          UpdateMessages::waitingForMicrophone, step(S::SecondWait), QStringLiteral("replug"), QStringLiteral("resume"),
          step(S::Done), QStringLiteral("failed: ") + UpdateMessages::updateFailed},
         TUpdateHistory::resultFailed},
        {"the transfer fails midway", {50, 3000, 3000, 10, 20000}, 100ms, true, QStringLiteral("fail midway"),
         {QStringLiteral("suspend"), step(S::Pause), UpdateMessages::initializing, step(S::FirstWait),
          UpdateMessages::waitingForMicrophone, step(S::Session), UpdateMessages::waitingForRequest,
          UpdateMessages::transferring, QStringLiteral("progress"), QStringLiteral("resume"), step(S::Done),
          QStringLiteral("failed: ") + UpdateMessages::updateFailed},
         TUpdateHistory::resultFailed},
        {"the loader never asks", {50, 3000, 3000, 10, 1500}, 100ms, true, QStringLiteral("silent"),
         {QStringLiteral("suspend"), step(S::Pause), UpdateMessages::initializing, step(S::FirstWait),
          UpdateMessages::waitingForMicrophone, step(S::Session), UpdateMessages::waitingForRequest,
          QStringLiteral("resume"), step(S::Done), QStringLiteral("failed: ") + UpdateMessages::timedOut},
         TUpdateHistory::resultFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by all cases, so what the last one recorded is cleared and one
        // microphone is connected again.
        events.clear();
        lastDone = lastTotal = 0;
        loader.backAfter = c.backAfter;
        loader.reappears = c.reappears;
        loader.mics = 1;
        // Copied into the lambda by value, so the behaviour does not depend on the loop's
        // variables. "silent" and the empty kind match no branch and send no request.
        const QString loaderKind = c.loader;
        loader.behaviour = [loaderKind](SlipTftpClient& client) {
            // A moment before the first request, as a loader starting up takes: the job's poll sees the
            // session waiting.
            std::this_thread::sleep_for(100ms);
            if (loaderKind == QStringLiteral("download")) {
                client.download("keyset1.txt");
                // With blocks of 1024 bytes an image of 200000 takes 196 of them, the last with
                // 320 bytes. A tsize of 0 asks the server to report the size.
                client.download(firmwareName.toStdString(), {{"tsize", "0"}, {"blksize", "1024"}});
            } else if (loaderKind == QStringLiteral("fail midway")) {
                client.download("keyset1.txt");
                client.sendPacket(testing_support::readRequest(1, firmwareName.toStdString(), "octet"));
                client.receive(3000); // the first block arrives
                std::this_thread::sleep_for(200ms); // the job sees the transfer under way
                // The loader's own words do not reach the user: the case expects the general
                // updateFailed text.
                client.error(0, "flash write failed");
            }
        };
        flash(c.timings);
        // A failed ASSERT inside flash() leaves that function but not this one, so the loop has to
        // stop itself.
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_EQ(events, c.events) << events.join(QLatin1String(" | ")).toStdString();
        EXPECT_EQ(stepAtEnd, S::Done) << "finished comes once the step is over";
        EXPECT_FALSE(runningAtEnd);
        const std::vector<THistoryRow> rows = history->rows();
        ASSERT_FALSE(rows.empty());
        // The history gathers a row from each case; the newest comes first, so the front row is
        // this one's.
        EXPECT_EQ(rows.front().result, c.result);
        // Drops the leading "succeeded" or "failed" and keeps the rest, even if the text has
        // another colon in it.
        EXPECT_EQ(rows.front().message, c.events.last().section(QStringLiteral(": "), 1));
        if (c.result == TUpdateHistory::resultSucceeded) {
            EXPECT_EQ(lastDone, firmware.size());
            EXPECT_EQ(lastTotal, firmware.size());
            // Counts the firmware alone; the key set fetched before it is not included.
            EXPECT_EQ(rows.front().bytesSent, firmware.size());
            EXPECT_EQ(rows.front().fileSha256,
                      QString::fromLatin1(QCryptographicHash::hash(firmware, QCryptographicHash::Sha256).toHex()));
        }
        // The library's server went with the job.
        EXPECT_EQ(wSDS_Session_Start("com:COM7:9600:N81", 0), nullptr);
    }
}

} // namespace
