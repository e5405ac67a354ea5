#include "catalogue/uppercaseedit.h"

#include "catalogue/searchtext.h"

#include <QKeyEvent>

namespace b2b::catalogue {

UpperCaseEdit::UpperCaseEdit(bool swallowEnter, QWidget *parent)
    : QLineEdit(parent)
    , m_swallowEnter(swallowEnter)
{
    // textEdited covers typing, pasting and dropping alike; setText() from
    // the program is taken as it is.
    connect(this, &QLineEdit::textEdited, this, &UpperCaseEdit::upperCaseEdited);
}

void UpperCaseEdit::upperCaseEdited(const QString &text)
{
    const QString upper = turkishUpper(text);
    if (upper == text)
        return;
    // Upper-casing may lengthen the text ("ß" → "SS"); the cursor keeps its
    // distance from the end, which is where typing happens.
    const qsizetype fromEnd = text.size() - cursorPosition();
    setText(upper);
    setCursorPosition(int(upper.size() - fromEnd));
}

void UpperCaseEdit::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (m_swallowEnter && enter) {
        event->accept();
        Q_EMIT enterPressed();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace b2b::catalogue
