/*
 * Shows the bank accounts in a fixed-size dialog. Each showing starts a read through data::request
 * while the BusyState line offers a cancel, and the answer is loaded into BankAccounts unless it
 * was cancelled. A right click first makes the clicked row current, so the copy actions read that
 * row's fields. isReading only mirrors the BusyState, which reload, cancelRead and the answer
 * callback keep in step.
 */
#include "account/bankahesap.h"

#include "core/dialogs/errorreport.h"
#include "data/request.h"
#include "widgets/busystate.h"
#include "widgets/datagrid.h"
#include "widgets/designfont.h"
#include "widgets/gridview.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

namespace b2b::account {

namespace {

// This is the dialog's fixed client size. The grid fits its columns into this width less the
// margins.
constexpr QSize kClientSize(802, 157);
constexpr int kMargin = 3;

// The columns share the window's width in these proportions, sized for
// their contents: an IBAN of 32 characters shows whole.
QList<widgets::GridColumn> accountColumns()
{
    // The widths add up to 770, so "Hesap No / Iban" gets 250/770, about a third, of whatever
    // width the grid has.
    return {
        {.field = QStringLiteral("BANKA_ADI"),
         .caption = QStringLiteral("Banka Adı"),
         .width = 170},
        {.field = QStringLiteral("HESAP_NO"),
         .caption = QStringLiteral("Hesap No / Iban"),
         .width = 250},
        {.field = QStringLiteral("DOVIZ_KODU"),
         .caption = QStringLiteral("Hesap Döviz Tipi"),
         .width = 115},
        {.field = QStringLiteral("SUBE_KODU"), .caption = QStringLiteral("Şube Kodu"), .width = 80},
        {.field = QStringLiteral("SUBE_ADI"), .caption = QStringLiteral("Şube Adı"), .width = 155},
    };
}

} // namespace

TBankaHesap::TBankaHesap(data::Connection &connection, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
    , m_accounts(connection)
    , m_grid(new widgets::DataGrid(this))
{
    setObjectName(QStringLiteral("BankaHesap"));
    setWindowTitle(QStringLiteral("Banka Hesap"));
    setFont(widgets::designFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(kClientSize);

    m_grid->setDataset(&m_accounts.dataset());
    m_grid->setColumns(accountColumns());
    m_grid->setColumnsFitWidth(true);
    m_grid->setAccessibleName(windowTitle());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(m_grid);
    m_busy = new widgets::BusyState(this);
    layout->addWidget(m_busy->statusLine());

    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, &TBankaHesap::openMenuAt);

    // The dialog is centred on its screen's available area. This step is skipped when no screen is
    // known.
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TBankaHesap::showEvent(QShowEvent *event)
{
    // This runs on every showing of the same dialog, and reload itself returns early while a read
    // is still pending.
    reload();
    QDialog::showEvent(event);
}

void TBankaHesap::reload()
{
    // Shown again while the read waits: that read is the fresh one.
    if (isReading())
        return;
    const data::Fetch read = m_accounts.prepareReload();
    // Busy begins before the request is sent, so isReading stays true for the request's whole
    // life.
    m_busy->begin(widgets::BusyState::queryingText(), [this] { cancelRead(); });
    m_read = data::request(
        m_accounts.connection(), this,
        [read](data::Connection &session) { return read.run(session); },
        [this](data::Answer<data::Fetched> &answer) {
            // Busy ends on every answer, cancelled or not, so isReading is false afterwards. Only
            // an answer that was not cancelled is loaded, inside reportingFailure.
            m_busy->end();
            if (!answer.isCancelled())
                dialogs::reportingFailure([&] { m_accounts.show(std::move(answer.value())); });
        });
}

void TBankaHesap::cancelRead()
{
    // A read past cancelling still shows its rows when they come.
    if (isReading() && m_accounts.connection().worker().cancel(m_read))
        m_busy->end();
}

bool TBankaHesap::isReading() const
{
    return m_busy->isBusy();
}

void TBankaHesap::openMenuAt(const QPoint &position)
{
    // Only a data cell has a row to copy from; headers and the empty area
    // below the rows open nothing.
    const QModelIndex cell = m_grid->view()->indexAt(position);
    if (!cell.isValid())
        return;
    // cell.row() is a view row, and sourceRow maps it to the dataset. Making that row current is
    // what the copy actions read from.
    m_grid->setCurrentSourceRow(m_grid->sourceRow(cell.row()));
    QMenu *menu = createCopyMenu(this);
    // Each menu frees itself when closed. Without this, every right click would leave another menu
    // parented to the dialog.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_grid->view()->viewport()->mapToGlobal(position));
}

QMenu *TBankaHesap::createCopyMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->addAction(QStringLiteral("Hesap No / Iban Kopyala"), this,
                    &TBankaHesap::copyAccountNumber);
    menu->addAction(QStringLiteral("Şube Kodu Kopyala"), this, &TBankaHesap::copyBranchCode);
    return menu;
}

void TBankaHesap::copyAccountNumber()
{
    QGuiApplication::clipboard()->setText(m_accounts.accountNumber());
}

void TBankaHesap::copyBranchCode()
{
    QGuiApplication::clipboard()->setText(m_accounts.branchCode());
}

} // namespace b2b::account
