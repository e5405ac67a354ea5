#pragma once

#include <QLineEdit>

namespace b2b::catalogue {

// A text field that holds upper case by Turkish rules: whatever is typed or
// pasted is upper-cased as it goes in, so "i" shows "İ" and "ı" shows "I".
// With `swallowEnter` the Enter key runs `enterPressed()` and goes no
// further (the search box runs its search on it).
class UpperCaseEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit UpperCaseEdit(bool swallowEnter = false, QWidget *parent = nullptr);

Q_SIGNALS:
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void upperCaseEdited(const QString &text);

    bool m_swallowEnter;
};

} // namespace b2b::catalogue
