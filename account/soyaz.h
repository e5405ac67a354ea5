#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace b2b::account {

// "Şikayet - Öneri": one message of the dealer, to write (the left group
// alone) or to read together with the supplier's answer (both groups).
// The list prepares it before every showing.
class TSO_Yaz : public QDialog {
    Q_OBJECT

public:
    enum class Mode { Write, Read };

    explicit TSO_Yaz(QWidget *parent = nullptr);

    // Empty boxes to type into; the answer box keeps its last text outside
    // the visible width.
    void prepareWrite();
    // The message and its answer, read-only; a missing answer shows empty.
    void prepareRead(const QString &subject, const QString &text, const QString &answer);

    Mode mode() const { return m_mode; }
    QString subject() const;
    QString text() const;

    QGroupBox *messageGroup() const { return m_messageGroup; }
    QGroupBox *answerGroup() const { return m_answerGroup; }
    QLineEdit *subjectBox() const { return m_subject; }
    QPlainTextEdit *textBox() const { return m_text; }
    QPlainTextEdit *answerBox() const { return m_answer; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void confirm();
    void setWidth(int width);

    Mode m_mode = Mode::Write;
    QGroupBox *m_messageGroup;
    QGroupBox *m_answerGroup;
    QLineEdit *m_subject;
    QPlainTextEdit *m_text;
    QPlainTextEdit *m_answer;
    QWidget *m_bottom;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
};

} // namespace b2b::account
