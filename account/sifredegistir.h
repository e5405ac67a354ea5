#pragma once

#include "account/passwordchange.h"

#include <QDialog>

class QGridLayout;
class QLineEdit;
class QPushButton;

namespace b2b::data {
class TDM;
}

namespace b2b::account {

// "Şifre Değiştir": the dealer types the current password and the new one
// twice. The boxes are emptied after every attempt and on cancel, so no
// password stays in the window between showings.
class TSifreDegistir : public QDialog {
    Q_OBJECT

public:
    TSifreDegistir(data::TDM &dm, PasswordChange::StoredHook stored, QWidget *parent = nullptr);

    QLineEdit *currentBox() const { return m_current; }
    QLineEdit *newBox() const { return m_new; }
    QLineEdit *repeatBox() const { return m_repeat; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Escape and "İptal" end here too.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void confirm();
    void finished(const PasswordChange::Result &result);
    void emptyBoxes();
    QLineEdit *addPasswordRow(QGridLayout *layout, const QString &label);

    PasswordChange m_change;
    QLineEdit *m_current = nullptr;
    QLineEdit *m_new = nullptr;
    QLineEdit *m_repeat = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace b2b::account
