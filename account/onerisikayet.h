#pragma once

#include "account/feedback.h"

#include <QDialog>

class QLayout;
class QPushButton;

namespace b2b::data {
class TDM;
}

namespace b2b::widgets {
class BusyState;
class DataGrid;
} // namespace b2b::widgets

namespace b2b::account {

class TSO_Yaz;

// "Öneri ve Şikayet": the dealer's messages to the supplier with their
// answers, re-read every minute while shown; a new message is written and
// an answer read in the message dialog.
class TOneriSikayet : public QDialog {
    Q_OBJECT

public:
    explicit TOneriSikayet(data::TDM &dm, QWidget *parent = nullptr);
    ~TOneriSikayet() override;

    Feedback &feedback() { return m_feedback; }
    TSO_Yaz *messageDialog() const { return m_dialog; }
    widgets::DataGrid *grid() const { return m_grid; }
    QPushButton *newButton() const { return m_newButton; }
    QPushButton *answerButton() const { return m_answerButton; }
    QPushButton *refreshButton() const { return m_refreshButton; }
    widgets::BusyState &busyState() const { return *m_busy; }

    // "Yeni İleti", "Cevap Görüntüle" and "Yenile".
    void writeNew();
    void showAnswer();
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPushButton *addButton(QLayout *layout, const QString &caption, const QString &picture);
    // Runs `job` (giving the list's rows) on the session thread with the
    // list busy, and shows its rows unless the list was closed meanwhile.
    template <typename Job> void request(const QString &waitText, Job job);

    data::TDM &m_dm;
    widgets::BusyState *m_busy;
    Feedback m_feedback;
    TSO_Yaz *m_dialog;
    widgets::DataGrid *m_grid;
    QPushButton *m_newButton = nullptr;
    QPushButton *m_answerButton = nullptr;
    QPushButton *m_refreshButton = nullptr;
};

} // namespace b2b::account
