#pragma once
// A compiled Perl-compatible regular expression. Compile each pattern once (a function-local static
// is the usual home) and match it as often as needed, from any thread: the compiled code is never
// changed after construction and every match gets its own match data.
//
// The engine never reports an error to the caller: a pattern that does not compile, or a match that
// hits the engine's limits, simply does not match.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

struct pcre2_real_code_8;

class TPcrePattern {
public:
    enum Option : unsigned {
        NoOptions = 0,
        // Letter case is ignored (ASCII letters; all letters when Utf is set).
        Caseless = 1u << 0,
        // "^" and "$" also match at every line start and line end.
        Multiline = 1u << 1,
        // CR, LF, CR LF and the other Unicode line breaks all end a line (for "^", "$" and ".").
        NewlineAny = 1u << 2,
        // The subject is matched as UTF-8 text, one character per code point. Without it the subject
        // is matched as one byte per character (Latin-1, "?" for anything else), as the microphone
        // speaks.
        Utf = 1u << 3,
        // CR, LF and CR LF end a line and nothing else: the microphone's line ends (isReplyLineEnd,
        // DeviceText.h), so that a pattern sees the lines the link gathers. Wins over NewlineAny.
        ReplyLines = 1u << 4,
    };
    // The options of the microphone's reply patterns.
    static constexpr unsigned ProtocolOptions = Caseless | Multiline | ReplyLines;

    // One match: group 0 is the whole matched text.
    class TMatch {
    public:
        // Number of capture groups the engine reports for this match: the highest group that took
        // part (0 when none did).
        int groupCount() const { return static_cast<int>(groups.size()) - 1; }
        // Text of a group; empty when the group did not take part or does not exist.
        QString captured(int group = 0) const;

    private:
        friend class TPcrePattern;
        QStringList groups;
    };

    TPcrePattern(const QString& pattern, unsigned options);
    ~TPcrePattern();
    TPcrePattern(const TPcrePattern&) = delete;
    TPcrePattern& operator=(const TPcrePattern&) = delete;

    bool isValid() const { return code != nullptr; }
    // The engine's message when the pattern did not compile, else empty.
    const QString& errorText() const { return compileError; }
    const QString& pattern() const { return source; }

    // The first match, or nothing.
    std::optional<TMatch> match(const QString& subject) const;
    // Every match in order, each search starting where the previous match ended; at most
    // maxMatches of them when maxMatches >= 0.
    std::vector<TMatch> matchAll(const QString& subject, int maxMatches = -1) const;
    // True when the pattern matches anywhere in the subject.
    bool matches(const QString& subject) const;

private:
    struct TCodeDeleter {
        void operator()(pcre2_real_code_8* c) const;
    };
    QByteArray encode(const QString& subject) const;
    QString decode(const char* data, qsizetype size) const;

    QString source;
    unsigned options;
    QString compileError;
    std::unique_ptr<pcre2_real_code_8, TCodeDeleter> code;
};
