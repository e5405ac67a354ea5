#pragma once

#include "widgets/columnfilter.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace b2b::widgets {

// "Özel filtre": one or two conditions on a column, joined by VE or VEYA.
// A value that cannot be compared with the column's cells (letters for a
// number column) is refused with "Geçersiz değer" and the dialog stays open.
class CustomFilterDialog : public QDialog {
    Q_OBJECT

public:
    // `sample` is a value of the column (its kind decides what a valid
    // value is); `current` fills the dialog when it is a custom filter.
    CustomFilterDialog(const QString &caption, const QVariant &sample, const ColumnFilter &current,
                       QWidget *parent = nullptr);

    ColumnFilter filter() const;

    // The parts a caller (or a test) fills in, by condition 0 or 1.
    QComboBox *operatorBox(int condition) const { return m_rows[condition].op; }
    QLineEdit *valueEdit(int condition) const { return m_rows[condition].value; }
    QRadioButton *orButton() const { return m_or; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *errorLabel() const { return m_error; }

    void accept() override;

private:
    struct ConditionRow {
        QComboBox *op = nullptr;
        QLineEdit *value = nullptr;
        QLabel *andWord = nullptr;
        QLineEdit *secondValue = nullptr;
    };

    ConditionRow makeRow(bool optional);
    void updateRow(const ConditionRow &row);
    std::optional<FilterCondition> condition(int index) const;
    void fill(const ConditionRow &row, const FilterCondition &condition);

    QVariant m_sample;
    ConditionRow m_rows[2];
    QRadioButton *m_and;
    QRadioButton *m_or;
    QLabel *m_error;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace b2b::widgets
