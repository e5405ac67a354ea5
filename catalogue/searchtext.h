#pragma once

#include <QString>
#include <QStringList>

namespace b2b::catalogue {

// A character typed into the search box as it is inserted: upper case by
// Turkish rules, so "i" gives "İ" and "ı" gives "I" whatever the machine's
// own locale says.
QString turkishUpper(QStringView typed);

// The word search's call: the whole text to stoksearch when it holds no
// blank, else the words to stoksearchALL.
struct WordSearchCall {
    bool splitIntoWords = false;
    // One value (@SFIELD) or ten (@SFIELD1 to @SFIELD10), never NULL.
    QStringList values;
};

inline constexpr int kWordParameters = 10;

// Splits at every U+0020: n blanks give n + 1 words, empty words (leading,
// trailing or doubled blanks) kept in place, the unused parameters empty.
// Words beyond the tenth are appended to the tenth with a blank between
// them, so that nothing the dealer typed is dropped.
WordSearchCall wordSearchCall(const QString &text);

// What the criteria group holds. An empty text, or the pickers' empty first
// entry (passed as an empty text), is no criterion.
struct SearchCriteria {
    QString brand;             // "Araç Markası"
    QString model;             // "Araç Modeli"
    QString group;             // "Ürün Grubu"
    QString makerCode;         // "Üretici Kodu"
    QString oemCode;           // "OEM Kodu"
    QString secondCode;        // "İkinci Kod"
    bool campaignOnly = false; // "Kampanyalı"
    QString productCode;       // "Ürün Kodu"
    QString productName;       // "Ürün Adı"
};

inline constexpr int kCriteriaParameters = 9;

// @SFIELD1 to @SFIELD9 of stoksearchCATEGORY: each criterion behind its
// prefix ("Marka:FIAT"), an empty text where nothing was given.
QStringList criteriaParameters(const SearchCriteria &criteria);

} // namespace b2b::catalogue
