/*
 * Edits a FilterTree as a QTreeWidget whose items each carry a row of editors set with
 * setItemWidget: a join box for groups, and field box, operator box and value edit for conditions.
 * setTree rebuilds the whole widget from a FilterTree by recursing through addNode, and tree()
 * reads it back by recursing through nodeOf, so the row layouts built in addNode are what setJoin,
 * setCondition and nodeOf look up again. The only top-level item is the root group made by
 * setTree, which the constructor calls, so rootItem() is set from the start. Opening and saving go
 * through the dialog service and FilterTree's text form.
 */
#include "widgets/filterbuilderdialog.h"

#include "core/dialogs/dialogservice.h"
#include "core/dialogs/errorreport.h"
#include "widgets/gridtexts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace b2b::widgets {

namespace {

// Marks an item as a group in its data, so an empty group still counts as a group in targetGroup
// and nodeOf, which do not look at its children.
constexpr int kIsGroupRole = Qt::UserRole;

// Each entry keeps int(join) as its data; setJoin finds the entry by that data and nodeOf casts
// currentData back to FilterJoin, so this order only decides what is shown.
QComboBox *joinBox(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    for (FilterJoin join : {FilterJoin::And, FilterJoin::Or, FilterJoin::NotAnd, FilterJoin::NotOr})
        box->addItem(joinText(join), int(join));
    box->setAccessibleName(QString(GridTexts::appliesToConditions()));
    return box;
}

// Text for the value edit, the reverse of nodeOf's split on ';': a between rule on {"10", "20"}
// shows "10;20".
QString valuesText(const QStringList &values)
{
    return values.join(u';');
}

} // namespace

FilterBuilderDialog::FilterBuilderDialog(const QList<Field> &fields, const FilterTree &current,
                                         QWidget *parent)
    : QDialog(parent)
    , m_fields(fields)
    , m_tree(new QTreeWidget(this))
    , m_hint(new QLabel(GridTexts::pressToAddCondition(), this))
{
    setWindowTitle(GridTexts::filterBuilder());
    m_tree->setHeaderHidden(true);
    m_tree->setAccessibleName(GridTexts::filter());
    m_tree->setColumnCount(1);

    auto *addConditionButton = new QPushButton(GridTexts::addCondition(), this);
    auto *addGroupButton = new QPushButton(GridTexts::addGroup(), this);
    auto *removeButton = new QPushButton(GridTexts::removeRow(), this);
    auto *openButton = new QPushButton(GridTexts::open(), this);
    openButton->setToolTip(GridTexts::openFilter());
    auto *saveButton = new QPushButton(GridTexts::saveAs(), this);
    saveButton->setToolTip(GridTexts::saveFilter());
    auto *buttons = new QDialogButtonBox(this);
    // Accept and reject close the dialog through QDialog; only Apply is handled here, by the
    // lambda below.
    QPushButton *ok = buttons->addButton(GridTexts::ok(), QDialogButtonBox::AcceptRole);
    buttons->addButton(GridTexts::cancel(), QDialogButtonBox::RejectRole);
    QPushButton *apply = buttons->addButton(GridTexts::apply(), QDialogButtonBox::ApplyRole);
    ok->setDefault(true);

    auto *editing = new QHBoxLayout;
    for (QPushButton *button :
         {addConditionButton, addGroupButton, removeButton, openButton, saveButton})
        editing->addWidget(button);
    editing->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_hint);
    layout->addLayout(editing);
    layout->addWidget(buttons);

    connect(addConditionButton, &QPushButton::clicked, this, &FilterBuilderDialog::addCondition);
    connect(addGroupButton, &QPushButton::clicked, this, &FilterBuilderDialog::addGroup);
    connect(removeButton, &QPushButton::clicked, this, &FilterBuilderDialog::removeCurrentRow);
    connect(openButton, &QPushButton::clicked, this, &FilterBuilderDialog::openFilter);
    connect(saveButton, &QPushButton::clicked, this, &FilterBuilderDialog::saveFilter);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Emits a snapshot built by tree() and leaves the dialog open, so the dealer can keep editing
    // after applying.
    connect(apply, &QPushButton::clicked, this, [this] { Q_EMIT applied(tree()); });

    // Runs after m_tree and m_hint exist because it fills the one and calls updateHint, which
    // shows or hides the other.
    setTree(current);
    resize(640, 360);
}

QTreeWidgetItem *FilterBuilderDialog::rootItem() const
{
    return m_tree->topLevelItem(0);
}

void FilterBuilderDialog::setTree(const FilterTree &tree)
{
    // Everything is rebuilt, root included, so a tree read from a file fully replaces what was
    // shown.
    m_tree->clear();
    auto *root = new QTreeWidgetItem(m_tree);
    root->setData(0, kIsGroupRole, true);
    auto *row = new QWidget(m_tree);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *rootLabel = new QLabel(GridTexts::root(), row);
    layout->addWidget(rootLabel);
    // The join box is the only combo box in the root's row, which is how setJoin and nodeOf find
    // it with findChild.
    layout->addWidget(joinBox(row));
    layout->addWidget(new QLabel(GridTexts::appliesToConditions(), row));
    layout->addStretch(1);
    m_tree->setItemWidget(root, 0, row);
    // The row has to be set on the item first, since setJoin reaches the combo box through
    // itemWidget.
    setJoin(root, tree.root().join);
    for (const FilterNode &child : tree.root().children)
        addNode(root, child);
    m_tree->expandAll();
    m_tree->setCurrentItem(root);
    updateHint();
}

QTreeWidgetItem *FilterBuilderDialog::addNode(QTreeWidgetItem *group, const FilterNode &node)
{
    auto *item = new QTreeWidgetItem(group);
    item->setData(0, kIsGroupRole, node.isGroup);
    auto *row = new QWidget(m_tree);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    if (node.isGroup) {
        layout->addWidget(joinBox(row));
        layout->addWidget(new QLabel(GridTexts::appliesToConditions(), row));
    } else {
        auto *field = new QComboBox(row);
        // Shows the caption, or the name when there is no caption, but keeps the name as data;
        // that data is what setCondition matches and nodeOf stores in the rule.
        for (const Field &f : std::as_const(m_fields))
            field->addItem(f.caption.isEmpty() ? f.name : f.caption, f.name);
        field->setAccessibleName(GridTexts::filter());
        auto *op = new QComboBox(row);
        // Entries follow builderOperators() one to one, because nodeOf turns the current index
        // back into an operator by position in that list.
        for (const BuilderOperatorInfo &info : builderOperators())
            op->addItem(info.text, info.name);
        op->setAccessibleName(GridTexts::filter());
        auto *values = new QLineEdit(row);
        values->setPlaceholderText(GridTexts::emptyValue());
        values->setAccessibleName(GridTexts::emptyValue());
        layout->addWidget(field);
        layout->addWidget(op);
        layout->addWidget(values, 1);
        // Connected only after filling, so the editor's starting state comes from setCondition
        // below. If the operator index stays 0, no signal fires and the edit keeps its default
        // enabled state. Any nonzero count enables it, including -1 for the list operators.
        connect(op, &QComboBox::currentIndexChanged, values, [op, values] {
            const int wanted = builderOperators().value(op->currentIndex()).values;
            values->setEnabled(wanted != 0);
        });
    }
    // Group rows push their editors to the left; for conditions the value edit already takes the
    // spare width with its stretch of 1.
    layout->addStretch(node.isGroup ? 1 : 0);
    m_tree->setItemWidget(item, 0, row);
    // Children and values are set only after setItemWidget, since setJoin and setCondition read
    // the row through itemWidget.
    if (node.isGroup) {
        setJoin(item, node.join);
        for (const FilterNode &child : node.children)
            addNode(item, child);
    } else {
        setCondition(item, node.rule);
    }
    group->setExpanded(true);
    item->setExpanded(true);
    return item;
}

void FilterBuilderDialog::setJoin(QTreeWidgetItem *group, FilterJoin join)
{
    // For a group row the join box is the only combo box. If no entry has that data, findData
    // gives -1 and the box is left with no selection.
    auto *box = m_tree->itemWidget(group, 0)->findChild<QComboBox *>();
    box->setCurrentIndex(box->findData(int(join)));
}

void FilterBuilderDialog::setCondition(QTreeWidgetItem *condition, const FilterRule &rule)
{
    // boxes[0] is the field box and boxes[1] the operator box, in the order addNode creates them
    // in the row.
    const QList<QComboBox *> boxes = m_tree->itemWidget(condition, 0)->findChildren<QComboBox *>();
    // Qt::MatchFixedString compares strings without regard to case, so a rule on "price" selects a
    // field named "PRICE".
    const int field = boxes[0]->findData(rule.field(), Qt::UserRole, Qt::MatchFixedString);
    // A field the grid does not show (from a file) is kept under its name.
    if (field < 0 && !rule.field().isEmpty())
        boxes[0]->addItem(rule.field(), rule.field());
    // Index -1 means the field was not found. A non-empty unknown field was just appended, so
    // count() - 1 selects it. An empty field selects the last listed field, or nothing when there
    // are no fields.
    boxes[0]->setCurrentIndex(field >= 0 ? field : boxes[0]->count() - 1);
    boxes[1]->setCurrentIndex(boxes[1]->findData(builderOperator(rule.op()).name));
    m_tree->itemWidget(condition, 0)->findChild<QLineEdit *>()->setText(valuesText(rule.values()));
}

QTreeWidgetItem *FilterBuilderDialog::targetGroup() const
{
    // The root is the only top-level item and a condition always sits under a group, so the parent
    // taken below is never null.
    QTreeWidgetItem *current = m_tree->currentItem();
    if (!current)
        return rootItem();
    return current->data(0, kIsGroupRole).toBool() ? current : current->parent();
}

QTreeWidgetItem *FilterBuilderDialog::addCondition()
{
    // New conditions start on the first field with Equal and no values. With no fields the name is
    // empty, so setCondition leaves the field box on its last entry, if any.
    const QString field = m_fields.isEmpty() ? QString() : m_fields.front().name;
    QTreeWidgetItem *item =
        addNode(targetGroup(), FilterNode::condition(FilterRule(field, FilterOperator::Equal)));
    m_tree->setCurrentItem(item);
    updateHint();
    return item;
}

QTreeWidgetItem *FilterBuilderDialog::addGroup()
{
    QTreeWidgetItem *item = addNode(targetGroup(), FilterNode::group(FilterJoin::And));
    m_tree->setCurrentItem(item);
    updateHint();
    return item;
}

void FilterBuilderDialog::removeCurrentRow()
{
    QTreeWidgetItem *current = m_tree->currentItem();
    // The root is never removed, so rootItem() stays valid for targetGroup, updateHint and tree().
    if (!current || current == rootItem())
        return;
    // Deleting a QTreeWidgetItem also deletes its children, so removing a group drops everything
    // under it.
    delete current;
    updateHint();
}

void FilterBuilderDialog::updateHint()
{
    // Only direct children of the root count, so a root holding just an empty group hides the
    // hint.
    m_hint->setVisible(rootItem()->childCount() == 0);
}

FilterNode FilterBuilderDialog::nodeOf(QTreeWidgetItem *item) const
{
    QWidget *row = m_tree->itemWidget(item, 0);
    if (item->data(0, kIsGroupRole).toBool()) {
        FilterNode group =
            FilterNode::group(FilterJoin(row->findChild<QComboBox *>()->currentData().toInt()));
        for (int i = 0; i < item->childCount(); ++i)
            group.children.push_back(nodeOf(item->child(i)));
        return group;
    }
    const QList<QComboBox *> boxes = row->findChildren<QComboBox *>();
    // The position in the operator box is the position in builderOperators(), as addNode fills it.
    const BuilderOperatorInfo &info = builderOperators().value(boxes[1]->currentIndex());
    const QString text = row->findChild<QLineEdit *>()->text();
    QStringList values;
    // The count decides how the text is read. For 0 the text is ignored. For 1 the whole text is
    // one value, ';' included. For 2 or -1 it is split on ';'.
    if (info.values != 0)
        values = info.values == 1 ? QStringList{text} : text.split(u';');
    // Between rules always get exactly two values: "10;20;30" keeps "10" and "20", and "10"
    // becomes "10" and "".
    if (info.values == 2)
        values.resize(2);
    // Spaces around each value are dropped, so the list text "A; B" gives "A" and "B".
    for (QString &value : values)
        value = value.trimmed();
    return FilterNode::condition(FilterRule(boxes[0]->currentData().toString(), info.op, values));
}

FilterTree FilterBuilderDialog::tree() const
{
    // nodeOf on the root always returns a group, so FilterTree keeps it as the root without
    // wrapping it.
    return FilterTree(nodeOf(rootItem()));
}

void FilterBuilderDialog::openFilter()
{
    const std::optional<QString> path =
        dialogs::dialogs().openFile(GridTexts::openFilter(), GridTexts::filterFiles());
    // A cancelled pick leaves the dialog untouched.
    if (!path)
        return;
    QFile file(*path);
    std::optional<FilterTree> read;
    if (file.open(QIODevice::ReadOnly))
        read = FilterTree::fromText(QString::fromUtf8(file.readAll()));
    // A file that will not open and text that fromText rejects give the same error, and the shown
    // tree is kept in both cases.
    if (!read) {
        dialogs::reportError(GridTexts::cannotReadFilter());
        return;
    }
    setTree(*read);
}

void FilterBuilderDialog::saveFilter()
{
    const std::optional<QString> path = dialogs::dialogs().saveFile(
        GridTexts::saveFilter(), GridTexts::filterFiles(), GridTexts::untitledFilter());
    if (!path)
        return;
    QFile file(*path);
    // Truncate replaces an existing file's whole content with the text from toText.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(tree().toText().toUtf8()) < 0) {
        dialogs::reportError(QStringLiteral("Filtre \"%1\" dosyasına kaydedilemedi.")
                                 .arg(QDir::toNativeSeparators(*path)));
    }
}

} // namespace b2b::widgets
