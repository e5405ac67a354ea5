/*
 * Builds the statement screen and drives its reads. runQuery checks the range, prepares a
 * Statement query and sends it through requestWhileBusy, and queryAnswered shows the answer in the
 * grid and the status line. openDetails and exportStatement go through startRead, which shares the
 * query's BusyState, worker ticket and RequestGate. So only one read is pending at a time, and
 * cancelQuery stops whichever it is. An export writes its file on this thread, under a progress
 * dialog, once any extra invoice-line read has returned.
 */
#include "account/extreform.h"

#include "account/fatdetay.h"
#include "core/dialogs/dialogservice.h"
#include "core/dialogs/errorreport.h"
#include "data/datamodule.h"
#include "resources/pictures.h"
#include "widgets/busyrequest.h"
#include "widgets/busystate.h"
#include "widgets/datagrid.h"
#include "widgets/designfont.h"
#include "widgets/gridheader.h"
#include "widgets/gridview.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace b2b::account {

using widgets::GridColumn;

namespace {

constexpr int kTopPanelHeight = 41;
constexpr int kStatusPanelWidth = 500;
// This is the index of the "Detaylar" button column, which setUpGrid places first.
constexpr int kDetailsColumn = 0;
const QColor kDomesticInvoiceRow(255, 240, 245);

// The size is fixed in pixels rather than points.
QFont tahomaPixels(int pixels)
{
    QFont font = widgets::designFont(QStringLiteral("Tahoma"), 8);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

TExtreForm::TExtreForm(data::TDM &dm, QWidget *parent)
    : QWidget(parent)
    , m_statement(dm)
    , m_dm(dm)
{
    registerPictures();
    setWindowFlags(Qt::Widget); // no border: it fills the content host
    setFont(widgets::designFont(QStringLiteral("Tahoma"), 8));

    auto *options = new QGroupBox(QStringLiteral("Seçenekler"), this);
    auto *statement = new QGroupBox(QStringLiteral("Ekstre"), options);
    m_grid = new widgets::DataGrid(statement);
    setUpGrid();
    auto *statementLayout = new QVBoxLayout(statement);
    statementLayout->addWidget(m_grid);
    auto *optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(createTopPanel(options));
    optionsLayout->addWidget(statement, 1);

    auto *statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    m_status = new QLabel(statusBar);
    m_status->setFixedWidth(kStatusPanelWidth);
    m_status->setAccessibleName(QStringLiteral("Durum"));
    statusBar->addWidget(m_status);

    m_busy = new widgets::BusyState(this);
    // The busy state gets the three buttons built by createTopPanel, so those pointers must be set
    // before this line.
    m_busy->setControls({m_query, m_pdf, m_excel});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(options, 1);
    layout->addWidget(m_busy->statusLine());
    layout->addWidget(statusBar);

    // The screen takes F11 before its controls do.
    auto *f11 = new QShortcut(QKeySequence(Qt::Key_F11), this);
    // F11 fires while focus is anywhere in this screen or its children, and not elsewhere in the
    // main window.
    f11->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f11, &QShortcut::activated, this, &TExtreForm::toggleGMarker);
}

QWidget *TExtreForm::createTopPanel(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setFixedHeight(kTopPanelHeight);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    const QDate today = QDate::currentDate();
    const auto dateBox = [panel, row](const QString &label, QDate date) {
        auto *caption = new QLabel(label, panel);
        auto *box = new QDateEdit(date, panel);
        box->setCalendarPopup(true);
        box->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        box->setAccessibleName(label);
        caption->setBuddy(box);
        row->addWidget(caption);
        row->addWidget(box);
        return box;
    };
    // The range defaults to the first of January of the current year through today, so a first
    // "Sorgula" covers the year so far.
    m_start = dateBox(QStringLiteral("Başlangıç :"), QDate(today.year(), 1, 1));
    m_end = dateBox(QStringLiteral("Bitiş :"), today);

    m_query = new QPushButton(QIcon(QStringLiteral(":/pictures/search.png")),
                              QStringLiteral("Sorgula"), panel);
    m_query->setAccessibleName(m_query->text());
    connect(m_query, &QPushButton::clicked, this, &TExtreForm::runQuery);
    row->addWidget(m_query);

    // Each export button gets its own two-entry menu, with the file kind captured per button, so
    // PDF and Excel share exportStatement.
    const auto menuButton = [this, panel, row](const QString &caption, const QString &picture,
                                               Statement::FileKind kind) {
        auto *button =
            new QPushButton(QIcon(u":/pictures/"_s + picture + u".png"_s), caption, panel);
        button->setAccessibleName(caption);
        auto *menu = new QMenu(button);
        menu->addAction(QStringLiteral("Detaylı Ekstre"), this,
                        [this, kind] { exportStatement(StatementLayout::Detailed, kind); });
        menu->addAction(QStringLiteral("Detaysız Ekstre"), this,
                        [this, kind] { exportStatement(StatementLayout::Summary, kind); });
        button->setMenu(menu);
        row->addWidget(button);
        return button;
    };
    m_pdf = menuButton(QStringLiteral("PDF"), QStringLiteral("pdf"), Statement::FileKind::Pdf);
    m_excel =
        menuButton(QStringLiteral("Excel"), QStringLiteral("excel"), Statement::FileKind::Workbook);
    row->addStretch(1);

    // The marker's visibility is read by runQuery and changes the query Statement prepares.
    m_gMarker = new QLabel(QStringLiteral("G"), panel);
    QFont marker = m_gMarker->font();
    marker.setBold(true);
    marker.setPixelSize(37);
    m_gMarker->setFont(marker);
    m_gMarker->setStyleSheet(QStringLiteral("color: green"));
    m_gMarker->setAccessibleName(QStringLiteral("G"));
    m_gMarker->hide();
    row->addWidget(m_gMarker);
    return panel;
}

void TExtreForm::setUpGrid()
{
    m_grid->setAccessibleName(QStringLiteral("Ekstre"));
    m_grid->setDataset(&m_statement.rows());
    const auto centred = [](const QString &field, const QString &caption, int width) {
        return GridColumn{
            .field = field, .caption = caption, .width = width, .alignment = Qt::AlignCenter};
    };
    const auto amount = [](const QString &field, const QString &caption, int width) {
        return GridColumn{.field = field,
                          .caption = caption,
                          .width = width,
                          .alignment = Qt::AlignRight | Qt::AlignVCenter};
    };
    // The column has no field and draws a button in every row. It is kept out of customising so
    // that it stays at kDetailsColumn.
    GridColumn details{.caption = QStringLiteral("Detaylar"), .width = 168};
    details.kind = widgets::ColumnKind::Button;
    details.buttonText = QStringLiteral("Detaylar");
    details.buttonIcon = QIcon(QStringLiteral(":/pictures/report.png"));
    details.handCursor = true;
    details.customizable = false;
    m_grid->setColumns(
        {details, centred(QStringLiteral("HAR_FIS_TIPI"), QStringLiteral("Evrak Tipi"), 121),
         centred(QStringLiteral("HAR_EVRAK_NO"), QStringLiteral("Evrak No"), 111),
         centred(QStringLiteral("HAR_ISLEM_TARIHI"), QStringLiteral("İşlem Tarihi"), 76),
         centred(QStringLiteral("HAR_ISLEM_TIPI"), QStringLiteral("B/A"), 69),
         centred(QStringLiteral("HAR_IZAH"), QStringLiteral("İşlem Açıklaması"), 222),
         amount(QStringLiteral("HAR_TUTAR_YEREL"), QStringLiteral("İşlem Tutarı (TL)"), 207),
         amount(kRunningBalance.toString(), QStringLiteral("Bakiye (TL)"), 28)});
    m_grid->header()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->header()->setFont(tahomaPixels(16));
    m_grid->view()->setFont(tahomaPixels(15));
    // Rows that Statement::isShown rejects stay in the dataset but are hidden from the grid.
    m_grid->setRowFilter([this](int row) { return m_statement.isShown(row); });
    // Rows whose document type counts as a domestic invoice get the pink background. std::nullopt
    // leaves every other row in the grid's default colours.
    m_grid->setRowColorizer([this](int row) -> std::optional<widgets::RowColors> {
        if (!Statement::isDomesticInvoice(
                m_statement.rows().value(row, u"HAR_FIS_TIPI").toString()))
            return std::nullopt;
        return widgets::RowColors{kDomesticInvoiceRow, Qt::black};
    });
    // Only the first column opens details. The signal carries the dataset row.
    connect(m_grid, &widgets::DataGrid::buttonClicked, this, [this](int column, int sourceRow) {
        if (column == kDetailsColumn)
            openDetails(sourceRow);
    });
}

QString TExtreForm::statusText() const
{
    return m_status->text();
}

bool TExtreForm::isQuerying() const
{
    return m_busy->isBusy();
}

void TExtreForm::runQuery()
{
    // This also returns while a "Detaylar" or export read is pending, since they share the busy
    // state.
    if (isQuerying())
        return;
    if (const std::optional<QString> refusal =
            Statement::rangeRefusal(m_start->date(), m_end->date())) {
        dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), *refusal,
                                   dialogs::MessageIcon::Warning);
        return;
    }
    // The query is built here from the dates and the marker and copied into both lambdas. The
    // answer is therefore shown for the range that was asked, not the boxes' current dates.
    const StatementQuery query =
        m_statement.prepareQuery(m_start->date(), m_end->date(), !m_gMarker->isHidden());
    // cancelQuery hands the returned ticket to the worker, and it invalidates m_queryGate.
    m_queryRequest = widgets::requestWhileBusy(
        *m_busy,
        {.text = widgets::BusyState::queryingText(),
         .cancel = [this] { cancelQuery(); },
         .gate = &m_queryGate},
        m_dm.ByteData, this,
        [query](data::Connection &session) { return Statement::runQuery(query, session); },
        [this, query](data::Answer<StatementAnswer> &answer) { queryAnswered(query, answer); });
}

void TExtreForm::queryAnswered(const StatementQuery &query, data::Answer<StatementAnswer> &answer)
{
    // On failure the earlier rows are cleared, yet showAnswer still runs, so the status line
    // reports the outcome.
    if (answer.failed())
        m_statement.clearRows();
    const QString status = m_statement.showAnswer(query, std::move(answer.value()));
    m_grid->bestFitColumns();
    repaint();
    m_status->setText(status);
}

void TExtreForm::cancelQuery()
{
    if (!isQuerying())
        return;
    // Busy ends whether or not the worker stops the read. Invalidating the gate makes startRead's
    // isLatest check drop any answer that still arrives, and the gate is also given to
    // requestWhileBusy for the query.
    m_dm.ByteData.worker().cancel(m_queryRequest);
    m_queryGate.invalidate();
    m_busy->end();
}

void TExtreForm::toggleGMarker()
{
    m_gMarker->setVisible(m_gMarker->isHidden());
}

// The reads of "Detaylar" and of a detailed export wait on the session
// thread as "Sorgula" does, with the same "İptal"; `answered` gets the
// answer unless it was cancelled.
template <typename Job, typename Answered> void TExtreForm::startRead(Job job, Answered answered)
{
    using Result = data::RequestResult<Job>;
    // Each read takes a fresh ticket. A later read, or cancelQuery's invalidate, makes this one
    // stale, and its answer is then ignored without touching the busy state.
    const data::RequestGate::Ticket ticket = m_queryGate.next();
    m_busy->begin(widgets::BusyState::queryingText(), [this] { cancelQuery(); });
    m_queryRequest =
        data::request(m_dm.ByteData, this, std::move(job),
                      [this, ticket, answered = std::move(answered)](data::Answer<Result> &answer) {
                          if (!m_queryGate.isLatest(ticket))
                              return;
                          // Only the latest read ends busy, so a stale answer cannot end a newer
                          // read's wait.
                          m_busy->end();
                          if (!answer.isCancelled())
                              dialogs::reportingFailure([&] { answered(answer.value()); });
                      });
}

void TExtreForm::openDetails(int sourceRow)
{
    if (isQuerying())
        return;
    // The answer later checks that this row is still the current one.
    m_grid->setCurrentSourceRow(sourceRow);
    const std::optional<Statement::LinesRequest> lines = m_statement.linesRequest(sourceRow);
    // Statement gives no request for a row without lines to read, so nothing starts.
    if (!lines)
        return;
    startRead([fetch = lines->fetch](data::Connection &session) { return fetch.run(session); },
              [this, asked = *lines](data::Fetched &fetched) {
                  // The lines of an invoice the dealer has left are not shown.
                  if (!m_statement.isDocumentOf(asked, m_grid->currentSourceRow()))
                      return;
                  // The lines fill the statement's invoice-lines dataset, which the modal
                  // TFatDetay shows. exec blocks until it closes.
                  m_statement.showLines(std::move(fetched));
                  TFatDetay window(m_statement.invoiceLines(), this);
                  window.grid()->bestFitColumns();
                  window.exec();
              });
}

void TExtreForm::exportStatement(StatementLayout layout, Statement::FileKind kind)
{
    if (isQuerying())
        return;
    if (const std::optional<QString> refusal = m_statement.exportRefusal()) {
        dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), *refusal);
        return;
    }
    const Statement::SaveQuestion question = m_statement.saveQuestion(kind);
    const std::optional<QString> chosen =
        dialogs::dialogs().saveFile(question.caption, question.filter, question.suggestedName);
    // Cancelling the save dialog, or giving a blank name, ends the export.
    if (!chosen || chosen->isEmpty())
        return;
    const QString fileName = m_statement.chooseFile(kind, *chosen);
    Statement::ReportRowsRead read = m_statement.prepareReportRows(layout);
    // When no further queries are needed, the file is written at once from the prepared rows, with
    // no session-thread read.
    if (read.queries.isEmpty()) {
        writeExport(layout, kind, fileName, read.rows);
        return;
    }
    // Otherwise the invoice lines are read through startRead, under "Sorgula"'s busy state and
    // cancel. withInvoiceLines merges the answers into the rows before writing.
    startRead([read](data::Connection &session) { return Statement::runReportRows(read, session); },
              [this, read, layout, kind, fileName](const QList<sql::ExecResult> &answers) {
                  writeExport(layout, kind, fileName, Statement::withInvoiceLines(read, answers));
              });
}

void TExtreForm::writeExport(StatementLayout layout, Statement::FileKind kind,
                             const QString &fileName, const QList<StatementRow> &rows)
{
    // There is no cancel button, and the 0..0 range draws an indeterminate bar. A minimum duration
    // of 0 makes it appear as soon as show() runs.
    QProgressDialog progress(QStringLiteral("Dosyanız hazırlanıyor…"), QString(), 0, 0, this);
    progress.setWindowTitle(QStringLiteral("Lütfen Bekleyiniz"));
    progress.setMinimumDuration(0);
    progress.setWindowModality(Qt::WindowModal);
    const Statement::Exported exported =
        m_statement.writeExport(layout, kind, fileName, rows, [&progress](bool busy) {
            if (busy) {
                progress.show();
                // Non-input events are processed so the dialog paints while the write runs on this
                // thread.
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            } else {
                progress.hide();
            }
        });
    // Failure gets an error icon and success a plain message, both with Statement's text.
    if (exported.failed)
        dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), exported.message,
                                   dialogs::MessageIcon::Error);
    else
        dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), exported.message);
}

} // namespace b2b::account
