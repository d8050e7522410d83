/*
 * Exercises the regular expression wrapper under its three option sets: the protocol's line
 * handling, plain case-sensitive matching and UTF text. A pattern is compiled once by its
 * constructor and then queried through match, matches or matchAll. Compile errors and engine
 * errors both surface as "no match", and a compiled pattern can be shared between threads.
 */
#include "Pcre.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Bytes above 0x7F become the code point of the same number, so "\x85" in a table means U+0085 and
// not a broken UTF-8 sequence.
QString latin1(const char* s) {
    return QString::fromLatin1(s);
}

TEST(Pcre, ProtocolOptionsIgnoreCaseAndEndLinesAtCrAndLfOnly) {
    const TPcrePattern p(QStringLiteral("^key=(.+)$"), TPcrePattern::ProtocolOptions);
    ASSERT_TRUE(p.isValid()) << p.errorText().toStdString();
    struct Case {
        const char* name;
        const char* text;
        const char* group; // nullptr: no match
    };
    // ^ and $ work at every CR or LF, not just at the ends of the text. emptyValue fails because
    // .+ needs one character and the dot does not cross a CR.
    const Case cases[] = {
        {"exact", "key=v", "v"},
        {"upperCaseKey", "KEY=v", "v"},
        {"lineAfterLf", "junk\nkey=v1\nmore", "v1"},
        {"lineAfterCr", "junk\rkey=v2\rmore", "v2"},
        {"lineAfterCrLf", "junk\r\nkey=v3\r\nmore", "v3"},
        {"endOfDataEndsTheLine", "junk\r\nkey=partial", "partial"},
        {"firstMatchCounts", "key=first\nkey=second", "first"},
        {"notAtLineStart", "xkey=v", nullptr},
        {"emptyValue", "key=\r\nnext", nullptr},
        // Only the microphone's line ends count: a name may hold VT, FF or 0x85.
        {"verticalTabIsNoLineEnd", "junk\vkey=v4", nullptr},
        {"formFeedIsNoLineEnd", "key=a\fb", "a\fb"},
        {"nextLineIsNoLineEnd", "key=a\x85" "b", "a\x85" "b"},
    };
    for (const Case& c : cases) {
        const auto m = p.match(latin1(c.text));
        if (!c.group) {
            EXPECT_FALSE(m.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(m.has_value()) << c.name;
        EXPECT_EQ(m->captured(1), latin1(c.group)) << c.name;
        // With a CRLF ending, a dot that accepted CR would leave it at the end of the value.
        EXPECT_FALSE(m->captured(1).contains(u'\r')) << c.name;
    }
}

TEST(Pcre, CaseSensitiveWhenAsked) {
    // The plug-and-play id pattern is matched with letter case.
    const TPcrePattern p(QStringLiteral("^USB\\\\(VID_[0-9a-zA-Z]+)\\&(PID_[0-9a-zA-Z]+)\\\\"),
                         TPcrePattern::NoOptions);
    ASSERT_TRUE(p.isValid()) << p.errorText().toStdString();
    const auto m = p.match(QStringLiteral("USB\\VID_23DC&PID_5081\\HM0012345"));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->groupCount(), 2);
    EXPECT_EQ(m->captured(1), QStringLiteral("VID_23DC"));
    EXPECT_EQ(m->captured(2), QStringLiteral("PID_5081"));
    EXPECT_FALSE(p.matches(QStringLiteral("usb\\VID_23DC&PID_5081\\HM0012345")));
    // After the PID the pattern demands a backslash, so an id with a further &MI_00 part is
    // refused.
    EXPECT_FALSE(p.matches(QStringLiteral("USB\\VID_23DC&PID_5081&MI_00\\HM0012345")));
}

// groupCount gives the highest group that took part, not the number in the pattern: "z" gives 0,
// while "yz" gives 2 although group 1 was skipped. Skipped groups and numbers out of range read as
// empty text.
TEST(Pcre, GroupsThatDidNotTakePart) {
    const TPcrePattern p(QStringLiteral("(x)?(y)?z"), TPcrePattern::NoOptions);
    const auto none = p.match(QStringLiteral("z"));
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->groupCount(), 0);
    const auto second = p.match(QStringLiteral("yz"));
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->groupCount(), 2);
    EXPECT_EQ(second->captured(1), QString());
    EXPECT_EQ(second->captured(2), QStringLiteral("y"));
    EXPECT_EQ(second->captured(7), QString());
}

TEST(Pcre, MatchAllTakesOccurrencesInOrderWithoutOverlap) {
    const TPcrePattern p(QStringLiteral("a(\\d)a"), TPcrePattern::NoOptions);
    // a2a overlaps a1a and is skipped; the search goes on after each match.
    const auto all = p.matchAll(QStringLiteral("a1a2a3a a4a"));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].captured(1), QStringLiteral("1"));
    EXPECT_EQ(all[1].captured(1), QStringLiteral("3"));
    EXPECT_EQ(all[2].captured(1), QStringLiteral("4"));
    // The second argument caps the result: three matches exist, two are returned.
    EXPECT_EQ(p.matchAll(QStringLiteral("a1a a2a a3a"), 2).size(), 2u);
}

// A pattern that can match nothing would find the same spot again and again unless the search
// moves on by itself after an empty match.
TEST(Pcre, EmptyMatchesDoNotLoopForever) {
    const TPcrePattern p(QStringLiteral("x*"), TPcrePattern::Utf);
    const auto all = p.matchAll(QString::fromUtf8("\xc3\xa9xx\xc3\xa9"));
    // "" before é, "xx", "" before the second é, "" at the end.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1].captured(0), QStringLiteral("xx"));
}

// é is two bytes in UTF-8, so a dot that took single bytes would not reach the second underscore.
TEST(Pcre, UtfModeMatchesCharactersNotBytes) {
    const TPcrePattern p(QStringLiteral("_(.)_"), TPcrePattern::Utf);
    const auto m = p.match(QString::fromUtf8("a_\xc3\xa9_b"));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->captured(1), QString::fromUtf8("\xc3\xa9"));
}

TEST(Pcre, BadPatternNeverMatches) {
    const TPcrePattern p(QStringLiteral("(unclosed"), TPcrePattern::ProtocolOptions);
    EXPECT_FALSE(p.isValid());
    EXPECT_FALSE(p.errorText().isEmpty());
    // The subject equals the pattern's own text, so falling back to a literal search would be
    // noticed here.
    EXPECT_FALSE(p.matches(QStringLiteral("(unclosed")));
    EXPECT_TRUE(p.matchAll(QStringLiteral("anything")).empty());
}

TEST(Pcre, EngineLimitMeansNoMatch) {
    // The first alternative backtracks exponentially and hits the engine's match limit before the
    // second alternative, which would match, is tried: the error must come back as 'no match'.
    const TPcrePattern p(QStringLiteral("(?:(a|aa)+c|a+b)"), TPcrePattern::NoOptions);
    ASSERT_TRUE(p.isValid());
    // The short text shows that the second alternative does match when the limit is not reached.
    // With 60 letters, the ways to split them into a and aa grow like Fibonacci numbers, so the
    // first alternative never finishes.
    EXPECT_TRUE(p.matches(QStringLiteral("aaab")));
    EXPECT_FALSE(p.matches(QString(60, u'a') + u'b'));
}

// Each thread looks for its own range of numbers, 0 to 1999, 10000 to 11999 and so on, so a result
// leaking from another thread shows up as a wrong value.
TEST(Pcre, OnePatternServesSeveralThreads) {
    const TPcrePattern p(QStringLiteral("^n=(\\d+)$"), TPcrePattern::ProtocolOptions);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop goes on changing it. The pattern and the counter are shared
        // by reference, which holds because every thread is joined before they go out of scope.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                const QString value = QString::number(t * 10000 + i);
                const auto m = p.match(u"noise\r\nn=" + value + u"\r\n");
                if (!m || m->captured(1) != value)
                    ++wrong;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
