#pragma once

#include <QFrame>
#include <QStringList>

class QListView;
class QModelIndex;

namespace b2b::widgets {

// The drop-down of a column's filter button: "Hepsi", "Özel...", the blank
// and non-blank choices, the filter builder, then the column's distinct values. One list view
// over plain texts, so a column of 100,000 different codes opens at once.
class FilterPopup : public QFrame {
    Q_OBJECT

public:
    enum class Choice { All, Custom, Blanks, NonBlanks, Builder, Value };

    FilterPopup(const QStringList &shownValues, QWidget *parent);

    QListView *list() const { return m_list; }
    QStringList entries() const;
    // What picking the entry at `row` does; the popup closes after it.
    void choose(int row);

Q_SIGNALS:
    // For Choice::Value, `valueIndex` is the position in the shown values.
    void chosen(b2b::widgets::FilterPopup::Choice choice, int valueIndex);

private:
    void chooseIndex(const QModelIndex &index);

    QListView *m_list;
};

} // namespace b2b::widgets
