/*
 * Builds a read-only dialog whose grid is pointed at the dataset the caller passes. Eight columns
 * show the invoice lines, and the three amount columns are summed in a visible footer.
 */
#include "account/fatdetay.h"

#include "widgets/datagrid.h"
#include "widgets/designfont.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace b2b::account {

using widgets::GridColumn;
using widgets::SummaryKind;

TFatDetay::TFatDetay(data::Dataset &lines, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Fatura Detayları"));
    setFont(widgets::designFont(QStringLiteral("Tahoma"), 8));
    // This is only the starting size. Unlike "Banka Hesap", the size is not fixed.
    resize(900, 415);
    auto *group = new QGroupBox(QStringLiteral("Fatura Hareketleri"), this);
    m_grid = new widgets::DataGrid(group);
    m_grid->setAccessibleName(QStringLiteral("Fatura Hareketleri"));
    m_grid->setDataset(&lines);
    // Every column starts 100 wide before setColumnsFitWidth fits them to the grid.
    const auto column = [](const QString &field, const QString &caption) {
        return GridColumn{.field = field, .caption = caption, .width = 100};
    };
    // The amount, discount and net columns are summed in the footer with the "#,##0.00" pattern,
    // which groups thousands and shows two decimals.
    const auto summed = [&column](const QString &field, const QString &caption) {
        GridColumn total = column(field, caption);
        total.summary = SummaryKind::Sum;
        total.summaryFormat = QStringLiteral("#,##0.00");
        return total;
    };
    m_grid->setColumns({column(QStringLiteral("URUNKOD"), QStringLiteral("Ürün Kodu")),
                        column(QStringLiteral("URUNADI"), QStringLiteral("Ürün Adı")),
                        column(QStringLiteral("HAR_MIKTAR_1"), QStringLiteral("Miktar")),
                        column(QStringLiteral("HAR_BIRIM_1"), QStringLiteral("Birim")),
                        column(QStringLiteral("HAR_FIYAT"), QStringLiteral("Birim Fiyat")),
                        summed(QStringLiteral("HAR_TUTAR"), QStringLiteral("Tutar")),
                        summed(QStringLiteral("HAR_ISKONTOLAR_TOPLAMI"), QStringLiteral("İsk.")),
                        summed(QStringLiteral("SATIR_GENEL_TOPLAM"), QStringLiteral("Net Tutar"))});
    m_grid->setColumnsFitWidth(true);
    m_grid->setFooterVisible(true);
    auto *inner = new QVBoxLayout(group);
    inner->addWidget(m_grid);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
}

} // namespace b2b::account
