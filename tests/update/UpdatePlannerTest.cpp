// Which update a microphone gets: the one decision the window and the command line share, from the
// file's source and the microphone's state to the file flashed, the refusal or the question.
#include "UpdatePlanner.h"

#include "TestFolder.h"
#include "UpdateCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The file closes when `f` goes out of scope, so the data is on disk once this returns. A failed
// ASSERT_TRUE leaves only this helper: the calling test runs on and is marked as failed.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A microphone that has told all a plan asks of it: version, serial number and the settings to
// keep. The version is parsed from the text that is also stored as it stands, so "1.20" gives both
// forms of the same number.
TPlannedMicrophone answering(const char* version) {
    TPlannedMicrophone mic;
    mic.port = 5;
    mic.answered = true;
    mic.version = THLVersionNumber(QString::fromLatin1(version));
    mic.versionText = QString::fromLatin1(version);
    mic.serialNumber = QStringLiteral("HL1");
    mic.settings = TKeptSettings{QStringLiteral("HL1"), QStringLiteral("Room 4"), 1, 0, 2};
    return mic;
}

// Only the port and the call for help are set. There is no version to compare and there are no
// settings to carry along, so the rows using this one expect no kept settings even where the plan
// goes ahead.
TPlannedMicrophone callingForHelp() {
    TPlannedMicrophone mic;
    mic.port = 6;
    mic.callsForHelp = true;
    return mic;
}

// Runs one table of requests through plan() and compares the refusal, the file and the kept
// settings, then checks the wording of one question.
TEST(UpdatePlanner, DecidesTheFileTheRefusalOrTheQuestion) {
    // Declared before dataFolder() is asked for, because the expected paths in the table are built
    // from that folder.
    ScopedDataHome home;
    QTemporaryDir program;
    QTemporaryDir elsewhere;
    const QString programFolder = program.path() + QLatin1Char('/');
    writeFile(programFolder + QStringLiteral("5081T.BIN.uld"), "usec base");
    writeFile(elsewhere.filePath(QStringLiteral("5081_T_AB_1_30.bin.uld")), "usec newer");
    writeFile(elsewhere.filePath(QStringLiteral("5081_T_AB_1_10.bin.uld")), "usec older");
    // The name claims 2.0, which is newer than the installed 1.20, and its row also says yes. That
    // leaves the contents, which do not begin with "usec" like the others, as the reason for the
    // refusal.
    writeFile(elsewhere.filePath(QStringLiteral("5081_T_AB_2_0.bin.uld")), "MZ not firmware");
    // The link's target is never created. A symbolic link can be made without one, so the link
    // itself exists while the file behind it cannot be opened.
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("gone")),
                            elsewhere.filePath(QStringLiteral("5081_T_AB_3_0.bin.uld"))));
    using S = UpdatePlanner::TSource;
    using R = UpdatePlanner::TRefusal;
    const QString data = TUpdateCheck::dataFolder();
    // The version rows work as pairs: 1.10 over 1.20 is a question without a yes and a plan with
    // one, and 1.30 over 1.30 shows that an equal version counts as not newer. `given` is empty
    // where the source is not GivenFile. The rows share one data folder that is not cleared
    // between them, so a new row can meet the copies left by earlier ones.
    const struct {
        const char* name;
        S source;
        const char* given; // in `elsewhere`
        bool yes;
        TPlannedMicrophone mic;
        R refusal;
        QString file; // flashed, in the data folder
        bool keeps;   // the settings go with the plan
    } cases[] = {
        {"a newer file", S::GivenFile, "5081_T_AB_1_30.bin.uld", false, answering("1.20"), R::None,
         data + QStringLiteral("5081_T_AB_1_30.bin.uld"), true},
        {"an older file is a question", S::GivenFile, "5081_T_AB_1_10.bin.uld", false, answering("1.20"),
         R::NotNewer, QString(), false},
        {"an older file after a yes", S::GivenFile, "5081_T_AB_1_10.bin.uld", true, answering("1.20"),
         R::None, data + QStringLiteral("5081_T_AB_1_10.bin.uld"), true},
        {"the same version is a question", S::GivenFile, "5081_T_AB_1_30.bin.uld", false, answering("1.30"),
         R::NotNewer, QString(), false},
        {"not firmware", S::GivenFile, "5081_T_AB_2_0.bin.uld", true, answering("1.20"), R::NotFirmware,
         QString(), false},
        {"a dangling link", S::GivenFile, "5081_T_AB_3_0.bin.uld", true, answering("1.20"), R::NotFirmware,
         QString(), false},
        {"a given file goes to a microphone that calls for help as given", S::GivenFile,
         "5081_T_AB_1_10.bin.uld", false, callingForHelp(), R::None,
         data + QStringLiteral("5081_T_AB_1_10.bin.uld"), false},
        {"the base file for one that calls for help", S::BaseFile, "", false, callingForHelp(), R::None,
         data + QStringLiteral("5081T.BIN.uld"), false},
        {"no local file", S::NewestLocal, "", false, answering("1.20"), R::NoFile, QString(), false},
        {"a microphone that has not answered", S::GivenFile, "5081_T_AB_1_30.bin.uld", false,
         TPlannedMicrophone{}, R::NotAnswered, QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdatePlanner::TRequest request;
        request.source = c.source;
        request.givenFile = elsewhere.filePath(QString::fromLatin1(c.given));
        request.programFolder = programFolder;
        request.allowNotNewer = c.yes;
        const UpdatePlanner::TPlan plan = UpdatePlanner::plan(request, c.mic);
        // Compared as numbers so that a mismatch prints readably; the plan's message then tells
        // which refusal came instead.
        EXPECT_EQ(int(plan.refusal), int(c.refusal)) << plan.message.toStdString();
        EXPECT_EQ(plan.file, c.file);
        EXPECT_EQ(plan.kept.has_value(), c.keeps);
        // A refused plan is held only to its reason, its empty file and its missing settings. The
        // parts below matter once there is something to flash: the readiness check has to look at
        // the copy, not at the file first given.
        if (plan.ok()) {
            EXPECT_TRUE(QFile::exists(plan.file)) << "copied into the data folder";
            EXPECT_EQ(plan.readiness.firmwareFile, plan.file);
            EXPECT_EQ(plan.readiness.callsForHelp, c.mic.callsForHelp);
            // One that calls for help has told no serial number, so the attempt must carry an
            // empty one.
            EXPECT_EQ(plan.attempt.serialNumber, c.mic.callsForHelp ? QString() : c.mic.serialNumber);
        }
    }
    // The question names both versions.
    UpdatePlanner::TRequest older;
    // `allowNotNewer` is not set here, so the older file leads to the question and not to a plan.
    // The 1.10 in the text comes from the `1_10` in the file's name.
    older.source = S::GivenFile;
    older.givenFile = elsewhere.filePath(QStringLiteral("5081_T_AB_1_10.bin.uld"));
    EXPECT_EQ(UpdatePlanner::plan(older, answering("1.20")).message,
              QStringLiteral("The microphone has firmware 1.20, newer than 1.10 of the update file."));
}

// Each row is measured against the local version 1.30. 1.20 is older, so an update is available;
// 2.0 is newer because the major number decides before the minor one, although 0 is less than 30.
// A call for help is enough alone, with no answer, version or local file. The path is only handed
// over as text; no such file is made.
TEST(UpdatePlanner, UpdateAvailableIsOneRule) {
    const THLVersionNumber local(1, 30);
    const QString file = QStringLiteral("/data/5081_T_AB_1_30.bin.uld");
    const struct {
        const char* name;
        bool callsForHelp;
        bool answered;
        THLVersionNumber installed;
        QString localFile;
        bool available;
    } cases[] = {
        {"older firmware", false, true, THLVersionNumber(1, 20), file, true},
        {"the same", false, true, THLVersionNumber(1, 30), file, false},
        {"newer firmware", false, true, THLVersionNumber(2, 0), file, false},
        {"no local file", false, true, THLVersionNumber(1, 20), QString(), false},
        {"not answered yet", false, false, THLVersionNumber(), file, false},
        {"calls for help", true, false, THLVersionNumber(), QString(), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdatePlanner::updateAvailable(c.callsForHelp, c.answered, c.installed, c.localFile, local),
                  c.available)
            << c.name;
}

} // namespace
