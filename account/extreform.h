#pragma once

#include "account/statement.h"
#include "data/request.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;

namespace b2b::widgets {
class BusyState;
class DataGrid;
} // namespace b2b::widgets

namespace b2b::account {

// "Cari Hesap Ekstresi": the dealer's account movements of a date range with
// the running balance, the invoices' lines, the year's invoice total, and
// the statement as PDF or Excel. Made anew at every opening; nothing is
// read until "Sorgula", whose reads run as one request on the session
// thread while the screen shows "Sorgulanıyor…" with "İptal".
class TExtreForm : public QWidget {
    Q_OBJECT

public:
    TExtreForm(data::TDM &dm, QWidget *parent = nullptr);

    Statement &statement() { return m_statement; }
    QDateEdit *startDate() const { return m_start; }
    QDateEdit *endDate() const { return m_end; }
    QPushButton *queryButton() const { return m_query; }
    QPushButton *pdfButton() const { return m_pdf; }
    QPushButton *excelButton() const { return m_excel; }
    QLabel *gMarker() const { return m_gMarker; }
    widgets::DataGrid *grid() const { return m_grid; }
    QString statusText() const;

    // "Sorgula".
    void runQuery();
    // "İptal" while the query waits: the rows shown stay.
    void cancelQuery();
    bool isQuerying() const;
    widgets::BusyState *busyState() const { return m_busy; }
    // F11.
    void toggleGMarker();
    // The row's "Detaylar": the invoice's lines, for a domestic sales
    // invoice, read on the session thread. They are shown only if the
    // dealer is still on that invoice when they come, and asked for no
    // other "Detaylar" meanwhile.
    void openDetails(int sourceRow);
    // An entry of the "PDF"/"Excel" menus: the refusal before the first
    // "Sorgula", the save dialog, the invoices' lines of a detailed
    // statement read as a request, then the file written and the dealer
    // told how it went.
    void exportStatement(StatementLayout layout, Statement::FileKind kind);

private:
    QWidget *createTopPanel(QWidget *parent);
    void setUpGrid();
    // The latest query's answer, not cancelled.
    void queryAnswered(const StatementQuery &query, data::Answer<StatementAnswer> &answer);
    template <typename Job, typename Answered> void startRead(Job job, Answered answered);
    void writeExport(StatementLayout layout, Statement::FileKind kind, const QString &fileName,
                     const QList<StatementRow> &rows);

    Statement m_statement;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QPushButton *m_query = nullptr;
    QPushButton *m_pdf = nullptr;
    QPushButton *m_excel = nullptr;
    QLabel *m_gMarker = nullptr;
    widgets::DataGrid *m_grid = nullptr;
    QLabel *m_status = nullptr;
    data::TDM &m_dm;
    widgets::BusyState *m_busy = nullptr;
    data::RequestGate m_queryGate;
    data::Worker::Ticket m_queryRequest = 0;
};

} // namespace b2b::account
