/*
 * Checks the log from the calling threads to the bytes on disk. TLogger is one shared static front
 * end that hands lines to a TLogWriter; a queue with a size limit lies between the callers and the
 * writing thread. Since writing happens later, tests wait for a text to appear in the file or
 * close the logger, which writes out what is queued, before they read. Others use a writer
 * directly to set a small limit or to see whether the file could be opened.
 */
#include "Logger.h"
#include "LogWriter.h"
#include "PlantedLink.h"
#include "TestFolder.h"
#include "Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Given with a backslash, but turned into nested folders on disk, as logPath shows.
const QString subPath = QStringLiteral("Harlune\\Padmist");

// Gives nothing for a file that does not exist yet, so waitForText can start polling before the
// writer has made it.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Waits until the log holds `needle`; generous, as the writer runs at the lowest priority on a busy machine.
bool waitForText(const QString& path, const QByteArray& needle) {
    // The steady clock is not moved by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (readAll(path).contains(needle))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The logger's state outlives a test, so it is closed after each one. TearDown runs before the
// members are destroyed, which means the file is closed before its folder goes away.
class LoggerTest : public ::testing::Test {
protected:
    void TearDown() override { TLogger::close(); }
    QString logPath() const { return home.path() + QStringLiteral("/Harlune/Padmist/diagnostic.log"); }
    ScopedDataHome home;
};

} // namespace

TEST_F(LoggerTest, NewFileStartsWithByteOrderMarkAndFormatsLines) {
    TLogger::info(QStringLiteral("before open is dropped"));
    TLogger::open(subPath);
    EXPECT_EQ(logFileName(), logPath());
    TLogger::info(QStringLiteral("hello"));
    TLogger::error(QStringLiteral("bad"));
    TLogger::error(QStringLiteral("Exception in enumerateDevices: "), std::runtime_error("boom"));
    // Includes the line end, so the last line is known to be complete and not just begun.
    ASSERT_TRUE(waitForText(logPath(), "boom\r\n"));
    TLogger::close();

    const QByteArray data = readAll(logPath());
    ASSERT_TRUE(data.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(data.contains("before open"));
    // Skips the three bytes of the byte order mark.
    const QList<QByteArray> lines = data.mid(3).split('\n');
    ASSERT_EQ(lines.size(), 4); // three lines and the empty rest after the last LF
    // The month name and the time separators depend on the locale, so the pattern accepts word
    // characters and any separator there.
    const QRegularExpression re(QStringLiteral(R"(^\d\d\w{3,}\d{4} \d\d.\d\d.\d\d\.\d{3} ([IED]) (.*)\r$)"));
    const char* expected[][2] = {{"I", "hello"}, {"E", "bad"}, {"E", "Exception in enumerateDevices: boom"}};
    for (int i = 0; i < 3; ++i) {
        const auto m = re.match(QString::fromUtf8(lines[i]));
        ASSERT_TRUE(m.hasMatch()) << lines[i].constData();
        EXPECT_EQ(m.captured(1), QString::fromUtf8(expected[i][0]));
        EXPECT_EQ(m.captured(2), QString::fromUtf8(expected[i][1]));
    }
    EXPECT_TRUE(lines[3].isEmpty());
}

TEST(LogWriterFormat, ExactLineForKnownTime) {
    // 5 March 2014 14:03:07.123 local time.
    std::tm t{};
    // Years count from 1900 and months from 0, so 114 and 2 mean March 2014.
    t.tm_year = 114;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 3;
    t.tm_sec = 7;
    // Lets mktime find out whether summer time applies in the local zone.
    t.tm_isdst = -1;
    const auto when =
        std::chrono::system_clock::from_time_t(std::mktime(&t)) + std::chrono::milliseconds(123);
    const QByteArray line = TLogWriter::formatLine(
        TLogEntry{when, 'E', QStringLiteral("Could not initialise WMI for USB monitoring.")});
    // The month is taken from the same locale as the line, so the test passes in any language.
    const QByteArray month = QLocale::system().monthName(3, QLocale::ShortFormat).toUtf8();
    const QByteArray prefix = QByteArray("05" + month + "2014 14");
    EXPECT_TRUE(line.startsWith(prefix)) << line.constData();
    EXPECT_TRUE(line.endsWith(".123 E Could not initialise WMI for USB monitoring.\r\n")) << line.constData();
    // After the prefix come ":03:07.123" with 10 characters, " E " with 3, the message with 44 and
    // the line end with 2. The sizes are in bytes, which matters for months with accents.
    EXPECT_EQ(line.size(), prefix.size() + 10 + 3 + 44 + 2);
}

// A writer that cannot keep up holds at most the queue's limit of text; what does not fit is counted,
// and once the writer takes the queue it is open again.
TEST(LogQueue, LinesBeyondTheLimitAreCountedNotKept) {
    TLogQueue queue(100);
    const auto entry = [](const QString& text) {
        return TLogEntry{std::chrono::system_clock::now(), 'D', text};
    };
    // The limit counts text: 60 + 40 is exactly 100 and fits, then a single further character is
    // refused.
    EXPECT_TRUE(queue.push(entry(QString(60, QLatin1Char('a')))));
    EXPECT_TRUE(queue.push(entry(QString(40, QLatin1Char('b'))))); // exactly at the limit
    EXPECT_FALSE(queue.push(entry(QStringLiteral("c"))));
    EXPECT_FALSE(queue.push(entry(QString(500, QLatin1Char('d')))));

    // Taking the batch empties the queue and hands over the count of refused lines, which starts
    // again from 0.
    TLogQueue::TBatch batch = queue.take();
    ASSERT_EQ(batch.entries.size(), 2u);
    EXPECT_EQ(batch.entries.back().message, QString(40, QLatin1Char('b')));
    EXPECT_EQ(batch.dropped, 2);

    // As long as the whole limit, so it fits just because take released all the space.
    EXPECT_TRUE(queue.push(entry(QString(100, QLatin1Char('e')))));
    batch = queue.take();
    EXPECT_EQ(batch.entries.size(), 1u);
    EXPECT_EQ(batch.dropped, 0);

    const TLogEntry note = TLogQueue::droppedNote(2);
    EXPECT_EQ(note.kind, 'E');
    EXPECT_EQ(note.message,
              QStringLiteral("Logger: 2 lines were dropped; the log could not keep up with them."));
}

TEST_F(LoggerTest, AppendingKeepsOneByteOrderMarkAndOrder) {
    TLogger::open(subPath);
    TLogger::info(QStringLiteral("first run"));
    ASSERT_TRUE(waitForText(logPath(), "first run"));
    TLogger::close();

    TLogger::open(subPath);
    for (int i = 0; i < 2000; ++i)
        TLogger::info(QStringLiteral("line %1").arg(i));
    // The line end keeps a half-written last line from ending the wait.
    ASSERT_TRUE(waitForText(logPath(), "line 1999\r\n"));
    TLogger::close();

    const QByteArray data = readAll(logPath());
    // The second open must see that the file has content and leave out the mark.
    EXPECT_EQ(data.count("\xEF\xBB\xBF"), 1);
    qsizetype pos = data.indexOf("first run");
    ASSERT_GE(pos, 0);
    for (int i = 0; i < 2000; ++i) {
        const qsizetype next =
            data.indexOf(QByteArray(QByteArray(" I line ") + QByteArray::number(i) + "\r\n"), pos);
        ASSERT_GT(next, pos) << "line " << i << " missing or out of order";
        pos = next;
    }
}

TEST_F(LoggerTest, SizeLimitDecidesBetweenAppendAndReplace) {
    // Below the limit the log is kept: appended to while the next line fits, else it becomes the
    // previous generation. At the limit (a log an older version let grow) it is started afresh.
    enum class Kept { Appended, Rotated, Replaced };
    struct Case {
        qint64 size;
        Kept kept;
    };
    // The previous generation has the log's name with ".1" added.
    const QString previousPath = logPath() + QStringLiteral(".1");
    // With 10239999 bytes one byte is free, so the log is kept on opening and rotated by the first
    // line. One byte more reaches the limit and the old content is dropped.
    for (const Case c :
         {Case{1000, Kept::Appended}, Case{10240000 - 1, Kept::Rotated}, Case{10240000, Kept::Replaced}}) {
        QDir().mkpath(home.path() + QStringLiteral("/Harlune/Padmist"));
        // Left over from the case before; the appended and replaced cases check that none is made.
        QFile::remove(previousPath);
        {
            QFile f(logPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Sets the size without writing text, so the file has no byte order mark. That lets
            // the appended case show that none is put in front of existing content.
            ASSERT_TRUE(f.resize(c.size));
        }
        TLogger::open(subPath);
        TLogger::info(QStringLiteral("after"));
        ASSERT_TRUE(waitForText(logPath(), "after\r\n"));
        TLogger::close();
        const QByteArray data = readAll(logPath());
        switch (c.kept) {
        case Kept::Appended:
            EXPECT_GT(data.size(), c.size) << c.size;
            EXPECT_FALSE(data.startsWith("\xEF\xBB\xBF"));
            EXPECT_FALSE(QFile::exists(previousPath));
            break;
        case Kept::Rotated:
            EXPECT_EQ(QFileInfo(previousPath).size(), c.size);
            // A mark and one short line stay well below 100 bytes.
            EXPECT_LT(data.size(), 100) << c.size;
            EXPECT_TRUE(data.startsWith("\xEF\xBB\xBF"));
            break;
        case Kept::Replaced:
            EXPECT_LT(data.size(), 100) << c.size;
            EXPECT_TRUE(data.startsWith("\xEF\xBB\xBF"));
            EXPECT_FALSE(QFile::exists(previousPath));
            break;
        }
    }
}

TEST_F(LoggerTest, OpenTwiceKeepsTheFirstSubPath) {
    TLogger::open(subPath);
    // Ignored because the log is already open; neither the path nor the folder may change.
    TLogger::open(QStringLiteral("Other\\Place"));
    EXPECT_EQ(logFileName(), logPath());
    TLogger::info(QStringLiteral("where"));
    ASSERT_TRUE(waitForText(logPath(), "where"));
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("/Other/Place/diagnostic.log")));
}

TEST_F(LoggerTest, DebugLinesFollowTheirType) {
    TLogger::registerLogType(QStringLiteral("TestOn"), QStringLiteral("On"), true);
    TLogger::registerLogType(QStringLiteral("TestOff"), QStringLiteral("Off"), false);
    TLogger::open(subPath);
    TLogger::debug(QStringLiteral("TestOff"), QStringLiteral("hidden"));
    TLogger::debug(QStringLiteral("NeverRegistered"), QStringLiteral("hidden too"));
    // Control characters are shown as codes, including 0x85 from the upper control range. The
    // message's own line break becomes text, and the real line end follows it.
    TLogger::debugWithControlChars(QStringLiteral("TestOn"),
                                   QStringLiteral("a b\t") + QChar(0x85) + QStringLiteral("summary\r\n"));
    TLogger::debug(QStringLiteral("TestOn"), QStringLiteral("two\r\nlines"));
    ASSERT_TRUE(waitForText(logPath(), "lines\r\n"));
    const QByteArray data = readAll(logPath());
    // Also covers "hidden too", so neither a switched-off type nor an unregistered one may write.
    EXPECT_FALSE(data.contains("hidden"));
    EXPECT_TRUE(data.contains(" D a b<0x09><0x85>summary<0x0D><0x0A>\r\n"));
    // A line break inside a message is written as it is: the next file line has no date.
    EXPECT_TRUE(data.contains(" D two\r\nlines\r\n"));
    // Logging with an unknown type must not register it as a side effect.
    EXPECT_FALSE(TLogger::registeredLogTypes().find(QStringLiteral("NeverRegistered")));
}

TEST(LoggerRegistry, EnableAndRegisterInEitherOrder) {
    // The registry is shared by the whole test process, so these tests use keys of their own.
    TLogger::enable(QStringLiteral("EarlyKey"), true);
    EXPECT_TRUE(TLogger::isEnabled(QStringLiteral("EarlyKey")));
    EXPECT_TRUE(TLogger::registeredLogTypes().description(QStringLiteral("EarlyKey")).isEmpty());
    // The default of false does not undo the earlier enable; registering just adds the
    // description.
    TLogger::registerLogType(QStringLiteral("EarlyKey"), QStringLiteral("Early"), false);
    EXPECT_TRUE(TLogger::isEnabled(QStringLiteral("EarlyKey")));
    EXPECT_EQ(TLogger::registeredLogTypes().description(QStringLiteral("EarlyKey")), QStringLiteral("Early"));

    TLogger::registerLogType(QStringLiteral("Twice"), QStringLiteral("First"), true);
    // A second registration replaces the description but leaves the switch as it was.
    TLogger::registerLogType(QStringLiteral("Twice"), QStringLiteral("Second"), false);
    EXPECT_TRUE(TLogger::isEnabled(QStringLiteral("Twice")));
    EXPECT_EQ(TLogger::registeredLogTypes().description(QStringLiteral("Twice")), QStringLiteral("Second"));

    EXPECT_FALSE(TLogger::isEnabled(QStringLiteral("Unknown")));
    EXPECT_EQ(TLogger::registeredLogTypes().description(LogTypes::GeneralLogging), QStringLiteral("General"));
    EXPECT_FALSE(TLogger::isEnabled(LogTypes::GeneralLogging));
}

TEST(LoggerControlChars, EveryCcCharacterIsShown) {
    // Runs one past 0x9F so that the printable neighbours on both sides of the control ranges are
    // checked too.
    for (char16_t u = 0; u <= 0xA0; ++u) {
        const QString rendered = TLogger::renderControlChars(QString(QChar(u)));
        // The expected code has capital digits but a small x: 0x1B is built as "<0x1b>", raised to
        // "<0X1B>" and then given its "<0x" back.
        const bool cc = u <= 0x1F || (u >= 0x7F && u <= 0x9F);
        if (cc)
            EXPECT_EQ(rendered, QStringLiteral("<0x%1>")
                                    .arg(int(u), 2, 16, QLatin1Char('0'))
                                    .toUpper()
                                    .replace(QStringLiteral("<0X"), QStringLiteral("<0x")))
                << int(u);
        else
            EXPECT_EQ(rendered, QString(QChar(u))) << int(u);
        EXPECT_EQ(TLogger::parseControlChars(rendered), QString(QChar(u))) << int(u);
    }
}

TEST(LoggerControlChars, ReadingBackLeavesOtherAnglesAlone) {
    // Capital and small hex digits are both read. A code without valid digits or its closing
    // bracket stays as text, and in "<<0x09>>" just the inner part is replaced.
    const struct {
        QString rendered;
        QString text;
    } cases[] = {
        {QStringLiteral("summary=a<0x0D><0x0A>"), QStringLiteral("summary=a\r\n")},
        {QStringLiteral("<0x1b><0x7F>"), QStringLiteral("\x1b\x7f")},
        {QStringLiteral("<0xZZ> <0x0D <0x> <b>"), QStringLiteral("<0xZZ> <0x0D <0x> <b>")},
        {QStringLiteral("<<0x09>>"), QStringLiteral("<\t>")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TLogger::parseControlChars(c.rendered), c.text) << c.rendered.toStdString();
}

TEST_F(LoggerTest, ThreeThreadsLoseAndReorderNothing) {
    TLogger::open(subPath);
    constexpr int perThread = 3000;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        // Takes t by value, since the loop changes it while the threads run.
        threads.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                TLogger::info(QStringLiteral("t%1 n%2").arg(t).arg(i));
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Logged after the joins, so it is queued behind all other lines and its arrival means that
    // they are written.
    TLogger::info(QStringLiteral("all done"));
    ASSERT_TRUE(waitForText(logPath(), " I all done\r\n"));
    TLogger::close();

    const QList<QByteArray> lines = readAll(logPath()).mid(3).split('\n');
    const QRegularExpression re(QStringLiteral(R"(^(\d\d\w+\d{4} \d\d.\d\d.\d\d\.\d{3}) I t(\d) n(\d+)\r$)"));
    // The number expected next from each thread; a lost, repeated or swapped line breaks the count
    // at once.
    int next[3] = {0, 0, 0};
    QString previousTime;
    for (const QByteArray& line : lines) {
        const auto m = re.match(QString::fromUtf8(line));
        // Passes over the final line and the empty rest after the last line feed.
        if (!m.hasMatch())
            continue;
        const int t = m.captured(2).toInt();
        // Each thread's lines appear once each, in the order it logged them.
        ASSERT_EQ(m.captured(3).toInt(), next[t]) << "thread " << t;
        ++next[t];
        // The time is taken in queue order, so within one run it never goes back (same day here).
        const QString time = m.captured(1).right(12);
        // The time part is 12 characters of fixed width, so comparing strings compares times,
        // except from 23 to 00 hours.
        const bool pastMidnight =
            time.startsWith(QStringLiteral("00")) && previousTime.startsWith(QStringLiteral("23"));
        EXPECT_TRUE(time >= previousTime || pastMidnight)
            << time.toStdString() << " after " << previousTime.toStdString();
        previousTime = time;
    }
    // The loop above cannot notice lines missing at the end, so the totals are checked here.
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(next[t], perThread) << "thread " << t;
}

// The limit was applied only when the log was next opened: a noisy microphone wrote hundreds of
// megabytes in one session. Past it the log becomes the previous generation and a fresh one starts.
TEST_F(LoggerTest, TheLogIsRotatedAtItsLimitWhileItIsWritten) {
    constexpr qint64 limit = 4096;
    const QString previousPath = logPath() + QStringLiteral(".1");
    {
        TLogWriter writer(subPath, limit);
        ASSERT_TRUE(writer.isFileOpen());
        // With a three-letter month a line has 22 + 3 + 9 + 60 + 2 = 96 bytes. After the mark 42
        // of them fit into 4096, so 200 lines rotate the log four times and the last file holds
        // 32.
        for (int i = 0; i < 200; ++i)
            writer.enqueue('D',
                           QStringLiteral("line %1 ").arg(i, 3, 10, QLatin1Char('0')) + QString(60, u'x'));
        ASSERT_TRUE(waitForText(logPath(), " D line 199 "));
    }
    const QByteArray current = readAll(logPath());
    const QByteArray previous = readAll(previousPath);
    EXPECT_LE(current.size(), limit);
    EXPECT_LE(previous.size(), limit);
    // Rotated only when the next line did not fit: the previous generation is full.
    EXPECT_GT(previous.size(), limit - 2 * 100);
    EXPECT_EQ(QFileInfo(previousPath).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // The two files hold the newest lines, whole and in order, none missing between them.
    std::vector<int> numbers;
    // The older file comes first, so the numbers can be checked as one run across the rotation.
    for (const QByteArray& file : {previous, current}) {
        ASSERT_TRUE(file.startsWith("\xEF\xBB\xBF"));
        ASSERT_TRUE(file.endsWith("\r\n"));
        for (const QByteArray& line : file.mid(3).split('\n')) {
            if (line.isEmpty())
                continue;
            const qsizetype at = line.indexOf(" D line ");
            ASSERT_GE(at, 0) << line.constData();
            ASSERT_TRUE(line.endsWith(QByteArray(QByteArray(60, 'x') + '\r'))) << line.constData();
            // The marker text has 8 characters and is followed by the number, padded to three
            // digits.
            numbers.push_back(line.mid(at + 8, 3).toInt());
        }
    }
    ASSERT_FALSE(numbers.empty());
    // Earlier generations are overwritten, so the run may begin anywhere but has to end with the
    // last line.
    EXPECT_EQ(numbers.back(), 199);
    for (std::size_t i = 1; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], numbers[i - 1] + 1);

    // A single line longer than a file is cut to fit, at a character's boundary.
    {
        TLogWriter writer(subPath, limit);
        // Each of the 5000 characters takes two bytes, so the line needs 10000 and is cut to the
        // limit. The next line no longer fits behind it, which moves the cut one into the previous
        // generation.
        writer.enqueue('I', QString(5000, QChar(0xFC)));
        writer.enqueue('I', QStringLiteral("after the long one"));
        ASSERT_TRUE(waitForText(logPath(), " I after the long one\r\n"));
    }
    const QByteArray cut = readAll(previousPath);
    EXPECT_LE(cut.size(), limit);
    // C3 BC is one whole character; a cut in its middle would leave a lone C3 before the line end.
    EXPECT_TRUE(cut.endsWith("\xC3\xBC\r\n"));
    EXPECT_EQ(QString::fromUtf8(cut.mid(3)).toUtf8(), cut.mid(3)) << "still UTF-8";
}

TEST_F(LoggerTest, LogFileThatCannotBeOpenedMeansNoLog) {
    // A folder in the log file's place: opening fails, the path is still published, nothing crashes.
    QDir().mkpath(logPath());
    {
        // Tried directly first, because TLogger does not tell its callers that the file could not
        // be opened.
        TLogWriter writer(subPath);
        EXPECT_FALSE(writer.isFileOpen());
        writer.enqueue('I', QStringLiteral("dropped"));
    }
    TLogger::open(subPath);
    EXPECT_EQ(logFileName(), logPath());
    TLogger::info(QStringLiteral("dropped too"));
    TLogger::close();
    EXPECT_TRUE(QFileInfo(logPath()).isDir());
}

#ifdef Q_OS_UNIX
TEST_F(LoggerTest, LogFileHeldByAnotherWriter) {
    QDir().mkpath(home.path() + QStringLiteral("/Harlune/Padmist"));
    {
        QFile f(logPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBFother program's line\r\n");
    }
    const QByteArray before = readAll(logPath());
    // Another process holds the file with an exclusive lock until its standard input closes.
    QProcess holder;
    // The echo runs once the lock is held, so reading "locked" proves it. The cat then keeps the
    // process and its lock alive until its input ends.
    holder.start(QStringLiteral("flock"), {QStringLiteral("-x"), logPath(), QStringLiteral("-c"),
                                           QStringLiteral("echo locked; exec cat")});
    ASSERT_TRUE(holder.waitForStarted(5000));
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    ASSERT_EQ(holder.readAllStandardOutput(), "locked\n");

    {
        TLogWriter writer(subPath);
        EXPECT_FALSE(writer.isFileOpen());
    }
    TLogger::open(subPath);
    EXPECT_EQ(logFileName(), logPath());
    TLogger::info(QStringLiteral("must not appear"));
    TLogger::close();
    // Neither a line nor a second mark may have been added while the lock was held.
    EXPECT_EQ(readAll(logPath()), before);

    // Ends the cat and so gives up the lock. Waiting for the process to finish makes sure of that
    // before the log is opened again.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(5000));
    // Once the other writer is gone the log is ours again, appended without a second mark.
    TLogger::open(subPath);
    TLogger::info(QStringLiteral("ours again"));
    ASSERT_TRUE(waitForText(logPath(), " I ours again\r\n"));
    EXPECT_TRUE(readAll(logPath()).startsWith(before));
    EXPECT_EQ(readAll(logPath()).count("\xEF\xBB\xBF"), 1);
}
#endif

TEST_F(LoggerTest, CloseWritesWhatIsStillQueued) {
    // The program's last line ("Closing") is logged just before the log is closed.
    TLogger::open(subPath);
    for (int i = 0; i < 2000; ++i)
        TLogger::info(QStringLiteral("line %1").arg(i));
    TLogger::info(QStringLiteral("Closing"));
    // No wait before this, unlike in the other tests: close itself must write the queue to the end
    // before it returns.
    TLogger::close();
    TLogger::info(QStringLiteral("after close is dropped"));

    const QByteArray data = readAll(logPath());
    EXPECT_EQ(data.count(" I line "), 2000);
    EXPECT_TRUE(data.endsWith(" I Closing\r\n")) << data.right(80).constData();
    EXPECT_FALSE(data.contains("after close"));
}

class LoggerPlantedLink : public LoggerTest, public ::testing::WithParamInterface<PlantedLink::Kind> {};

// The log was opened read-write through a link at its name: lines landed in the linked file and its mode
// became 0600. Now the program runs without a log instead.
TEST_P(LoggerPlantedLink, LinkAtTheLogsNameIsNotWrittenThrough) {
    // Planted before the first open, at the very path the writer is going to use.
    PlantedLink planted(logPath(), GetParam());
    ASSERT_TRUE(planted.isPlanted());
    {
        TLogWriter writer(subPath);
        EXPECT_FALSE(writer.isFileOpen());
    }
    TLogger::open(subPath);
    TLogger::info(QStringLiteral("must not appear"));
    TLogger::close();
    // Checked after both ways of opening, the writer by itself and the logger.
    EXPECT_TRUE(planted.untouched());
}

// One run with a link to an existing file and one with a link to a missing file, which an open
// could otherwise create.
INSTANTIATE_TEST_SUITE_P(Kinds, LoggerPlantedLink,
                         ::testing::Values(PlantedLink::ToFile, PlantedLink::Dangling),
                         PlantedLink::kindName);
