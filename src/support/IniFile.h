#pragma once
// A small INI document that keeps the file as it was: every line, comment, blank line, duplicate and
// unreadable byte survives a load/save round trip, and only the lines a caller changes are rewritten.
// Section and key names match without regard to case, as Windows INI files do. When a section or key
// appears more than once, the first occurrence is the one read and written.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class TIniFile {
public:
    TIniFile() = default;
    explicit TIniFile(const QByteArray& content);

    QByteArray toBytes() const;

    std::optional<QString> value(const QString& section, const QString& key) const;
    // Key/value pairs of every section named `section`, in file order; a key repeated (in any letter
    // case) is listed once, with its first value.
    QList<std::pair<QString, QString>> entries(const QString& section) const;

    // Rewrites the key's first line in the first such section, or adds the key (and the section).
    void setValue(const QString& section, const QString& key, const QString& value);
    // Removes every section with this name and puts one holding exactly `entries` where the first
    // one stood (at the end when there was none).
    void replaceSection(const QString& section, const QList<std::pair<QString, QString>>& entries);

private:
    struct Line {
        QByteArray text; // raw bytes without the line end
        QByteArray eol;  // "\r\n", "\n" or empty for a last line without one
    };
    struct Parsed {
        enum Kind { Other, Header, Entry } kind = Other;
        QString name; // section name or key
        QString value;
    };
    Parsed parse(size_t index) const;
    // [begin, end) line ranges of the sections with this name; begin is the header line.
    std::vector<std::pair<size_t, size_t>> sectionRanges(const QString& section) const;
    size_t sectionEnd(size_t header) const;
    // Insertion point for a new line in the section: after its last non-blank line.
    size_t insertionPoint(size_t header, size_t end) const;
    void insertLine(size_t at, const QByteArray& text);
    QByteArray newLineEnd() const;

    std::vector<Line> lines;
};
