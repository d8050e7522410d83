/*
 * Checks how version strings are read out of executables. One probe program built with known
 * strings gives the expected values, and a second one built without them must give empty fields.
 * The reader works from the path in ExecutableFile, which it keeps even when nothing is found.
 * Other tests feed it the running program, cut-off files and randomly damaged copies of the probe.
 */
#include "ExeVersionInfo.h"
#include "TestFolder.h"
#include "Utils.h"

#include <QFile>
#include <gtest/gtest.h>

#include <random>

namespace {

const QString probe = QStringLiteral(VERSION_PROBE);

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns the path even if the file could not be written.
QString writeFile(const QString& folder, const QString& name, const QByteArray& data) {
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
    return path;
}

// A failed read still has to name the file it was asked about; the other fields must be empty.
void expectEmpty(const TFileVersionInfo& info, const QString& path) {
    EXPECT_EQ(info.ExecutableFile, path);
    for (const QString* field :
         {&info.CompanyName, &info.FileDescription, &info.FileVersion, &info.InternalName,
          &info.LegalCopyright, &info.LegalTradeMarks, &info.OriginalFilename, &info.ProductName,
          &info.ProductVersion, &info.Comments, &info.CountryCode})
        EXPECT_TRUE(field->isEmpty()) << path.toStdString() << ": " << field->toStdString();
}

} // namespace

TEST(ExeVersionInfo, ReadsEveryStringOfAnotherExecutable) {
    const TFileVersionInfo info = TFileVersionInfo::fromFile(probe);
    EXPECT_EQ(info.ExecutableFile, probe);
    EXPECT_EQ(info.CountryCode, QStringLiteral("040704B0"));
    // The quote and the backslash must come out as plain characters, without escapes.
    EXPECT_EQ(info.CompanyName, QStringLiteral("Quote \" and back\\slash"));
    EXPECT_EQ(info.FileDescription, QStringLiteral("Prüfprogramm"));
    EXPECT_EQ(info.FileVersion, QStringLiteral("9.8.7.65535"));
    EXPECT_EQ(info.InternalName, QStringLiteral("probe"));
    EXPECT_EQ(info.LegalCopyright, QStringLiteral("(C) 2026"));
    EXPECT_EQ(info.LegalTradeMarks, QStringLiteral("TM"));
    EXPECT_EQ(info.OriginalFilename, QStringLiteral("probe.bin"));
    EXPECT_EQ(info.ProductName, QStringLiteral("Probe"));
    EXPECT_EQ(info.ProductVersion, QStringLiteral("9.8"));
    // The probe has no such string, and an absent one reads as empty.
    EXPECT_EQ(info.Comments, QString());
}

TEST(ExeVersionInfo, RunningExecutableCarriesTheProjectVersion) {
    // Without a path the object describes the running program.
    const TFileVersionInfo info;
    EXPECT_EQ(info.ExecutableFile, getExecutablePath());
    EXPECT_EQ(info.CountryCode, QStringLiteral("040904E4"));
    EXPECT_EQ(info.FileVersion, QStringLiteral(PROJECT_FILE_VERSION));
    EXPECT_EQ(info.FileVersion.split(QLatin1Char('.')).size(), 4);
    EXPECT_EQ(info.CompanyName, QStringLiteral("Harlune"));
    EXPECT_EQ(getAppVersion(), QStringLiteral(PROJECT_FILE_VERSION));
}

TEST(ExeVersionInfo, FilesWithoutVersionInformationGiveEmptyFields) {
    ScopedDataHome tmp;
    const QByteArray elf = readAll(probe);
    // Guards the cases below: with an empty or tiny probe the cut-off copies would not be partial
    // executables.
    ASSERT_GT(elf.size(), 1000);
    const QString paths[] = {
        QStringLiteral(VERSION_PROBE_PLAIN),
        tmp.path() + QStringLiteral("/missing"),
        writeFile(tmp.path(), QStringLiteral("empty"), QByteArray()),
        writeFile(tmp.path(), QStringLiteral("text"), "just some text, no executable\n"),
        writeFile(tmp.path(), QStringLiteral("header-only"), elf.left(64)),
        writeFile(tmp.path(), QStringLiteral("first-half"), elf.left(elf.size() / 2)),
        tmp.path(), // a folder
    };
    for (const QString& path : paths)
        expectEmpty(TFileVersionInfo::fromFile(path), path);
}

TEST(ExeVersionInfo, RereadingAnotherFileClearsTheOldFields) {
    TFileVersionInfo info = TFileVersionInfo::fromFile(probe);
    ASSERT_FALSE(info.FileVersion.isEmpty());
    info.ExecutableFile = QStringLiteral(VERSION_PROBE_PLAIN);
    // The public path is changed by hand, so the reader must first clear what the probe left in
    // the fields.
    info.FindFileVersionInfo();
    expectEmpty(info, QStringLiteral(VERSION_PROBE_PLAIN));
}

TEST(ExeVersionInfo, DamagedFilesAreReadSafely) {
    // Random damage to the headers and tables must never make the reader run off its buffers (the
    // sanitizer build checks that); whatever it reads is either nothing or a well-formed code.
    ScopedDataHome tmp;
    const QByteArray elf = readAll(probe);
    ASSERT_FALSE(elf.isEmpty());
    // The fixed seed gives the same damage in every run, so the round number in a failure message
    // is enough to repeat it.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = elf;
        // Eight bytes are hit per round, from either the first 64 or the last 4096 bytes. The same
        // spot can be drawn twice, so fewer may differ.
        for (int i = 0; i < 8; ++i) {
            // Mostly the file header and the section headers at the end, where offsets live.
            const qsizetype at = (random() & 1)
                                     ? static_cast<qsizetype>(random() % 64)
                                     : damaged.size() - 1 - static_cast<qsizetype>(random() % 4096);
            damaged[at] = static_cast<char>(random() & 0xFF);
        }
        // The same file is overwritten in each round, always from a new copy of the probe, so
        // damage does not add up.
        const QString path = writeFile(tmp.path(), QStringLiteral("damaged"), damaged);
        const TFileVersionInfo info = TFileVersionInfo::fromFile(path);
        EXPECT_EQ(info.ExecutableFile, path);
        EXPECT_TRUE(info.CountryCode.isEmpty() || info.CountryCode.size() == 8) << round;
    }
}
