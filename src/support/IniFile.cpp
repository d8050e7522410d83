/*
 * Holds an INI file as raw lines, each paired with its own line end, so joining them again gives
 * back the bytes that were loaded. Nothing parsed is stored: lookups decode lines afresh through
 * parse, and sectionRanges turns the headers into index ranges that readers and writers walk.
 * Edits replace, insert or erase whole lines, which makes ranges computed earlier stale once lines
 * move.
 */
#include "IniFile.h"

#include <QSet>

namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isQuote(QChar c) {
    return c == u'"' || c == u'\'';
}

// A value read back is trimmed and loses one pair of surrounding quotes, so a value that would be
// changed by that is written inside quotes. Line breaks cannot be stored in a line and are dropped.
QString encodeValue(QString value) {
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    // The size test keeps a lone quote character from counting as both ends of a pair.
    const bool quoted = value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
    if (quoted || value != value.trimmed())
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

QByteArray entryLine(const QString& key, const QString& value) {
    return (key + QLatin1Char('=') + encodeValue(value)).toUtf8();
}

} // namespace

// For "a\r\nb" the first pass finds the LF at 2, stores "a" with CRLF and moves to 3; "b" has no
// LF and is stored with an empty eol. Content that ends in a line break gets no extra empty line.
TIniFile::TIniFile(const QByteArray& content) {
    qsizetype start = 0;
    while (start < content.size()) {
        const qsizetype lf = content.indexOf('\n', start);
        if (lf < 0) {
            lines.push_back(Line{content.mid(start), QByteArray()});
            break;
        }
        QByteArray text = content.mid(start, lf - start);
        if (text.endsWith('\r')) {
            text.chop(1);
            lines.push_back(Line{text, QByteArrayLiteral("\r\n")});
        } else {
            lines.push_back(Line{text, QByteArrayLiteral("\n")});
        }
        start = lf + 1;
    }
}

QByteArray TIniFile::toBytes() const {
    QByteArray out;
    for (const Line& line : lines)
        out += line.text + line.eol;
    return out;
}

TIniFile::Parsed TIniFile::parse(size_t index) const {
    QByteArray bytes = lines[index].text;
    // The byte order mark is cut from this copy only, so a header on the first line is recognised
    // while the stored line keeps its bytes.
    if (index == 0 && bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes).trimmed();
    Parsed p;
    if (text.isEmpty() || text.front() == u';')
        return p;
    if (text.front() == u'[') {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        // Text after the bracket is ignored. A line with no closing bracket stays Other, so it
        // does not end the section it stands in.
        if (close > 0) {
            p.kind = Parsed::Header;
            p.name = text.mid(1, close - 1).trimmed();
        }
        return p;
    }
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return p;
    p.kind = Parsed::Entry;
    p.name = text.left(eq).trimmed();
    // Splitting at the first equals sign lets a value contain more of them: "a=b=c" gives the name
    // "a" and the value "b=c".
    p.value = text.mid(eq + 1).trimmed();
    if (p.value.size() >= 2 && isQuote(p.value.front()) && p.value.back() == p.value.front())
        p.value = p.value.mid(1, p.value.size() - 2);
    return p;
}

// A header of any name ends the section; the last section runs to lines.size().
size_t TIniFile::sectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines.size() && parse(i).kind != Parsed::Header)
        ++i;
    return i;
}

std::vector<std::pair<size_t, size_t>> TIniFile::sectionRanges(const QString& section) const {
    std::vector<std::pair<size_t, size_t>> ranges;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Parsed p = parse(i);
        if (p.kind == Parsed::Header && sameName(p.name, section))
            ranges.emplace_back(i, sectionEnd(i));
    }
    return ranges;
}

size_t TIniFile::insertionPoint(size_t header, size_t end) const {
    size_t i = end;
    while (i > header + 1 && QString::fromUtf8(lines[i - 1].text).trimmed().isEmpty())
        --i;
    return i;
}

QByteArray TIniFile::newLineEnd() const {
    for (const Line& line : lines) {
        if (!line.eol.isEmpty())
            return line.eol;
    }
#ifdef Q_OS_WIN
    return QByteArrayLiteral("\r\n");
#else
    return QByteArrayLiteral("\n");
#endif
}

void TIniFile::insertLine(size_t at, const QByteArray& text) {
    const QByteArray eol = newLineEnd();
    // A last line without a line end must get one first, or the new text would run on from it.
    if (at > 0 && lines[at - 1].eol.isEmpty())
        lines[at - 1].eol = eol;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), Line{text, eol});
}

std::optional<QString> TIniFile::value(const QString& section, const QString& key) const {
    for (const auto& [begin, end] : sectionRanges(section)) {
        for (size_t i = begin + 1; i < end; ++i) {
            const Parsed p = parse(i);
            if (p.kind == Parsed::Entry && sameName(p.name, key))
                return p.value;
        }
    }
    return std::nullopt;
}

QList<std::pair<QString, QString>> TIniFile::entries(const QString& section) const {
    QList<std::pair<QString, QString>> result;
    QSet<QString> seen;
    for (const auto& [begin, end] : sectionRanges(section)) {
        for (size_t i = begin + 1; i < end; ++i) {
            const Parsed p = parse(i);
            if (p.kind != Parsed::Entry)
                continue;
            // Folding the case makes the set treat "Key" and "KEY" as one, while the result keeps
            // the first spelling.
            const QString folded = p.name.toCaseFolded();
            if (seen.contains(folded))
                continue;
            seen.insert(folded);
            result.append({p.name, p.value});
        }
    }
    return result;
}

void TIniFile::setValue(const QString& section, const QString& key, const QString& value) {
    const auto ranges = sectionRanges(section);
    // All sections of this name are searched before anything is added, so a key found only in a
    // later duplicate is rewritten there.
    for (const auto& [begin, end] : ranges) {
        for (size_t i = begin + 1; i < end; ++i) {
            const Parsed p = parse(i);
            if (p.kind == Parsed::Entry && sameName(p.name, key)) {
                lines[i].text = entryLine(key, value);
                return;
            }
        }
    }
    if (ranges.empty()) {
        insertLine(lines.size(), (QLatin1Char('[') + section + QLatin1Char(']')).toUtf8());
        insertLine(lines.size(), entryLine(key, value));
        return;
    }
    // A missing key goes into the first section of that name.
    const auto& [begin, end] = ranges.front();
    insertLine(insertionPoint(begin, end), entryLine(key, value));
}

void TIniFile::replaceSection(const QString& section, const QList<std::pair<QString, QString>>& newEntries) {
    const auto ranges = sectionRanges(section);
    size_t at = lines.size();
    // Last first, so the earlier ranges keep their positions. Blank lines that end a section stay as
    // the separation before the next one.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        const size_t stop = insertionPoint(it->first, it->second);
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(it->first),
                    lines.begin() + static_cast<std::ptrdiff_t>(stop));
        // The loop ends on the first section, leaving its old header position here; with no match
        // it remains the end of the file.
        at = it->first;
    }
    insertLine(at++, (QLatin1Char('[') + section + QLatin1Char(']')).toUtf8());
    for (const auto& [key, value] : newEntries)
        insertLine(at++, entryLine(key, value));
}
