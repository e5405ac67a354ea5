#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// A parts list as dealers bring it for a quick order: lines pasted from a
// spreadsheet, a text file or an e-mail, or a .csv/.txt file. Each line is
// read into a product code and a quantity; the matching against the
// catalogue and the basket add come after, on what is read here.
namespace b2b::orders {

// One way to read a line: the code as written and its quantity, or why the
// quantity (or the code) cannot be used.
struct LineReading {
    QString code;                   // trimmed, surrounding quotes removed, as written otherwise
    std::optional<double> quantity; // set when usable
    QString refusal;                // set when not usable (then no quantity)
};

struct ListLine {
    int number = 0;              // 1-based line number in the text as given
    QString text;                // the line as written, trimmed (for the preview)
    QList<LineReading> readings; // the likeliest first; 1 or 2 entries
};

struct QuickList {
    QList<ListLine> lines; // only lines that name a product (no blank/comment/header lines)
    QString refusal;       // set when the list as a whole cannot be used (then lines is empty)
};

// Why a line of no quantity above zero is not added, the list's line or a
// reordered one.
inline constexpr char16_t kNotPositiveQuantityMessage[] = u"Miktar sıfırdan büyük olmalıdır.";

// One quick order adds at most this many product lines, in one request.
inline constexpr int kQuickListLineLimit = 500;
// A list file larger than this is no parts list; it is refused unread.
inline constexpr qsizetype kQuickListFileLimit = 4 * 1024 * 1024;

// Pasted text. Lines are split on CR LF, LF or CR; blank lines, comment
// lines ("#", "//") and a heading line at the top are passed over.
QuickList readQuickList(QStringView text);

// The text of a list file: UTF-8 (with or without BOM), UTF-16 with BOM or
// Windows-1254. A file over the size limit and a binary file are refused.
struct DecodedListFile {
    QString text;
    QString refusal; // set when the file is refused (then text is empty)
};
DecodedListFile decodeQuickListFile(const QByteArray &bytes);

// The contents of a list file, decoded and then read as pasted text.
QuickList readQuickListFile(const QByteArray &bytes);

} // namespace b2b::orders
