// The update job over a device link of the test's own: what it sends, suspends and resumes, what it
// records, and how a stop request is taken before and after the load command.
#include "UpdateJob.h"

#include "TestFolder.h"
#include "UpdateCheck.h"
#include "UpdateHistory.h"
#include "UpdateMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString firmwareName = QStringLiteral("5081_T_AB_1_5.bin.uld");

class UpdateJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = TUpdateCheck::dataFolder();
        ASSERT_TRUE(QDir().mkpath(folder));
        write(folder + QStringLiteral("keyset1.txt"), "keys");
        write(folder + firmwareName, "usec" + QByteArray(4096, 'x'));
        device.connectToDevice = [this](int) { return connectWorks; };
        device.sendString = [this](const QString& text, int) {
            sent << text;
            return true;
        };
        device.disconnectFromDevice = [] {};
        device.suspend = [this] { ++suspends; };
        device.resume = [this] { ++resumes; };
        device.numConnectedMics = [] { return 0; }; // the loader never comes back
        device.isSimulated = [](int) { return true; };
    }

    static void write(const QString& path, const QByteArray& data) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    // A job with short waits whose ends are counted.
    std::unique_ptr<TUpdateJob> makeJob() {
        auto job = std::make_unique<TUpdateJob>(device);
        job->timings = {10, 30, 30, 10, 5000};
        job->recordHistory(history, {});
        QObject::connect(job.get(), &TUpdateJob::finished, [this](bool ok, const QString& text) {
            ends << qMakePair(ok, text);
        });
        return job;
    }

    bool waitForEnds(int count) {
        QElapsedTimer clock;
        clock.start();
        while (ends.size() < count && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return ends.size() >= count;
    }

    ScopedDataHome home;
    QString folder;
    std::shared_ptr<TUpdateHistory> history = std::make_shared<TUpdateHistory>();
    TUpdateDeviceAccess device;
    bool connectWorks = true;
    QStringList sent;
    int suspends = 0;
    int resumes = 0;
    QList<QPair<bool, QString>> ends;
};

TEST_F(UpdateJobTest, EveryStartBeginsAfresh) {
    auto job = makeJob();
    // First: the load command goes out, the loader never comes back.
    ASSERT_TRUE(job->start(folder + firmwareName, 7));
    ASSERT_TRUE(waitForEnds(1));
    EXPECT_EQ(ends[0], qMakePair(false, UpdateMessages::updateFailed));
    EXPECT_EQ(suspends, 1);
    EXPECT_EQ(resumes, 1);
    // Second, on the same job: the port does not open. Nothing was suspended, so nothing is resumed.
    connectWorks = false;
    job->recordHistory(history, {});
    EXPECT_FALSE(job->start(folder + firmwareName, 7));
    ASSERT_EQ(ends.size(), 2);
    EXPECT_EQ(ends[1], qMakePair(false, UpdateMessages::contactLost));
    EXPECT_EQ(suspends, 1);
    EXPECT_EQ(resumes, 1);
    EXPECT_FALSE(job->loaderCommandSent());
    EXPECT_EQ(job->step(), TUpdateJob::TStep::Done);
    const std::vector<THistoryRow> rows = history->rows();
    ASSERT_EQ(rows.size(), 2u);
    for (const THistoryRow& row : rows)
        EXPECT_EQ(row.result, TUpdateHistory::resultFailed);
    // The private copies went with their attempts.
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("flash-*")}, QDir::Dirs).size(), 0);
}

// A program killed mid-update leaves its private copy (the firmware and the key set) behind: the next
// update removes it once its program is gone, and leaves a live program's copy and anything behind a
// planted link alone.
TEST_F(UpdateJobTest, CopiesLeftByAProgramThatIsGoneAreRemoved) {
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"), {});
    ASSERT_TRUE(gone.waitForStarted(10000));
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(10000));
    ASSERT_GT(deadPid, 0);
    const QString dead = folder + QStringLiteral("flash-%1-AbCdEf").arg(deadPid);
    const QString alive = folder + QStringLiteral("flash-%1-GhIjKl").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(QDir().mkpath(dead));
    ASSERT_TRUE(QDir().mkpath(alive));
    write(dead + QStringLiteral("/keyset1.txt"), "keys");
    write(alive + QStringLiteral("/keyset1.txt"), "keys");
    QTemporaryDir elsewhere;
    write(elsewhere.filePath(QStringLiteral("precious")), "mine");
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder + QStringLiteral("flash-%1-MnOpQr").arg(deadPid)));

    auto job = makeJob();
    connectWorks = false; // the copy is made, then the start fails
    EXPECT_FALSE(job->start(folder + firmwareName, 7));
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo::exists(alive + QStringLiteral("/keyset1.txt")));
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("precious"))));
}

// The row says whether the update service's SHA256SUMS vouched for the file: the sum kept beside a
// download must be the one of what is flashed now.
TEST_F(UpdateJobTest, TheRowSaysWhetherThePublishedSumVouchedForTheFile) {
    const QString path = folder + firmwareName;
    const QString sha = TUpdateHistory::fileSha256(path);
    const struct {
        const char* name;
        QByteArray sumFile; // empty: none
        bool checked;
    } cases[] = {
        {"no sum kept", {}, false},
        {"the file's sum", sha.toLatin1() + "  " + firmwareName.toLatin1() + "\n", true},
        {"another file's sum", QByteArray(64, 'c') + "  " + firmwareName.toLatin1() + "\n", false},
        {"its sum under another name", sha.toLatin1() + "  5081_T_AB_9_9.bin.uld\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path + QStringLiteral(".sha256"));
        if (!c.sumFile.isEmpty())
            write(path + QStringLiteral(".sha256"), c.sumFile);
        auto job = makeJob();
        ASSERT_TRUE(job->start(path, 7));
        ASSERT_TRUE(waitForEnds(int(&c - cases) + 1));
        const std::vector<THistoryRow> rows = history->rows();
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front().fileSha256, sha);
        EXPECT_EQ(rows.front().sumChecked, c.checked);
    }
}

TEST_F(UpdateJobTest, AFailedCheckSendsNothingAndIsRecorded) {
    auto job = makeJob();
    job->readiness = [] {
        return std::vector<TReadinessItem>{
            {QStringLiteral("Battery"), TReadinessItem::TOutcome::Failed, QStringLiteral("5 %"), QStringLiteral("charge it")}};
    };
    EXPECT_FALSE(job->start(folder + firmwareName, 7));
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].second.startsWith(QStringLiteral("The microphone is not ready for an update:\r\rBattery: 5 %.")))
        << ends[0].second.toStdString();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(job->readinessItems().size(), 1u);
    const std::vector<THistoryRow> rows = history->rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].result, TUpdateHistory::resultFailed);
    EXPECT_EQ(rows[0].message, ends[0].second);
}

TEST_F(UpdateJobTest, AStopBeforeTheLoadCommandEndsAtOnceAndAfterItTheJobRunsOn) {
    // Before: asked while the checks run, the job ends as interrupted and sends nothing.
    auto job = makeJob();
    job->readiness = [&job] {
        EXPECT_FALSE(job->requestStop());
        return std::vector<TReadinessItem>{};
    };
    EXPECT_FALSE(job->start(folder + firmwareName, 7));
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].second, QStringLiteral("The program ended before the update started."));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(job->isRunning());

    // After: the microphone is in its loader, so the job goes on to its own end.
    auto second = makeJob();
    ASSERT_TRUE(second->start(folder + firmwareName, 7));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(second->loaderCommandSent());
    EXPECT_TRUE(second->requestStop());
    EXPECT_TRUE(second->isRunning());
    ASSERT_TRUE(waitForEnds(2));
    EXPECT_EQ(ends[1], qMakePair(false, UpdateMessages::updateFailed));
    const std::vector<THistoryRow> rows = history->rows();
    ASSERT_EQ(rows.size(), 1u) << "the first stop came before the attempt's row";
    EXPECT_EQ(rows[0].result, TUpdateHistory::resultFailed);
}

// The file is served from a copy of the job's own: what happens to the original after the start (a
// scan deleting it, a download replacing it) does not reach the loader.
TEST_F(UpdateJobTest, TheFileIsServedFromAPrivateCopy) {
    auto job = makeJob();
    job->timings.firstWaitMs = job->timings.secondWaitMs = 2000;
    ASSERT_TRUE(job->start(folder + firmwareName, 7));
    ASSERT_TRUE(QFile::remove(folder + firmwareName));
    const QStringList copies = QDir(folder).entryList({QStringLiteral("flash-*")}, QDir::Dirs);
    ASSERT_EQ(copies.size(), 1);
    const QDir copy(folder + copies.first());
    EXPECT_EQ(copy.entryList(QDir::Files, QDir::Name), (QStringList{firmwareName, QStringLiteral("keyset1.txt")}));
    QFile served(copy.filePath(firmwareName));
    ASSERT_TRUE(served.open(QIODevice::ReadOnly));
    EXPECT_EQ(served.readAll(), "usec" + QByteArray(4096, 'x'));
    EXPECT_EQ(QFile::permissions(copy.path()) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    // The row names what was flashed.
    ASSERT_EQ(history->rows().size(), 1u);
    EXPECT_EQ(history->rows()[0].fileName, firmwareName);
    EXPECT_FALSE(history->rows()[0].fileSha256.isEmpty());
}

} // namespace
