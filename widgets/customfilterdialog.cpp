/*
 * Builds the custom filter dialog and turns what the dealer typed into a ColumnFilter. Each of the
 * two rows has an operator box, a value edit, an "and" label and a second value edit, with the
 * AND/OR choice on the line between them. Changing an operator re-enables or hides the row's edits
 * through updateRow. The constructor prefills the rows from a custom filter. accept checks every
 * chosen condition against the column's sample value and stays open on a mismatch. The caller
 * reads filter() after acceptance.
 */
#include "widgets/customfilterdialog.h"

#include "widgets/gridtexts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace b2b::widgets {

CustomFilterDialog::CustomFilterDialog(const QString &caption, const QVariant &sample,
                                       const ColumnFilter &current, QWidget *parent)
    : QDialog(parent)
    , m_sample(sample)
    , m_and(new QRadioButton(GridTexts::dialogAnd(), this))
    , m_or(new QRadioButton(GridTexts::dialogOr(), this))
    , m_error(new QLabel(GridTexts::invalidValue(), this))
    , m_ok(new QPushButton(GridTexts::ok(), this))
    , m_cancel(new QPushButton(GridTexts::cancel(), this))
{
    setWindowTitle(GridTexts::customFilter());
    // Removes the title-bar help button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(GridTexts::showRowsWhere(), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    layout->addWidget(new QLabel(caption, this));

    auto *conditions = new QGridLayout;
    // Only the second row gets the empty "no condition" entry; the first must always name an
    // operator.
    m_rows[0] = makeRow(false);
    m_rows[1] = makeRow(true);
    auto addRow = [&](const ConditionRow &row, int line) {
        conditions->addWidget(row.op, line, 0);
        conditions->addWidget(row.value, line, 1);
        conditions->addWidget(row.andWord, line, 2);
        conditions->addWidget(row.secondValue, line, 3);
    };
    addRow(m_rows[0], 0);
    auto *join = new QHBoxLayout;
    join->addWidget(m_and);
    join->addWidget(m_or);
    join->addStretch();
    conditions->addLayout(join, 1, 0, 1, 4);
    addRow(m_rows[1], 2);
    layout->addLayout(conditions);
    // AND is the join when nothing else is loaded.
    m_and->setChecked(true);

    layout->addWidget(new QLabel(
        GridTexts::use() + QStringLiteral(" _ ") + GridTexts::anySingleCharacter(), this));
    layout->addWidget(new QLabel(
        GridTexts::use() + QStringLiteral(" % ") + GridTexts::anySeriesOfCharacters(), this));

    QPalette warning = m_error->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    m_error->setPalette(warning);
    // The error label is hidden until a typed value fails in accept.
    m_error->hide();
    layout->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    // Enter presses OK, which goes through the accept override and its check.
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &CustomFilterDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CustomFilterDialog::reject);

    // Only custom filters prefill the dialog; a picked value or a blanks filter leaves the default
    // rows.
    if (current.kind() == ColumnFilter::Kind::Custom) {
        fill(m_rows[0], current.first());
        if (current.second())
            fill(m_rows[1], *current.second());
        (current.joinsWithOr() ? m_or : m_and)->setChecked(true);
    }
    // Called directly because fill may select the index already current, which emits no
    // currentIndexChanged; this also sets up the rows when nothing was filled.
    updateRow(m_rows[0]);
    updateRow(m_rows[1]);
}

CustomFilterDialog::ConditionRow CustomFilterDialog::makeRow(bool optional)
{
    ConditionRow row;
    row.op = new QComboBox(this);
    // The second condition may be left out: its list starts with an empty entry.
    if (optional)
        row.op->addItem(QString(), -1);
    for (FilterOperator op : filterOperators())
        row.op->addItem(operatorText(op), int(op));
    row.value = new QLineEdit(this);
    row.andWord = new QLabel(GridTexts::andWord(), this);
    row.secondValue = new QLineEdit(this);
    // The row is captured by value, a copy of its four widget pointers, which live as long as the
    // dialog.
    connect(row.op, &QComboBox::currentIndexChanged, this, [this, row] { updateRow(row); });
    return row;
}

void CustomFilterDialog::updateRow(const ConditionRow &row)
{
    const int code = row.op->currentData().toInt();
    // For the empty entry `used` is false, and the `&&` keeps the cast -1 away from
    // operatorTakesValue.
    const bool used = code >= 0;
    const auto op = FilterOperator(code);
    row.value->setEnabled(used && operatorTakesValue(op));
    const bool range = used && operatorTakesSecondValue(op);
    row.andWord->setVisible(range);
    row.secondValue->setVisible(range);
}

void CustomFilterDialog::fill(const ConditionRow &row, const FilterCondition &condition)
{
    row.op->setCurrentIndex(row.op->findData(int(condition.op())));
    row.value->setText(condition.value());
    row.secondValue->setText(condition.secondValue());
}

std::optional<FilterCondition> CustomFilterDialog::condition(int index) const
{
    const ConditionRow &row = m_rows[index];
    const int code = row.op->currentData().toInt();
    // The empty entry of the second row gives no condition, so filter() builds a one-condition
    // filter.
    if (code < 0)
        return std::nullopt;
    return FilterCondition(FilterOperator(code), row.value->text(), row.secondValue->text());
}

ColumnFilter CustomFilterDialog::filter() const
{
    // The first row has no -1 entry, so condition(0) has a value whenever an operator is selected.
    return ColumnFilter::custom(*condition(0), condition(1), m_or->isChecked());
}

void CustomFilterDialog::accept()
{
    for (int index = 0; index < 2; ++index) {
        const std::optional<FilterCondition> typed = condition(index);
        // An unused second row is skipped. The first failing row gets the focus and the dialog
        // stays open.
        if (typed && !typed->fitsValuesLike(m_sample)) {
            m_error->show();
            m_rows[index].value->setFocus();
            return;
        }
    }
    QDialog::accept();
}

} // namespace b2b::widgets
