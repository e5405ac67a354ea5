#pragma once

#include "widgets/filtertree.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace b2b::widgets {

// "Filtre hazırlayıcı": the dealer's filter as a tree of conditions and
// groups under the root ("<kök>"), each group joined by VE / VEYA / VE
// DEĞİL / VEYA DEĞİL. A condition is a field, an operator and its values
// (the two ends of "arasında" and the list of "içinde olan" separated by
// ';'). Filters are opened from and saved to .flt files; "Uygula" applies
// the filter without closing, "Tamam" applies and closes.
//
// The dialog only edits: the tree, its test and its file text are
// FilterTree's.
class FilterBuilderDialog : public QDialog {
    Q_OBJECT

public:
    struct Field {
        QString name;
        QString caption;
    };

    FilterBuilderDialog(const QList<Field> &fields, const FilterTree &current,
                        QWidget *parent = nullptr);

    FilterTree tree() const;
    void setTree(const FilterTree &tree);

    QTreeWidget *treeWidget() const { return m_tree; }
    QTreeWidgetItem *rootItem() const;
    // Adds a condition or group to the group of the current row (the root
    // when none), and makes it current.
    QTreeWidgetItem *addCondition();
    QTreeWidgetItem *addGroup();
    void removeCurrentRow();
    // The parts of a row, for the dealer's keys and for tests.
    void setJoin(QTreeWidgetItem *group, FilterJoin join);
    void setCondition(QTreeWidgetItem *condition, const FilterRule &rule);

    // Through the dialog service: pick a .flt file and show its filter, or
    // write the filter shown to one.
    void openFilter();
    void saveFilter();

Q_SIGNALS:
    void applied(const b2b::widgets::FilterTree &tree);

private:
    QTreeWidgetItem *addNode(QTreeWidgetItem *group, const FilterNode &node);
    QTreeWidgetItem *targetGroup() const;
    FilterNode nodeOf(QTreeWidgetItem *item) const;
    void updateHint();

    QList<Field> m_fields;
    QTreeWidget *m_tree;
    QLabel *m_hint;
};

} // namespace b2b::widgets
