/*
 * Checks the string, folder and file-size helpers, the latter two on a real file system. Each test
 * that touches files first creates a ScopedDataHome, because getAppDataPath builds its result
 * below XDG_DATA_HOME; that keeps the tests apart and starts each with an empty folder. The
 * permission test also runs the logger and the options, since the files they create in that folder
 * must be private too.
 */
#include "Utils.h"
#include "Logger.h"
#include "Options.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(Utils, DropFirstChar) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"", ""}, Case{"A", ""}, Case{"AB", "B"}, Case{"S12345", "12345"}})
        EXPECT_EQ(dropFirstChar(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Utils, AppDataPathCreatesBothLevelsAndIsStable) {
    ScopedDataHome home;
    // The backslash separates two folder levels, and the result ends in a slash, so callers can
    // append a file name directly.
    const QString path = getAppDataPath(QStringLiteral("Harlune\\Padmist"));
    EXPECT_EQ(path, home.path() + QStringLiteral("/Harlune/Padmist/"));
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(getAppDataPath(QStringLiteral("Harlune\\Padmist")), path);
}

// The data folder holds the log, the options and crash reports: it and the program's files in it are
// the user's alone, also when an earlier version left the folder open to others.
TEST(Utils, DataFolderAndTheProgramsFilesArePrivate) {
    // Keeps only the owner, group and other bits. QFileInfo also reports what the current user may
    // do, and those extra flags would make the comparisons with folderMode fail.
    const auto mode = [](const QString& path) {
        return QFileInfo(path).permissions() &
               (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
                QFileDevice::ExeOther);
    };
    const QFileDevice::Permissions folderMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    {
        // The inner scope ends this data home before the next one starts, so the second half sees
        // folders that getAppDataPath created itself.
        ScopedDataHome home;
        const QString old = home.path() + QStringLiteral("/Harlune/Padmist");
        ASSERT_TRUE(QDir().mkpath(old));
        // Mode 0755, which the call below must reduce to 0700.
        ASSERT_TRUE(QFile::setPermissions(old, folderMode | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                   QFileDevice::ReadOther | QFileDevice::ExeOther));
        EXPECT_EQ(getAppDataPath(QStringLiteral("Harlune\\Padmist")), old + u'/');
        EXPECT_EQ(mode(old), folderMode) << "tightened";
    }
    ScopedDataHome home;
    const QString folder = getAppDataPath(QStringLiteral("Harlune\\Padmist"));
    EXPECT_EQ(mode(home.path() + QStringLiteral("/Harlune")), folderMode);
    EXPECT_EQ(mode(folder), folderMode);

    // Opening, writing and saving make both files exist before their modes are read.
    TLogger::open(QStringLiteral("Harlune\\Padmist"));
    TLogger::info(QStringLiteral("line"));
    TLogger::close();
    TOptions().save();
    for (const char* name : {"diagnostic.log", "options.ini"}) {
        ASSERT_TRUE(QFileInfo::exists(folder + QLatin1String(name))) << name;
        EXPECT_EQ(mode(folder + QLatin1String(name)), privateFilePermissions) << name;
    }
}

TEST(Utils, AppDataPathFallsBackToExecutableFolder) {
    ScopedDataHome home;
    // A plain file where the folder should go makes creating the folder fail.
    QFile blocker(home.path() + QStringLiteral("/Harlune"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(getAppDataPath(QStringLiteral("Harlune\\Padmist")), getExecutableFolder());
    EXPECT_TRUE(getExecutableFolder().endsWith(QLatin1Char('/')));
}

TEST(Utils, FileSize) {
    ScopedDataHome home;
    // -1 tells a missing file from an empty one, which gives 0.
    EXPECT_EQ(getFileSize(home.path() + QStringLiteral("/missing")), -1);
    QFile f(home.path() + QStringLiteral("/empty"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(getFileSize(f.fileName()), 0);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("12345");
    f.close();
    EXPECT_EQ(getFileSize(f.fileName()), 5);
}
