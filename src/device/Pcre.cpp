#include "Pcre.h"

#include "DeviceText.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace {

struct TMatchDataDeleter {
    void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};
struct TCompileContextDeleter {
    void operator()(pcre2_compile_context* c) const { pcre2_compile_context_free(c); }
};

} // namespace

void TPcrePattern::TCodeDeleter::operator()(pcre2_real_code_8* c) const {
    pcre2_code_free(c);
}

QString TPcrePattern::TMatch::captured(int group) const {
    if (group < 0 || group >= groups.size())
        return {};
    return groups[group];
}

TPcrePattern::TPcrePattern(const QString& pattern, unsigned opts) : source(pattern), options(opts) {
    uint32_t flags = 0;
    if (options & Caseless)
        flags |= PCRE2_CASELESS;
    if (options & Multiline)
        flags |= PCRE2_MULTILINE;
    if (options & Utf)
        flags |= PCRE2_UTF;
    std::unique_ptr<pcre2_compile_context, TCompileContextDeleter> context(
        pcre2_compile_context_create(nullptr));
    if (!context) {
        compileError = QStringLiteral("out of memory");
        return;
    }
    if (options & ReplyLines)
        pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
    else if (options & NewlineAny)
        pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANY);
    // The pattern itself is always written in ASCII; UTF-8 keeps anything else intact.
    const QByteArray patternBytes = (options & Utf) ? pattern.toUtf8() : toDeviceBytes(pattern);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(patternBytes.constData()),
                             static_cast<PCRE2_SIZE>(patternBytes.size()), flags, &errorCode, &errorOffset,
                             context.get()));
    if (!code) {
        PCRE2_UCHAR buffer[256];
        if (pcre2_get_error_message(errorCode, buffer, sizeof(buffer)) < 0)
            compileError = QStringLiteral("error %1").arg(errorCode);
        else
            compileError = QString::fromLatin1(reinterpret_cast<const char*>(buffer));
        return;
    }
    // JIT makes repeated matching several times faster; without it the interpreter does the same work.
    pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
}

TPcrePattern::~TPcrePattern() = default;

QByteArray TPcrePattern::encode(const QString& subject) const {
    return (options & Utf) ? subject.toUtf8() : toDeviceBytes(subject);
}

QString TPcrePattern::decode(const char* data, qsizetype size) const {
    return (options & Utf) ? QString::fromUtf8(data, size) : QString::fromLatin1(data, size);
}

std::vector<TPcrePattern::TMatch> TPcrePattern::matchAll(const QString& subject, int maxMatches) const {
    std::vector<TMatch> result;
    if (!code || maxMatches == 0)
        return result;
    std::unique_ptr<pcre2_match_data, TMatchDataDeleter> data(
        pcre2_match_data_create_from_pattern(code.get(), nullptr));
    if (!data)
        return result;
    const QByteArray bytes = encode(subject);
    const auto* subjectPtr = reinterpret_cast<PCRE2_SPTR>(bytes.constData());
    const auto length = static_cast<PCRE2_SIZE>(bytes.size());
    const bool utf = (options & Utf) != 0;

    PCRE2_SIZE offset = 0;
    uint32_t matchFlags = 0;
    while (offset <= length) {
        // toUtf8 always gives valid UTF-8, so the engine's own check would only cost time.
        const int rc = pcre2_match(code.get(), subjectPtr, length, offset,
                                   matchFlags | (utf ? PCRE2_NO_UTF_CHECK : 0), data.get(), nullptr);
        if (rc < 0) {
            // After an empty match, retry one character further on before giving up there.
            if (rc == PCRE2_ERROR_NOMATCH && matchFlags != 0) {
                matchFlags = 0;
                ++offset;
                while (utf && offset < length && (bytes[static_cast<qsizetype>(offset)] & 0xC0) == 0x80)
                    ++offset;
                continue;
            }
            // No match, or an engine error (match or depth limit, out of memory): no (further) match.
            break;
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
        // rc == 0 means the ovector was too small; it is sized from the pattern, so treat as all groups.
        const int count = rc == 0 ? static_cast<int>(pcre2_get_ovector_count(data.get())) : rc;
        TMatch m;
        m.groups.reserve(count);
        for (int g = 0; g < count; ++g) {
            const PCRE2_SIZE s = ovector[2 * g];
            const PCRE2_SIZE e = ovector[2 * g + 1];
            if (s == PCRE2_UNSET || e < s)
                m.groups.append(QString());
            else
                m.groups.append(decode(bytes.constData() + s, static_cast<qsizetype>(e - s)));
        }
        const PCRE2_SIZE matchStart = ovector[0];
        const PCRE2_SIZE matchEnd = ovector[1];
        result.push_back(std::move(m));
        if (maxMatches > 0 && static_cast<int>(result.size()) >= maxMatches)
            break;
        // \K can put the start after the end; never go backwards.
        offset = matchEnd > matchStart ? matchEnd : matchStart;
        // An empty match is retried at the same place as a non-empty one, then one character on.
        matchFlags = matchEnd == matchStart ? (PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED) : 0;
    }
    return result;
}

std::optional<TPcrePattern::TMatch> TPcrePattern::match(const QString& subject) const {
    std::vector<TMatch> all = matchAll(subject, 1);
    if (all.empty())
        return std::nullopt;
    return std::move(all.front());
}

bool TPcrePattern::matches(const QString& subject) const {
    return match(subject).has_value();
}
