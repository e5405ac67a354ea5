#include "catalogue/basketwriter.h"

#include "app/dialogs/dialogservice.h"
#include "catalogue/quantity.h"
#include "data/basketquery.h"
#include "data/datamodule.h"

#include <QDateTime>
#include <QGuiApplication>
#include <stdexcept>

namespace b2b::catalogue {

namespace {

void showMessage(const QString &text)
{
    dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), text);
}

QDateTime today()
{
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

} // namespace

PriceSource priceSource(OpeningMode mode)
{
    switch (mode) {
    case OpeningMode::Search:
    case OpeningMode::Reklam:
        return {QStringLiteral("ISKONTOLUSU"), true};
    case OpeningMode::Firsat:
        return {QStringLiteral("DOVIZLITL"), false};
    case OpeningMode::Sepet:
        break;
    }
    throw std::invalid_argument("a basket line is not a source of a basket add");
}

AddOutcome BasketWriter::addFromViewer(OpeningMode mode, const data::Dataset &source,
                                       const QString &quantityText)
{
    const std::optional<double> quantity = parseQuantity(quantityText);
    if (!quantity) {
        showMessage(QString::fromUtf16(kInvalidQuantityMessage));
        return AddOutcome::NotAdded;
    }
    const PriceSource prices = priceSource(mode);
    const QVariant productId = source.fieldByName(u"ID");
    const QVariant price = source.fieldByName(prices.unitPriceField);
    if (productId.isNull())
        return AddOutcome::NotAdded;
    // A line at a price of nothing would be ordered at 0 TL.
    if (price.isNull()) {
        showMessage(QStringLiteral("Bu ürünün fiyatı bulunmadığından sepete eklenemez."));
        return AddOutcome::NotAdded;
    }
    const double q = *quantity;
    const double p = price.toDouble();
    const QVariant customerId = m_dm.Cari.fieldByName(u"ID");

    data::StoredProc &insert = m_dm.BasketInsert;
    const std::optional<double> inBasket = existingQuantity(productId);
    if (inBasket) {
        if (!dialogs::dialogs().ask(
                QStringLiteral("Onay"),
                QStringLiteral("Aynı ürün sepette mevcut. Miktarı arttırılsın mı?"),
                dialogs::MessageIcon::Question))
            return AddOutcome::NotAdded;
        const double m = *inBasket;
        // An update carries only its own values; NULL leaves the others as
        // the line has them, never as an earlier call for another product left them.
        insert.params().clearValues();
        insert.setParam(u"@INSUPD", 0);
        insert.setParam(u"@tarih", today());
        insert.setParam(u"@saat", QDateTime::currentDateTime());
        insert.setParam(u"@cariid", customerId);
        insert.setParam(u"@stokid", productId);
        insert.setParam(u"@miktar", m + q);
        insert.setParam(u"@fiyat", p);
        insert.setParam(u"@tutar", roundPrice(p) * (q + m));
        insert.setParam(u"@onay", 1);
        insert.setParam(u"@beklet", 0);
        insert.execProc();
        reloadBasket();
        return AddOutcome::Increased;
    }

    insert.params().clearValues();
    insert.setParam(u"@INSUPD", 1);
    insert.setParam(u"@cariid", customerId);
    insert.setParam(u"@stokid", productId);
    insert.setParam(u"@tarih", today());
    insert.setParam(u"@saat", QDateTime::currentDateTime());
    insert.setParam(u"@miktar", q);
    insert.setParam(u"@fiyat", p);
    insert.setParam(u"@tutar", q * roundPrice(p));
    insert.setParam(u"@onay", 1);
    insert.setParam(u"@beklet", 0);
    insert.setParam(u"@KDVDURUM", false);
    insert.setParam(u"@ISKONTO1", prices.customerDiscounts ? m_dm.Cari.fieldByName(u"ISKONTO") : 0);
    insert.setParam(u"@ISKONTO2",
                    prices.customerDiscounts ? m_dm.Cari.fieldByName(u"ISKONTO2") : 0);
    insert.setParam(u"@ISKONTO3", 0);
    insert.setParam(u"@ISKONTO4", 0);
    insert.setParam(u"@ISKONTO5", 0);
    insert.setParam(u"@KAMPANYAFIYAT", p);
    insert.setParam(u"@ISKONTOLUFIYAT", p);
    insert.setParam(u"@KDVORAN", source.fieldByName(u"ORAN"));
    insert.execProc();
    reloadBasket();
    return AddOutcome::Added;
}

bool BasketWriter::changeQuantity()
{
    const data::Query &line = m_dm.BasketGet;
    if (!line.isOpen() || line.isEmpty())
        return false;

    std::optional<double> quantity;
    while (!quantity) {
        const std::optional<QString> typed = dialogs::dialogs().input(
            QStringLiteral("Sipariş Miktarı"),
            QStringLiteral("Lütfen sipariş miktarını belirleyiniz"), QStringLiteral("1"));
        if (!typed)
            return false;
        quantity = parseQuantity(*typed);
        if (!quantity)
            showMessage(QString::fromUtf16(kInvalidQuantityMessage));
    }
    const double price = line.fieldByName(u"FIYAT").toDouble();

    data::StoredProc &insert = m_dm.BasketInsert;
    insert.params().clearValues();
    insert.setParam(u"@INSUPD", 0);
    insert.setParam(u"@tarih", today());
    insert.setParam(u"@saat", QDateTime::currentDateTime());
    insert.setParam(u"@cariid", line.fieldByName(u"CARIID"));
    insert.setParam(u"@stokid", line.fieldByName(u"STOKID"));
    insert.setParam(u"@miktar", *quantity);
    insert.setParam(u"@fiyat", price);
    insert.setParam(u"@tutar", *quantity * price);
    insert.setParam(u"@onay", 0);
    insert.setParam(u"@beklet", 0);
    insert.execProc();
    showMessage(QStringLiteral("Sepet Güncellendi."));
    // The number of lines is unchanged: the counter needs no refresh.
    reloadBasket();
    return true;
}

bool BasketWriter::deleteLine()
{
    const data::Query &line = m_dm.BasketGet;
    if (!line.isOpen() || line.isEmpty())
        return false;
    if (!dialogs::dialogs().ask(
            QStringLiteral("Onay"),
            QStringLiteral("Bu ürünü sepetinizden silmek istediğinizden emin misiniz?"),
            dialogs::MessageIcon::Warning))
        return false;

    data::Query &general = m_dm.General;
    general.close();
    general.setSql(QStringLiteral("DELETE FROM AKS_BASKET WHERE ID=:ID"));
    general.setParam(u"ID", line.fieldByName(u"ID"));
    general.execSql();
    reloadBasket();
    if (m_armCounterTimer)
        m_armCounterTimer();
    return true;
}

std::optional<double> BasketWriter::existingQuantity(const QVariant &productId)
{
    data::Query &check = m_dm.General;
    check.close();
    check.setSql(
        QStringLiteral("SELECT * FROM AKS_BASKET WHERE STOKID=:STOKID AND CARIID=:CARIID"));
    check.setParam(u"STOKID", productId);
    check.setParam(u"CARIID", m_dm.Cari.fieldByName(u"ID"));
    check.open();
    if (check.isEmpty())
        return std::nullopt;
    check.first();
    return check.fieldByName(u"MIKTAR").toDouble();
}

void BasketWriter::reloadBasket()
{
    data::openBasket(m_dm, data::BasketDiscountGroup::OzelGrup1);
}

} // namespace b2b::catalogue
