/*
 * Checks that files in the data folder are opened, read and replaced without following links or
 * using what others control. Tests plant a link, a loose mode or a foreign owner with plain system
 * calls, then go through TDataFolder or TAtomicFile and look at both the error text and the disk.
 * A folder is judged when the object is made, and later calls on a refused one fail with that
 * reason. Writes go to a temporary file that takes the target's name on commit.
 */
#include "DataFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// ASSERT leaves just this helper, not the calling test, so a failed open is reported while the
// caller goes on.
void writeRaw(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Looks at the link itself, so it also holds for a link whose target is missing.
bool isLink(const QString& path) {
    return QFileInfo(path).isSymLink();
}

// One way of touching a name in the folder; true when it reported success.
struct Access {
    // Becomes the last part of the test name.
    const char* name;
    // Takes the folder, the name in it and the error text to fill.
    std::function<bool(const TDataFolder&, const QString&, QString&)> run;
};

// All ways to reach a name share one signature, so the link tests below run once for each. Where a
// call reports a missing file as success with exists false, the entry also asks for exists; true
// therefore means that the access got through.
const Access accesses[] = {
    {"OpenReadWrite",
     [](const TDataFolder& f, const QString& n, QString& e) {
         QFile file;
         if (!f.openFile(n, QIODevice::ReadWrite, file, e))
             return false;
         // Had the open followed the link, this would change the file outside, and the test would
         // see it there.
         file.write("planted?");
         return true;
     }},
    {"OpenTruncate",
     [](const TDataFolder& f, const QString& n, QString& e) {
         QFile file;
         return f.openFile(n, QIODevice::WriteOnly | QIODevice::Truncate, file, e);
     }},
    {"OpenReadOnly",
     [](const TDataFolder& f, const QString& n, QString& e) {
         QFile file;
         return f.openFile(n, QIODevice::ReadOnly, file, e);
     }},
    {"ReadFile",
     [](const TDataFolder& f, const QString& n, QString& e) {
         QByteArray content;
         bool exists = false;
         return f.readFile(n, content, exists, e) && exists;
     }},
    {"CheckRegular",
     [](const TDataFolder& f, const QString& n, QString& e) {
         bool exists = false;
         return f.checkRegular(n, exists, e) && exists;
     }},
    {"WriteFile",
     [](const TDataFolder& f, const QString& n, QString& e) {
         return f.writeFile(n, "new", e);
     }},
};

class DataFileLinks : public ::testing::TestWithParam<Access> {};

// A link planted at a name in the data folder must not be followed: the file it names (another owner's,
// outside the folder) keeps its content, and the link stays as it was.
TEST_P(DataFileLinks, LinkToAnotherFileIsRefusedAndLeftAlone) {
    QTemporaryDir home;
    QTemporaryDir outside;
    const QString victim = outside.path() + QStringLiteral("/secret");
    writeRaw(victim, "root's secret");
    // The folder does not exist yet and is created here. The trailing slash is deliberate input;
    // the next test leaves it out.
    TDataFolder folder(home.path() + QStringLiteral("/data/"));
    ASSERT_TRUE(folder.isOpen()) << folder.errorString().toStdString();
    const QString link = folder.filePath(QStringLiteral("diagnostic.log"));
    ASSERT_TRUE(QFile::link(victim, link));

    QString error;
    EXPECT_FALSE(GetParam().run(folder, QStringLiteral("diagnostic.log"), error));
    EXPECT_TRUE(error.contains(link)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("symbolic link"))) << error.toStdString();
    EXPECT_EQ(readAll(victim), "root's secret");
    EXPECT_TRUE(isLink(link));
    // Hidden is included so that a temporary file with a leading dot would show up too.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("diagnostic.log")})
        << "no temporary file is left behind";
}

TEST_P(DataFileLinks, DanglingLinkIsRefusedAndItsTargetNotCreated) {
    QTemporaryDir home;
    QTemporaryDir outside;
    // Not created: an open that may create files would, if it followed the link, make this file
    // outside the folder.
    const QString target = outside.path() + QStringLiteral("/history.sqlite");
    TDataFolder folder(home.path() + QStringLiteral("/data"));
    ASSERT_TRUE(folder.isOpen()) << folder.errorString().toStdString();
    const QString link = folder.filePath(QStringLiteral("history.sqlite"));
    ASSERT_TRUE(QFile::link(target, link));

    QString error;
    EXPECT_FALSE(GetParam().run(folder, QStringLiteral("history.sqlite"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("symbolic link"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(isLink(link));
}

INSTANTIATE_TEST_SUITE_P(Accesses, DataFileLinks, ::testing::ValuesIn(accesses),
                         [](const ::testing::TestParamInfo<Access>& info) {
                             return std::string(info.param.name);
                         });

TEST(DataFile, MissingFolderIsCreatedPrivateAndFilesAre0600) {
    QTemporaryDir home;
    const QString path = home.path() + QStringLiteral("/Padmist");
    TDataFolder folder(path);
    ASSERT_TRUE(folder.isOpen()) << folder.errorString().toStdString();
    // The path is kept with one slash at its end, whether or not it was given with one.
    EXPECT_EQ(folder.path(), path + QLatin1Char('/'));
    QString error;
    ASSERT_TRUE(folder.writeFile(QStringLiteral("options.ini"), "[General]\n", error)) << error.toStdString();
    EXPECT_EQ(readAll(path + QStringLiteral("/options.ini")), "[General]\n");
#ifdef Q_OS_UNIX
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type and keeps the permission, set-id and sticky bits, so none of
    // those may be set beyond 0700.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(path + QStringLiteral("/options.ini")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
#endif
}

#ifdef Q_OS_UNIX
struct FolderCase {
    const char* name;
    mode_t mode;
    bool link;
    const char* expected; // text the refusal holds; empty: accepted
};

// The write bits for group and others decide: 0755 & 0022 is 0 and is accepted, 0770 & 0022 is
// 0020 and is refused. Being readable by others is no reason to refuse.
const FolderCase folderCases[] = {
    {"Private", 0700, false, ""},
    {"ReadableByOthers", 0755, false, ""},
    {"WritableByAll", 0777, false, "writable by group or others (mode 0777); fix: chmod go-w"},
    {"WritableByGroup", 0770, false, "writable by group or others (mode 0770)"},
    {"LinkToAFolder", 0700, true, "is a symbolic link or not a folder; fix: remove it"},
};

class DataFolderChecks : public ::testing::TestWithParam<FolderCase> {};

TEST_P(DataFolderChecks, FolderThatOthersCanChangeIsRefusedWithTheFix) {
    QTemporaryDir home;
    const QString real = home.path() + QStringLiteral("/real");
    ASSERT_TRUE(QDir().mkdir(real));
    // Set in a step of its own because the mode given by mkdir is reduced by the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), GetParam().mode), 0);
    QString path = real;
    if (GetParam().link) {
        path = home.path() + QStringLiteral("/Padmist");
        ASSERT_TRUE(QFile::link(real, path));
    }
    // With a slash at the end the system resolves a link to its target, so the check has to look
    // at the name without it to notice the link.
    TDataFolder folder(path + QLatin1Char('/'));
    QString error;
    // No check of isOpen first: a write to a refused folder must fail by itself and pass on the
    // reason.
    const bool wrote = folder.writeFile(QStringLiteral("options.ini"), "x", error);
    // An empty text marks the accepted cases.
    if (*GetParam().expected == 0) {
        EXPECT_TRUE(folder.isOpen()) << folder.errorString().toStdString();
        EXPECT_TRUE(wrote) << error.toStdString();
        return;
    }
    EXPECT_FALSE(folder.isOpen());
    EXPECT_FALSE(wrote);
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromLatin1(GetParam().expected))) << error.toStdString();
    // Looks in the real folder, where a write through the link would have ended up.
    EXPECT_FALSE(QFileInfo::exists(real + QStringLiteral("/options.ini")));
}

INSTANTIATE_TEST_SUITE_P(Modes, DataFolderChecks, ::testing::ValuesIn(folderCases),
                         [](const ::testing::TestParamInfo<FolderCase>& info) {
                             return std::string(info.param.name);
                         });

// Root running with another user's HOME: that user's data folder, and a file of another owner in a
// folder of ours, are not used.
TEST(DataFile, AnotherOwnersFolderAndFileAreRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    constexpr uid_t otherUid = 65534; // nobody; only the number matters to the check
    QTemporaryDir home;
    const QString path = home.path() + QStringLiteral("/Padmist");
    ASSERT_TRUE(QDir().mkdir(path));
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), otherUid, otherUid), 0);
    TDataFolder theirs(path);
    EXPECT_FALSE(theirs.isOpen());
    EXPECT_TRUE(theirs.errorString().contains(path + QStringLiteral(" is owned by another user (uid 65534)")))
        << theirs.errorString().toStdString();
    EXPECT_TRUE(theirs.errorString().contains(QStringLiteral("fix: chown")))
        << theirs.errorString().toStdString();

    // The temporary folder belongs to the running user, so the folder passes and the file's owner
    // is the one thing left to object to.
    TDataFolder ours(home.path());
    ASSERT_TRUE(ours.isOpen());
    writeRaw(ours.filePath(QStringLiteral("bugreport.txt")), "their secret");
    // Ownership is changed after writing, so the content is there to be leaked if the check
    // failed.
    ASSERT_EQ(::chown(QFile::encodeName(ours.filePath(QStringLiteral("bugreport.txt"))).constData(), otherUid,
                      otherUid),
              0);
    bool exists = false;
    QString error;
    EXPECT_FALSE(ours.checkRegular(QStringLiteral("bugreport.txt"), exists, error));
    EXPECT_TRUE(error.contains(QStringLiteral("belongs to another user"))) << error.toStdString();
    QByteArray content;
    EXPECT_FALSE(ours.readFile(QStringLiteral("bugreport.txt"), content, exists, error));
    // A refused read must not hand out part of the content.
    EXPECT_TRUE(content.isEmpty());
}
#endif

// A user-chosen path (an export, --output) may be anywhere, but its final name is still not written through.
TEST(DataFile, ChosenPathRefusesALinkAtItsNameAndReplacesAFile) {
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QString victim = outside.path() + QStringLiteral("/passwd");
    writeRaw(victim, "root:x:0:0");
    const QString link = dir.path() + QStringLiteral("/metrics.prom");
    ASSERT_TRUE(QFile::link(victim, link));

    TAtomicFile linked(link);
    // Opening and writing succeed because they touch the temporary file. The link is noticed on
    // commit, when the name is about to be replaced.
    ASSERT_TRUE(linked.open()) << linked.errorString().toStdString();
    ASSERT_TRUE(linked.write("padmist_up 1\n"));
    EXPECT_FALSE(linked.commit());
    EXPECT_TRUE(linked.errorString().contains(QStringLiteral("symbolic link")))
        << linked.errorString().toStdString();
    EXPECT_EQ(readAll(victim), "root:x:0:0");
    EXPECT_TRUE(isLink(link));

    const QString plain = dir.path() + QStringLiteral("/export.csv");
    writeRaw(plain, "old");
    TAtomicFile file(plain);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("new"));
    EXPECT_EQ(readAll(plain), "old") << "the old content stays until commit";
    ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    EXPECT_EQ(readAll(plain), "new");
    // A temporary file left by the failed or the finished commit would make this 3.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2)
        << "link and file only";
}

TEST(DataFile, CancelledWriteLeavesTheOldContentAndNoTemporaryFile) {
    QTemporaryDir home;
    TDataFolder folder(home.path());
    ASSERT_TRUE(folder.isOpen());
    QString error;
    ASSERT_TRUE(folder.writeFile(QStringLiteral("options.ini"), "old", error));
    {
        // The block ends the object's life without a commit, and its destructor has to remove the
        // temporary file.
        TAtomicFile file(folder, QStringLiteral("options.ini"));
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("half"));
    } // never committed
    EXPECT_EQ(readAll(folder.filePath(QStringLiteral("options.ini"))), "old");
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("options.ini")});
}

} // namespace
