// The checks before a flash: each finds its fault and says the fix; nothing else fails.
#include "UpdateReadiness.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

using TOutcome = TReadinessItem::TOutcome;

// Gives each test an input that passes every check, with a pseudo-terminal standing in for the
// microphone's serial device. A test then spoils one field and looks at the item that should
// notice it.
class UpdateReadinessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // O_NOCTTY keeps the terminal from becoming this process's controlling one. The other side
        // can be opened only after grantpt() and unlockpt(), so both come before its path is used.
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        // ptsname() returns a buffer that a later call may overwrite, so the path is copied at
        // once.
        input.devicePath = QString::fromLocal8Bit(ptsname(master));
        input.dataFolder = folder.path();
        input.firmwareFile = write("5081_T_AB_1_23.bin.uld", QByteArray("usec") + QByteArray(1000, 'x'));
        input.battery = 80;
    }
    // Runs even when SetUp() stopped early. `master` may then still be -1, and close() just
    // returns an error.
    void TearDown() override { ::close(master); }

    // EXPECT_TRUE is used because the ASSERT macros return without a value and so do not fit a
    // function that returns one. Writing an existing name replaces that file.
    QString write(const char* name, const QByteArray& content) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    // A copy: the list is often a temporary.
    TReadinessItem item(const std::vector<TReadinessItem>& items, const char* title) {
        for (const TReadinessItem& i : items)
            if (i.title == QLatin1String(title))
                return i;
        // Marks the test as failed without ending it; the caller goes on with an empty item.
        ADD_FAILURE() << "no item " << title;
        return {};
    }

    QTemporaryDir folder;
    int master = -1;
    TReadinessInput input;
};

// The count is fixed on purpose: adding or dropping a check has to be reflected here. A passed
// item must not offer a fix.
TEST_F(UpdateReadinessTest, AReadyMicrophonePassesEveryItem) {
    const auto items = UpdateReadiness::check(input);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_TRUE(UpdateReadiness::allPassed(items)) << UpdateReadiness::describe(items).toStdString();
    for (const TReadinessItem& i : items)
        EXPECT_TRUE(i.fix.isEmpty()) << i.title.toStdString();
}

TEST_F(UpdateReadinessTest, EachFaultFailsItsOwnItemWithAFix) {
    struct TCase {
        const char* title;
        // Gets a fresh copy of the good input for each case, so faults do not add up from one case
        // to the next.
        std::function<void(TReadinessInput&)> spoil;
        const char* detail;
    };
    // 9 is the highest whole percentage below the limit of 10. The files written here have names
    // other than the fixture's 1_23, so the good firmware file stays as it was for the remaining
    // cases.
    const std::vector<TCase> cases{
        {"Access to the device", [](TReadinessInput& in) { in.devicePath = QStringLiteral("/dev/no-such-node"); },
         "cannot be read and written"},
        {"Battery", [](TReadinessInput& in) { in.battery = 9; }, "9 %, less than 10 %"},
        {"Firmware file", [](TReadinessInput& in) { in.firmwareFile += QStringLiteral(".gone"); }, "does not exist"},
        {"Firmware file",
         [this](TReadinessInput& in) { in.firmwareFile = write("5081_T_AB_1_30.bin.uld", "MZ not firmware"); },
         "is not a valid Harlune microphone firmware file"},
        {"Firmware file",
         [this](TReadinessInput& in) {
             in.firmwareFile = write("5081_T_AB_1_31.bin.uld", "usecPADMIST-SAMPLE-NOT-FIRMWARE and more");
         },
         "is a sample file"},
    };
    for (const TCase& c : cases) {
        TReadinessInput in = input;
        c.spoil(in);
        const auto items = UpdateReadiness::check(in);
        EXPECT_FALSE(UpdateReadiness::allPassed(items)) << c.detail;
        const TReadinessItem failed = item(items, c.title);
        EXPECT_EQ(failed.outcome, TOutcome::Failed) << c.detail;
        EXPECT_TRUE(failed.detail.contains(QString::fromLatin1(c.detail))) << failed.detail.toStdString();
        EXPECT_FALSE(failed.fix.isEmpty()) << c.detail;
        EXPECT_TRUE(UpdateReadiness::describe(items).contains(QStringLiteral("[FAILED] ") + failed.title));
        // Each comparison adds 0 or 1. A total of exactly one shows that a fault does not spill
        // over: a device node that is missing must fail the access item but not "Port free" as
        // well.
        int failures = 0;
        for (const TReadinessItem& i : items)
            failures += i.outcome == TOutcome::Failed;
        EXPECT_EQ(failures, 1) << UpdateReadiness::describe(items).toStdString();
    }
}

// A charge of 0 would fail as less than 10 %, but is skipped when the microphone calls for help;
// -1 is skipped even when it does not. The skipped item does not keep allPassed() from being true.
TEST_F(UpdateReadinessTest, WhatTheMicrophoneCannotTellIsSkipped) {
    input.callsForHelp = true;
    input.battery = 0;
    EXPECT_EQ(item(UpdateReadiness::check(input), "Battery").outcome, TOutcome::Skipped);
    input.callsForHelp = false;
    input.battery = -1;
    const auto items = UpdateReadiness::check(input);
    EXPECT_EQ(item(items, "Battery").outcome, TOutcome::Skipped);
    EXPECT_TRUE(UpdateReadiness::allPassed(items));

    // A sample file is fine for a simulated microphone.
    input.firmwareFile = write("5081_T_AB_1_32.bin.uld", "usecPADMIST-SAMPLE-NOT-FIRMWARE");
    // The same marker fails the firmware item in the faults test above, where this flag is not
    // set.
    input.simulated = true;
    EXPECT_EQ(item(UpdateReadiness::check(input), "Firmware file").outcome, TOutcome::Passed);
}

TEST_F(UpdateReadinessTest, AnotherProgramOnThePortIsNamed) {
    // This process's own hold does not count; another process's does.
    const int own = ::open(input.devicePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(own, 0);
    EXPECT_EQ(item(UpdateReadiness::check(input), "Port free").outcome, TOutcome::Passed);
    // The child gets the device as its standard input and does nothing but keep it open, for up to
    // 30 seconds.
    QProcess holder;
    holder.setStandardInputFile(input.devicePath);
    holder.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    // The check has to wait for this: only a started child holds the device and shows up under the
    // name `sleep`.
    ASSERT_TRUE(holder.waitForStarted());
    const TReadinessItem held = item(UpdateReadiness::check(input), "Port free");
    EXPECT_EQ(held.outcome, TOutcome::Failed);
    EXPECT_TRUE(held.detail.contains(QStringLiteral("sleep (process %1)").arg(holder.processId()))) << held.detail.toStdString();
    // Ended and waited for here, so that no child still holds the terminal when the fixture closes
    // its side.
    holder.kill();
    holder.waitForFinished();
    ::close(own);
}

} // namespace
