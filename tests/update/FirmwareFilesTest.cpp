/*
 * Checks how firmware files are recognised, first from text alone and then from files on disk. The
 * text tests cover which names count as firmware, how a version is read from a name and how the
 * highest version is picked out of a list. The file tests write small files into a temporary data
 * folder and ask whether they are valid, flashable or marked as samples. Those answers combine the
 * name with the first bytes of the content, so most cases spoil one of the two and leave the other
 * good.
 */
#include "FirmwareFiles.h"
#include "QtPrinters.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// One row of the name table: name becomes part of the test's name, text is the UTF-8 candidate and
// firmware the expected answer.
struct NameCase {
    const char* name;
    const char* text;
    bool firmware;
};

class FirmwareName : public ::testing::TestWithParam<NameCase> {};

// Decoding as UTF-8 matters for the row with \xc3\xa9: the two bytes become one character, which
// fits the single optional place between the underscores.
TEST_P(FirmwareName, Decides) {
    const NameCase& c = GetParam();
    EXPECT_EQ(isFirmwareFileName(QString::fromUtf8(c.text)), c.firmware);
}

// A text counts when it holds exactly one firmware name, at any position: a path or prefix before
// the name is accepted, but two names in one text are refused. The letter part takes letters of
// either case and hyphens, at least two, and no underscore, so AB_CD fails. GoogleTest needs the
// row names to be unique and free of spaces and hyphens.
INSTANTIATE_TEST_SUITE_P(
    Rows, FirmwareName,
    ::testing::Values(
        NameCase{"Typical", "5081_T_AB_1_23.bin.uld", true},
        NameCase{"UpperCaseExtension", "5081_T_AB_1_23.BIN.ULD", true},
        NameCase{"LowerCaseLetters", "5081_t_ab-cd_1_23.bin.uld", true},
        NameCase{"NoOptionalCharacter", "5081__AB_1_23.bin.uld", true},
        NameCase{"NonAsciiOptionalCharacter", "5081_\xc3\xa9_AB_1_23.bin.uld", true},
        NameCase{"HyphensCountAsLetters", "5081_T_--_1_23.bin.uld", true},
        // The lazy repetition still extends over further "_letters" runs when needed.
        NameCase{"LazyRunStillTakesALongRun", "5081_T_ABCDEFGHIJ-KL_1_2.bin.uld", true},
        NameCase{"LetterRunsNeverSpanAnUnderscore", "5081_T_AB_CD_1_2.bin.uld", false},
        NameCase{"OptionalCharacterMayBeAnUnderscore", "5081___AB_1_2.bin.uld", true},
        NameCase{"OneLetterOnly", "5081_T_A_1_23.bin.uld", false},
        NameCase{"OneNumberOnly", "5081_T_AB_1.bin.uld", false},
        NameCase{"BaseUpdateFile", "5081T.BIN.uld", false},
        NameCase{"TwoOptionalCharacters", "5081_TX_AB_1_23.bin.uld", false},
        NameCase{"OtherProduct", "5082_T_AB_1_23.bin.uld", false},
        NameCase{"WrongExtension", "5081_T_AB_1_23.bin", false},
        NameCase{"InsideAPath", "/home/user/.local/share/Harlune/Padmist/5081_T_AB_1_23.bin.uld", true},
        NameCase{"PrefixBeforeName", "copy of 5081_T_AB_1_23.bin.uld", true},
        NameCase{"FolderAlsoHoldsAName", "/tmp/5081_T_AB_1_22.bin.uld/5081_T_AB_1_23.bin.uld", false},
        NameCase{"SameNameTwice", "5081_T_AB_1_23.bin.uld5081_T_AB_1_23.bin.uld", false},
        NameCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FirmwareFiles, FixedNames) {
    // The strict pattern demands the .bin.uld ending, while the general one below accepts a dot or
    // underscore followed by letters and dots. Both capture the version as two numbers joined by
    // an underscore.
    EXPECT_EQ(strictFirmwareNamePattern, QStringLiteral("5081_.?_[A-Z\\-]{2,}?_([0-9]+_[0-9]+)\\.bin\\.uld"));
    EXPECT_EQ(firmwareNamePattern,
              QStringLiteral("5081_.?_[A-Z\\-]{2,}?_([0-9]+_[0-9]+)(\\.|_)[a-zA-Z\\.]+"));
    EXPECT_EQ(firmwareFileMask, QStringLiteral("5081_*.bin.uld"));
    EXPECT_EQ(baseUpdateFileName, QStringLiteral("5081T.BIN.uld"));
    EXPECT_FALSE(isFirmwareFileName(baseUpdateFileName));
    // Starting from 7.7, which the name does not contain, shows that a name without a match leaves
    // the argument alone.
    THLVersionNumber v(7, 7);
    versionFromFileName(baseUpdateFileName, v);
    EXPECT_TRUE(v.equalTo(THLVersionNumber(7, 7))) << "no version is read from the base update file";
}

TEST(FirmwareFiles, VersionFromFileName) {
    struct Case {
        const char* text;
        THLVersionNumber expected;
    };
    // The text need not be a strict firmware name: 5081_T_AB_3_4_beta.txt still gives 3.4. With
    // two names the first one counts. A number too large for an int becomes 0 without spoiling the
    // other part, so 99999999999_5 gives 0.5.
    const Case cases[] = {
        {"5081_T_AB_1_23.bin.uld", {1, 23, 0, 0}},
        {"5081_T_AB_1_23.BIN.ULD", {1, 23, 0, 0}},
        {"/x/5081_T_AB_2_0.bin.uld", {2, 0, 0, 0}},
        {"5081_T_AB_3_4_beta.txt", {3, 4, 0, 0}},
        {"5081_T_AB_1_2.bin.uld 5081_T_AB_9_9.bin.uld", {1, 2, 0, 0}},
        {"5081_T_AB_99999999999_5.bin.uld", {0, 5, 0, 0}},
    };
    for (const Case& c : cases) {
        // All four parts start at 8, so the expected zeros prove that the last two parts are
        // overwritten as well.
        THLVersionNumber v(8, 8, 8, 8);
        versionFromFileName(QString::fromLatin1(c.text), v);
        EXPECT_TRUE(v.equalTo(c.expected)) << c.text << " gave " << v.toString().toStdString();
    }
    const THLVersionNumber fromName = [] {
        THLVersionNumber v;
        versionFromFileName(QStringLiteral("5081_T_AB_1_23.bin.uld"), v);
        return v;
    }();
    EXPECT_EQ(fromName.toString(), QStringLiteral("1.23.0.0"));
    EXPECT_EQ(fromName.toShortString(), QStringLiteral("1.23"));

    THLVersionNumber untouched(4, 5, 6, 7);
    versionFromFileName(QStringLiteral("readme.txt"), untouched);
    EXPECT_TRUE(untouched.equalTo(THLVersionNumber(4, 5, 6, 7)));
}

TEST(FirmwareFiles, HighestVersionInAList) {
    struct Case {
        const char* name;
        const char* text;
        THLVersionNumber version;
        const char* fileName;
    };
    // Parts compare as numbers, so 1.10 beats 1.9. A name ends at the first character that is
    // neither letter nor dot: in the HTML row at the quote or the angle bracket, and in
    // _rc.Bin.x-1 before the hyphen. Only a strictly higher version replaces the current one, so
    // the first of two equals stays, and 0.0 never beats the starting zero.
    const Case cases[] = {
        {"numbersCompareAsNumbers",
         "5081_T_AB_1_9.bin.uld\n5081_T_AB_1_10.bin.uld\n5081_T_AB_1_2.bin.uld\n",
         {1, 10, 0, 0},
         "5081_T_AB_1_10.bin.uld"},
        {"tieKeepsTheFirst",
         "5081_T_AB_2_0.bin.uld\r\n5081_T_CD_2_0.bin.uld\r\n",
         {2, 0, 0, 0},
         "5081_T_AB_2_0.bin.uld"},
        {"htmlList",
         "<a href=\"5081_M_MIC_1_5.bin.uld\">5081_M_MIC_1_5.bin.uld</a><a>5081_M_MIC_1_6.BIN.ULD</a>",
         {1, 6, 0, 0},
         "5081_M_MIC_1_6.BIN.ULD"},
        {"wholeMatchedText", "see 5081_T_AB_3_1_rc.Bin.x-1", {3, 1, 0, 0}, "5081_T_AB_3_1_rc.Bin.x"},
        {"versionZeroNeverChosen", "5081_T_AB_0_0.bin.uld", {0, 0, 0, 0}, ""},
        {"nothingFound", "no firmware here\n5081T.BIN.uld\n", {0, 0, 0, 0}, ""},
        {"empty", "", {0, 0, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        THLVersionNumber version;
        QString fileName;
        findHighestVersion(QString::fromLatin1(c.text), version, fileName);
        EXPECT_TRUE(version.equalTo(c.version)) << c.name << " gave " << version.toString().toStdString();
        EXPECT_EQ(fileName, QString::fromLatin1(c.fileName)) << c.name;
    }

    // The in-out arguments are only ever raised.
    THLVersionNumber version(5, 0);
    // 4.9 is below the 5.0 passed in, so neither the version nor the file name may change.
    QString fileName = QStringLiteral("kept");
    findHighestVersion(QStringLiteral("5081_T_AB_4_9.bin.uld"), version, fileName);
    EXPECT_TRUE(version.equalTo(THLVersionNumber(5, 0)));
    EXPECT_EQ(fileName, QStringLiteral("kept"));
}

class FirmwareFile : public ::testing::Test {
protected:
    ScopedDataHome home;

    // Creates or overwrites the file and returns its full path. The QFile is closed when it goes
    // out of scope, so the content is on disk before a caller checks it. A name with a folder part
    // needs that folder to exist already.
    QString write(const QString& name, const QByteArray& content) {
        const QString path = home.path() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
};

// The content must start with the four bytes "usec" in lower case; nothing has to follow them.
TEST_F(FirmwareFile, Validity) {
    EXPECT_TRUE(isValidFirmwareFile(write(QStringLiteral("5081_T_AB_1_23.bin.uld"), "usec\x01\x02rest")));
    EXPECT_TRUE(isValidFirmwareFile(write(QStringLiteral("5081_T_AB_1_24.bin.uld"), "usec")));
    EXPECT_FALSE(isValidFirmwareFile(write(QStringLiteral("5081_T_AB_1_25.bin.uld"), "USEC....")));
    EXPECT_FALSE(isValidFirmwareFile(write(QStringLiteral("5081_T_AB_1_26.bin.uld"), "use")));
    EXPECT_FALSE(isValidFirmwareFile(write(QStringLiteral("5081_T_AB_1_27.bin.uld"), "")));
    EXPECT_FALSE(isValidFirmwareFile(write(QStringLiteral("firmware.bin.uld"), "usec")))
        << "a good file under a name that is no firmware name";
    EXPECT_FALSE(isValidFirmwareFile(home.path() + QStringLiteral("/5081_T_AB_1_28.bin.uld"))) << "missing";
    // The folder bears a good firmware name, so the name alone cannot be what refuses it.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("5081_T_AB_1_29.bin.uld")));
    EXPECT_FALSE(isValidFirmwareFile(home.path() + QStringLiteral("/5081_T_AB_1_29.bin.uld"))) << "a folder";
}

// The last check before a file is flashed; the base update file needs no firmware name.
TEST_F(FirmwareFile, FlashableFiles) {
    const QByteArray good("usec\x01\x02rest");
    EXPECT_TRUE(isFlashableFile(write(QStringLiteral("5081_T_AB_1_23.bin.uld"), good)));
    EXPECT_TRUE(isFlashableFile(write(QStringLiteral("5081T.BIN.uld"), good))) << "the base update file";
    EXPECT_FALSE(isFlashableFile(write(QStringLiteral("5081_T_AB_1_24.bin.uld"), "USEC....")));
    EXPECT_FALSE(isFlashableFile(write(QStringLiteral("5081_T_AB_1_25.bin.uld"), "use")));
    EXPECT_FALSE(isFlashableFile(write(QStringLiteral("options.ini"), good))) << "no firmware name";
    EXPECT_FALSE(isFlashableFile(home.path() + QStringLiteral("/5081_T_AB_1_26.bin.uld"))) << "missing";
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("5081_T_AB_1_27.bin.uld")));
    EXPECT_FALSE(isFlashableFile(home.path() + QStringLiteral("/5081_T_AB_1_27.bin.uld"))) << "a folder";
    // Too large: a sparse file one byte over the limit.
    const QString large = write(QStringLiteral("5081_T_AB_1_28.bin.uld"), good);
    // Resizing keeps the leading "usec", so size is all that changes. The limit itself is still
    // accepted; one byte more is not.
    ASSERT_TRUE(QFile::resize(large, maxFirmwareFileBytes));
    EXPECT_TRUE(isFlashableFile(large));
    ASSERT_TRUE(QFile::resize(large, maxFirmwareFileBytes + 1));
    EXPECT_FALSE(isFlashableFile(large));
    // A firmware name in the folder part does not make another file flashable.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("5081_T_AB_1_0.bin.uld.d")));
    // The whole path holds exactly one firmware name, which isFirmwareFileName would accept, so
    // the decision has to rest on notes.txt alone.
    EXPECT_FALSE(isFlashableFile(write(QStringLiteral("5081_T_AB_1_0.bin.uld.d/notes.txt"), good)));
}

// Sample files are told by the marker right after "usec", and only there.
TEST_F(FirmwareFile, SampleFilesAreToldByTheirMarker) {
    const QByteArray marker(sampleFirmwareMarker);
    // Content with a zero byte is built with an explicit length, since a plain literal would end
    // at that byte. In "marker later in the file" this one extra byte moves the marker from offset
    // 4 to 5, which is enough to miss it.
    const struct {
        const char* what;
        QByteArray content;
        bool sample;
    } cases[] = {
        {"marker after usec", "usec" + marker + QByteArray("\0rest", 5), true},
        {"marker and nothing else", "usec" + marker, true},
        {"firmware", QByteArray("usec\x01\x02rest"), false},
        {"marker cut short", "usec" + marker.chopped(1), false},
        {"marker later in the file", QByteArray("usec\0", 5) + marker, false},
        {"marker without usec", marker + QByteArray(16, 'x'), false},
        {"marker after another start", "USEC" + marker, false},
        {"empty", QByteArray(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file, so the name stays constant and only the content
        // decides.
        const QString path = write(QStringLiteral("5081_T_AB_1_23.bin.uld"), c.content);
        EXPECT_EQ(isSampleFirmwareFile(path), c.sample);
    }
    EXPECT_FALSE(isSampleFirmwareFile(home.path() + QStringLiteral("/missing.bin.uld")));
}

#ifdef PADMIST_SAMPLES_DIR
// The generator (tools/samples/make_samples.py) marks every image, so none can pass for firmware, and the
// marked files stay acceptable to the simulator, which only looks at "usec".
TEST_F(FirmwareFile, GeneratedSamplesCarryTheMarker) {
    // PADMIST_SAMPLES_DIR must be defined as a string literal, because it is joined with "/" at
    // compile time.
    const QString samples = QStringLiteral(PADMIST_SAMPLES_DIR "/");
    for (const QString& name : {QStringLiteral("5081T.BIN.uld"), QStringLiteral("5081_T_AB_1_23.bin.uld"),
                                QStringLiteral("5081_T_AB_1_30.bin.uld"), QStringLiteral("5081_T_AB_2_0.bin.uld")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(isSampleFirmwareFile(samples + name));
        EXPECT_TRUE(isFlashableFile(samples + name));
    }
}
#endif

// The file's own name and content are good, but its path holds two firmware names, as in the
// FolderAlsoHoldsAName row, and that is refused.
TEST_F(FirmwareFile, FolderHoldingAFirmwareNameIsNotFirmware) {
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("5081_T_AB_1_0.bin.uld")));
    EXPECT_FALSE(
        isValidFirmwareFile(write(QStringLiteral("5081_T_AB_1_0.bin.uld/5081_T_AB_1_1.bin.uld"), "usec")));
}

} // namespace
