#include "Utils.h"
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
    const QString path = getAppDataPath(QStringLiteral("Harlune\\Padmist"));
    EXPECT_EQ(path, home.path() + QStringLiteral("/Harlune/Padmist/"));
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(getAppDataPath(QStringLiteral("Harlune\\Padmist")), path);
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
