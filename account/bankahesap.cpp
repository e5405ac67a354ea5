#include "account/bankahesap.h"

#include "core/dialogs/errorreport.h"
#include "data/sql/databaseerror.h"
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

constexpr QSize kClientSize(802, 157);
constexpr int kMargin = 3;

// The columns share the window's width in these proportions, sized for
// their contents: an IBAN of 32 characters shows whole.
QList<widgets::GridColumn> accountColumns()
{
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

    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, &TBankaHesap::openMenuAt);

    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TBankaHesap::showEvent(QShowEvent *event)
{
    reload();
    QDialog::showEvent(event);
}

void TBankaHesap::reload()
{
    try {
        m_accounts.reload();
    } catch (const sql::DatabaseError &error) {
        dialogs::reportError(error.message());
    }
}

void TBankaHesap::openMenuAt(const QPoint &position)
{
    // Only a data cell has a row to copy from; headers and the empty area
    // below the rows open nothing.
    const QModelIndex cell = m_grid->view()->indexAt(position);
    if (!cell.isValid())
        return;
    m_grid->setCurrentSourceRow(m_grid->sourceRow(cell.row()));
    QMenu *menu = createCopyMenu(this);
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
