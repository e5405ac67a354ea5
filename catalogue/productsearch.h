#pragma once

#include "catalogue/searchtext.h"
#include "data/dataset.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace b2b::data {
class TDM;
} // namespace b2b::data

namespace b2b::catalogue {

// A search as the GUI thread takes it: the procedure whose rows it fills and
// its call with a snapshot of every parameter, to run on the session thread.
struct PreparedSearch {
    data::StoredProc *procedure = nullptr;
    data::Fetch fetch;
};

// The searches of the product search screen. Each sets every parameter of
// its procedure's dataset and reads its rows; the dataset filled becomes the
// active result set, the one the grid shows and whose current row the
// detail viewer, the basket add and the history read in the mode "SEARCH".
// Database errors are thrown as DatabaseError; a search text with a
// character outside the Turkish code page is refused with a CodecError
// before anything is sent.
//
// A search runs in two halves for the screen, which must not wait:
// prepare...() on the GUI thread, the fetch as a request, showResult() with
// its answer. wordSearch() and criteriaSearch() do all three at once.
class ProductSearch {
public:
    explicit ProductSearch(data::TDM &dm)
        : m_dm(dm)
    {}

    // stoksearch with the whole text, or stoksearchALL with its words.
    PreparedSearch prepareWordSearch(const QString &text);
    // stoksearchCATEGORY with the criteria behind their prefixes.
    PreparedSearch prepareCriteriaSearch(const SearchCriteria &criteria);
    // Loads the answer into the search's procedure, which becomes the
    // active result set.
    data::StoredProc &showResult(const PreparedSearch &search, data::Fetched answer);

    data::StoredProc &wordSearch(const QString &text);
    data::StoredProc &criteriaSearch(const SearchCriteria &criteria);

    // Null until the first search.
    data::StoredProc *activeResultSet() const { return m_active; }

    // "Ekranı  Temizle": the active result set is closed, the grid empties.
    void clearResults();

    // The pickers' reads, for requests (docs/architecture.md, "Threads"):
    // taken here, run on the session thread, their entries read from the
    // answer by pickerValues(). The brand picker's entries come in the
    // order the database returns them; the models of a brand and the
    // product groups of a model sorted.
    data::Fetch brandsRead() const;
    data::Fetch modelsRead(const QString &brand) const;
    data::Fetch groupsRead(const QString &model) const;
    // The first column of a picker's read, without NULLs (without the
    // picker's empty first entry).
    static QStringList pickerValues(const data::Fetched &fetched);

private:
    PreparedSearch prepare(data::StoredProc &procedure, const QStringList &values);
    data::StoredProc &runNow(const PreparedSearch &search);
    data::Fetch pickerRead(const QString &statement, QStringView param = {},
                           const QString &value = {}) const;

    data::TDM &m_dm;
    data::StoredProc *m_active = nullptr;
};

// One column of the result grid, as it is set again after every search.
struct ResultColumn {
    QString field; // empty for the "Sepete Ekle" button column
    QString caption;
    bool shown = true;
    int width = 0; // pixels; 0 leaves the grid's default
    QString displayFormat;
};

// The seventeen columns of the result grid in their order. Columns 5, 8,
// 10, 11, 12 and 13 are hidden again after every search even when the
// dealer had shown them; column 16 is never offered to the dealer.
QList<ResultColumn> searchResultColumns();

// The column under which the footer counts the rows.
inline constexpr int kSearchCountColumn = 2;

// Display formats set on the fields of every result set just opened
// (field, pattern); the detail viewer shows DOVIZLITL with it.
QList<std::pair<QString, QString>> searchFieldFormats();

} // namespace b2b::catalogue
