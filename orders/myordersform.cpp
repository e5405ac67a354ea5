/*
 * Builds the "Siparişlerim" widget: a row of four report buttons above the orders grid, which
 * carries the lines grid as its detail. Both grids write their notes column through MyOrders, and
 * each grid has a row menu: reorder on the orders, the comment dialog on the lines. The data work
 * goes through m_actions; this widget adds the dialogs, messages and windows around it. Rows are
 * read again whenever the program shows the widget, not when the window system shows it again.
 */
#include "orders/myordersform.h"

#include "core/dialogs/dialogservice.h"
#include "core/dialogs/errorreport.h"
#include "data/datamodule.h"
#include "data/sql/databaseerror.h"
#include "orders/orderdetailform.h"
#include "orders/quickorderform.h"
#include "report/reportprinting.h"
#include "resources/pictures.h"
#include "widgets/datagrid.h"
#include "widgets/designfont.h"
#include "widgets/gridview.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace b2b::orders {

using widgets::GridColumn;
using widgets::SummaryKind;

namespace {

constexpr int kActionsHeight = 73;
// The height given to the lines grid when it opens under an order row.
constexpr int kLinesHeight = 220;
// Footer format of both grids' money sums: two decimals followed by TL.
const QString kMoneyTotal = QStringLiteral("#,##0.00 TL");

// Writes a note typed into a grid; a refused write is reported and the
// cell goes back to what the database holds.
widgets::DataGrid::EditHandler noteWriter(std::function<void(int, const QVariant &)> write)
{
    // Returns true when the write went through; only sql::DatabaseError is caught here, so any
    // other exception leaves the handler.
    return [write = std::move(write)](int row, const QString &, const QVariant &text) {
        try {
            write(row, text);
            return true;
        } catch (const sql::DatabaseError &error) {
            dialogs::reportError(error.message());
            return false;
        }
    };
}

} // namespace

TMyOrdersForm::TMyOrdersForm(data::TDM &dm, std::function<void()> basketChanged, QWidget *parent)
    : QWidget(parent)
    , m_actions(dm)
    , m_dm(dm)
    , m_basketChanged(std::move(basketChanged))
{
    registerPictures();
    setWindowFlags(Qt::Widget); // no border: it fills the content host
    setFont(widgets::designFont(QStringLiteral("Tahoma"), 8));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(createActionsGroup());
    layout->addWidget(createOrdersGroup(), 1);
    // Failures of the lines' background reads go to the same error reporter as the other failures.
    connect(&m_actions.linesFollower(), &data::DetailFollower::failed, this, &dialogs::reportError);
}

QWidget *TMyOrdersForm::createActionsGroup()
{
    auto *group = new QGroupBox(QStringLiteral("İşlemler"), this);
    group->setFixedHeight(kActionsHeight);
    auto *row = new QHBoxLayout(group);
    // The order here fixes each button's index in m_reportButtons, which the connections below and
    // reportButtons() rely on.
    const std::pair<QString, QString> buttons[] = {
        {QStringLiteral("Rapor Görüntüle"), QStringLiteral("report")},
        {QStringLiteral("PDF Aktar"), QStringLiteral("pdf")},
        {QStringLiteral("Excel Aktar"), QStringLiteral("excel")},
        {QStringLiteral("Yazdır"), QStringLiteral("print")},
    };
    QFont bold = font();
    bold.setBold(true);
    for (const auto &[caption, picture] : buttons) {
        // Each picture name becomes a resource path; for example, "pdf" gives
        // ":/pictures/pdf.png".
        auto *button =
            new QPushButton(QIcon(u":/pictures/"_s + picture + u".png"_s), caption, group);
        button->setFont(bold);
        button->setIconSize(QSize(32, 32));
        button->setAccessibleName(caption);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        row->addWidget(button, 1);
        m_reportButtons.append(button);
    }
    // Preview and print each build a fresh report of the focused order at the click.
    connect(m_reportButtons[0], &QPushButton::clicked, this,
            [this] { report::showPreview(m_actions.orderReport(), window()); });
    connect(m_reportButtons[1], &QPushButton::clicked, this,
            [this] { exportReport(report::ReportFile::Pdf); });
    connect(m_reportButtons[2], &QPushButton::clicked, this,
            [this] { exportReport(report::ReportFile::Workbook); });
    connect(m_reportButtons[3], &QPushButton::clicked, this,
            [this] { report::printWithDialog(m_actions.orderReport(), window()); });
    return group;
}

std::optional<QString> TMyOrdersForm::exportReport(report::ReportFile kind)
{
    const MyOrders::FileQuestion question = MyOrders::exportQuestion(kind);
    const std::optional<QString> chosen =
        dialogs::dialogs().saveFile(question.caption, question.filter);
    // An empty name counts as a cancel: nothing is written and no message is shown.
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    const MyOrders::Exported exported = m_actions.writeReport(*chosen, kind);
    // One message box tells either outcome; only the error icon marks a failure.
    if (exported.failed)
        dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), exported.message,
                                   dialogs::MessageIcon::Error);
    else
        dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), exported.message);
    // The written file's name, or none when writing failed.
    return exported.fileName;
}

QWidget *TMyOrdersForm::createOrdersGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Siparişlerim"), this);
    auto *layout = new QVBoxLayout(group);
    m_orders = new widgets::DataGrid(group);
    m_lines = new widgets::DataGrid(group);
    setUpOrdersGrid();
    setUpLinesGrid();
    // The lines grid is not added to the layout; the orders grid shows it under an expanded order,
    // kLinesHeight pixels high.
    m_orders->setDetailGrid(m_lines, kLinesHeight);
    layout->addWidget(m_orders);
    return group;
}

void TMyOrdersForm::setUpOrdersGrid()
{
    m_orders->setObjectName(QStringLiteral("ordersGrid"));
    m_orders->setAccessibleName(QStringLiteral("Siparişlerim"));
    m_orders->setDataset(&m_dm.GetSiparis);
    // Every orders column starts 100 wide; the ones changed below get their own width or behaviour
    // afterwards.
    const auto column = [](const QString &field, const QString &caption) {
        return GridColumn{.field = field, .caption = caption, .width = 100};
    };
    GridColumn notes =
        column(QStringLiteral("NOTLAR"), QStringLiteral("Notlar (Ekleyebilirsiniz) :"));
    notes.width = 250;
    notes.editable = true;
    notes.multiLineEditor = true;
    // The order's time is stored on the zero date: only the time means anything.
    GridColumn time = column(QStringLiteral("FISSAAT"), QStringLiteral("Fiş Saati :"));
    time.displayFormat = QStringLiteral("hh:nn:ss");
    GridColumn discount =
        column(QStringLiteral("KALEMISKTOPLAM"), QStringLiteral("İskonto Toplamı :"));
    discount.width = 125;
    GridColumn total = column(QStringLiteral("GENELTOPLAM"), QStringLiteral("Genel Toplam :"));
    // The grand total is the only orders column summed in the footer.
    total.summary = SummaryKind::Sum;
    total.summaryFormat = kMoneyTotal;
    m_orders->setColumns(
        {column(QStringLiteral("FISNO"), QStringLiteral("Fiş No :")),
         column(QStringLiteral("FISTAR"), QStringLiteral("Fiş Tarihi :")), time, discount,
         column(QStringLiteral("ARATOPLAM"), QStringLiteral("Ara Toplam :")),
         column(QStringLiteral("FISKDVTUTARI"), QStringLiteral("Kdv Tutarı :")), total, notes});
    m_orders->setColumnsFitWidth(true);
    m_orders->setFooterVisible(true);
    // The grid passes the edited row, and writeOrderNote moves to that row before writing.
    m_orders->setEditHandler(
        noteWriter([this](int row, const QVariant &text) { m_actions.writeOrderNote(row, text); }));
    m_orders->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_orders->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) {
                m_orders->popUpRowMenu(pos, [this] { return createOrderMenu(this); });
            });
}

QMenu *TMyOrdersForm::createOrderMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->addAction(QStringLiteral("Tekrar Sipariş Ver"), this, &TMyOrdersForm::reorder);
    return menu;
}

void TMyOrdersForm::reorder()
{
    QList<ReorderLine> lines;
    dialogs::reportingFailure([&] {
        // Opened here even when the orders query is closed, which ensureFocusedLines alone would
        // not do.
        if (!m_dm.GetSiparisDt.isOpen())
            m_dm.GetSiparisDt.open();
        lines = m_actions.focusedOrderLines();
    });
    // An order without lines, or a read that failed before lines was assigned, asks nothing and
    // opens nothing.
    if (lines.isEmpty())
        return;
    // The question fills in the order number and the line count; for an order of 3 lines, %2
    // becomes 3.
    if (!dialogs::dialogs().ask(
            QStringLiteral("Onay"),
            QStringLiteral("%1 numaralı siparişin %2 kalemi bugünkü fiyatlarla sepete eklensin mi?")
                .arg(m_actions.focusedOrderNumber())
                .arg(lines.size()),
            dialogs::MessageIcon::Question))
        return;
    // One reorder at a time: its requests wait on the session thread, and
    // the window opens only when lines are left to correct.
    if (m_reorder)
        return;
    // Parented to the top window and deleted on close; as a QPointer, m_reorder turns null once
    // the form is gone, so a later reorder can start.
    m_reorder = new TQuickOrderForm(m_dm, m_basketChanged, window());
    m_reorder->setAttribute(Qt::WA_DeleteOnClose);
    // The callback settles the form's fate: when some lines were left out it opens for the dealer
    // to correct them, otherwise it is deleted without ever being shown.
    m_reorder->reorder(lines, [quickOrder = m_reorder](bool leftOut) {
        if (leftOut)
            quickOrder->open();
        else
            quickOrder->deleteLater();
    });
}

void TMyOrdersForm::setUpLinesGrid()
{
    m_lines->setObjectName(QStringLiteral("linesGrid"));
    m_lines->setAccessibleName(QStringLiteral("Sipariş Satırları"));
    m_lines->setDataset(&m_dm.GetSiparisDt);
    const auto column = [](const QString &field, const QString &caption, int width) {
        return GridColumn{.field = field, .caption = caption, .width = width};
    };
    GridColumn amount = column(QStringLiteral("TUTAR"), QStringLiteral("Tutar :"), 100);
    amount.summary = SummaryKind::Sum;
    amount.summaryFormat = kMoneyTotal;
    GridColumn notes =
        column(QStringLiteral("ACIKLAMA"), QStringLiteral("Notlar (Ekleyebilirsiniz) :"), 250);
    notes.editable = true;
    m_lines->setColumns({column(QStringLiteral("STOKADI"), QStringLiteral("Ürün Adı :"), 250),
                         column(QStringLiteral("MIKTAR"), QStringLiteral("Miktar :"), 80),
                         column(QStringLiteral("FIYAT"), QStringLiteral("Fiyat :"), 100),
                         column(QStringLiteral("KDVORANI"), QStringLiteral("Kdv Oranı :"), 70),
                         amount, notes});
    m_lines->setColumnsFitWidth(true);
    m_lines->setFooterVisible(true);
    // Line notes go to ACIKLAMA, the same field the comment dialog starts its text from.
    m_lines->setEditHandler(
        noteWriter([this](int row, const QVariant &text) { m_actions.writeLineNote(row, text); }));
    m_lines->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lines->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        m_lines->popUpRowMenu(pos, [this] { return createLineMenu(this); });
    });
}

QMenu *TMyOrdersForm::createLineMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->addAction(QStringLiteral("Açıklama-Not Ekleyin"), this, &TMyOrdersForm::openLineComment);
    return menu;
}

void TMyOrdersForm::openLineComment()
{
    // The dialog reads its starting text from GetSiparisDt, so the lines are opened first when
    // they have not been read yet.
    if (!m_dm.GetSiparisDt.isOpen())
        m_dm.GetSiparisDt.open();
    // Lives on the stack; exec() blocks until Kaydet or İptal closes it.
    TOrderDetailForm dialog(m_actions, this);
    dialog.exec();
}

void TMyOrdersForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a show the program itself causes reads the rows again; a spontaneous show from the
    // window system, such as restoring a minimised window, keeps the rows and the focus.
    if (!event->spontaneous())
        m_actions.show();
}

} // namespace b2b::orders
