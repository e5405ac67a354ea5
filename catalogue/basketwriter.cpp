#include "catalogue/basketwriter.h"

#include "catalogue/quantity.h"
#include "core/dialogs/dialogservice.h"
#include "core/locale/turkishformat.h"
#include "data/basketquery.h"
#include "data/datamodule.h"
#include "data/statements/catalogue.h"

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

// The values every AKS_BASKET_INSERT call of the catalogue sets.
struct LineWrite {
    int insUpd = 0; // 1 inserts a new line, 0 updates the customer's line of the product
    QVariant customerId;
    QVariant productId;
    double quantity = 0;
    double unitPrice = 0;
    sql::Decimal amount;
    int approval = 0;
};

// The basket procedure's parameters with the values of `line` and nothing
// else: an update carries only these, and NULL leaves the line's other
// columns as they are, never as an earlier call for another product left
// them.
void setLineWrite(sql::ParameterList &params, const LineWrite &line)
{
    params.clearValues();
    params.set(u"@INSUPD", line.insUpd);
    params.set(u"@cariid", line.customerId);
    params.set(u"@stokid", line.productId);
    params.set(u"@tarih", today());
    params.set(u"@saat", QDateTime::currentDateTime());
    params.set(u"@miktar", line.quantity);
    params.set(u"@fiyat", line.unitPrice);
    params.set(u"@tutar", QVariant::fromValue(line.amount));
    params.set(u"@onay", line.approval);
    params.set(u"@beklet", 0);
}

bool askToIncrease(double inBasket, bool changedMeanwhile)
{
    const QString question =
        changedMeanwhile ? QStringLiteral("Bu ürünün sepetteki miktarı bu arada %1 oldu. "
                                          "Miktarı arttırılsın mı?")
                               .arg(locale::formatShortest(inBasket))
                         : QStringLiteral("Aynı ürün sepette mevcut. Miktarı arttırılsın mı?");
    return dialogs::dialogs().ask(QStringLiteral("Onay"), question, dialogs::MessageIcon::Question);
}

} // namespace

void setNewLineParams(sql::ParameterList &params, const NewBasketLine &line)
{
    setLineWrite(params,
                 {.insUpd = 1,
                  .customerId = line.customerId,
                  .productId = line.productId,
                  .quantity = line.quantity,
                  .unitPrice = line.unitPrice,
                  .amount = data::basketLineAmount(line.quantity, roundPrice(line.unitPrice)),
                  .approval = 1});
    params.set(u"@KDVDURUM", false);
    params.set(u"@ISKONTO1", line.discount1);
    params.set(u"@ISKONTO2", line.discount2);
    params.set(u"@ISKONTO3", 0);
    params.set(u"@ISKONTO4", 0);
    params.set(u"@ISKONTO5", 0);
    params.set(u"@KAMPANYAFIYAT", line.unitPrice);
    params.set(u"@ISKONTOLUFIYAT", line.unitPrice);
    params.set(u"@KDVORAN", line.vatRate);
}

// Two clients of one customer may increase the same line at once, each with
// its question open: written as "what was read plus what was typed", the
// later write would wipe out the earlier one. So the new quantity is only
// written while the line still holds the quantity the dealer was asked
// about, in one statement, whatever the other client does in between; the
// values are those the basket procedure stores on an update.
void bindLineIncrease(sql::ParameterList &params, const QVariant &customerId,
                      const QVariant &productId, const QVariant &askedQuantity, double newQuantity,
                      double unitPrice)
{
    params.bind(u"MIKTAR", newQuantity);
    params.bind(u"FIYAT", unitPrice);
    params.bind(u"TUTAR",
                QVariant::fromValue(data::basketLineAmount(newQuantity, roundPrice(unitPrice))));
    params.bind(u"ONAY", 1);
    params.bind(u"TARIH", today());
    params.bind(u"SAAT", QDateTime::currentDateTime());
    params.bind(u"STOKID", productId);
    params.bind(u"CARIID", customerId);
    params.bind(u"ASKED", askedQuantity);
}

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
    const BoxQuantity typed = readBoxQuantity(quantityText);
    if (!typed.quantity) {
        showMessage(typed.refusal);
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
    const double q = *typed.quantity;
    const double p = price.toDouble();

    if (const std::optional<AddOutcome> outcome = increaseExisting(productId, q, p))
        return *outcome;
    if (!fitsBasketLine(q, roundPrice(p))) {
        showMessage(QString::fromUtf16(kInvalidQuantityMessage));
        return AddOutcome::NotAdded;
    }
    insertLine(prices, source, q, p);
    reloadBasket();
    return AddOutcome::Added;
}

bool BasketWriter::changeQuantity()
{
    const data::Query &line = m_dm.BasketGet;
    if (!line.isOpen() || line.isEmpty())
        return false;
    const double price = line.fieldByName(u"FIYAT").toDouble();

    std::optional<double> quantity;
    while (!quantity) {
        const std::optional<QString> typed = dialogs::dialogs().input(
            QStringLiteral("Sipariş Miktarı"),
            QStringLiteral("Lütfen sipariş miktarını belirleyiniz"), QStringLiteral("1"));
        if (!typed)
            return false;
        const QuantityReading reading = readQuantity(*typed);
        if (!reading.quantity)
            showMessage(quantityRefusal(reading.fault));
        else if (!fitsBasketLine(*reading.quantity, price))
            showMessage(QString::fromUtf16(kInvalidQuantityMessage));
        else
            quantity = reading.quantity;
    }

    setLineWrite(m_dm.BasketInsert.params(), {.insUpd = 0,
                                              .customerId = line.fieldByName(u"CARIID"),
                                              .productId = line.fieldByName(u"STOKID"),
                                              .quantity = *quantity,
                                              .unitPrice = price,
                                              .amount = data::basketLineAmount(*quantity, price),
                                              .approval = 0});
    m_dm.BasketInsert.execProc();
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
    general.setSql(statements::text(statements::Id::BasketLineDelete));
    general.setParam(u"ID", line.fieldByName(u"ID"));
    general.execSql();
    reloadBasket();
    if (m_armCounterTimer)
        m_armCounterTimer();
    return true;
}

std::optional<AddOutcome> BasketWriter::increaseExisting(const QVariant &productId, double quantity,
                                                         double unitPrice)
{
    std::optional<QVariant> inBasket = existingQuantity(productId);
    bool changedMeanwhile = false;
    while (inBasket) {
        const double increased = inBasket->toDouble() + quantity;
        if (!fitsBasketLine(increased, roundPrice(unitPrice))) {
            showMessage(QString::fromUtf16(kInvalidQuantityMessage));
            return AddOutcome::NotAdded;
        }
        if (!askToIncrease(inBasket->toDouble(), changedMeanwhile))
            return AddOutcome::NotAdded;
        if (increaseLine(productId, *inBasket, increased, unitPrice)) {
            reloadBasket();
            return AddOutcome::Increased;
        }
        // Another client of this customer wrote the line while the question
        // was open: the increase starts again from what the line holds now.
        inBasket = existingQuantity(productId);
        changedMeanwhile = true;
    }
    return std::nullopt;
}

std::optional<QVariant> BasketWriter::existingQuantity(const QVariant &productId)
{
    data::Query &check = m_dm.General;
    check.close();
    check.setSql(statements::text(statements::Id::BasketLineOfProduct));
    check.setParam(u"STOKID", productId);
    check.setParam(u"CARIID", m_dm.Cari.fieldByName(u"ID"));
    check.open();
    if (check.isEmpty())
        return std::nullopt;
    check.first();
    return check.fieldByName(u"MIKTAR");
}

bool BasketWriter::increaseLine(const QVariant &productId, const QVariant &askedQuantity,
                                double newQuantity, double unitPrice)
{
    data::Query &update = m_dm.General;
    update.setSql(statements::text(statements::Id::BasketLineIncrease));
    bindLineIncrease(update.params(), m_dm.Cari.fieldByName(u"ID"), productId, askedQuantity,
                     newQuantity, unitPrice);
    return update.execSql() > 0;
}

void BasketWriter::insertLine(const PriceSource &prices, const data::Dataset &source,
                              double quantity, double unitPrice)
{
    const data::Query &customer = m_dm.Cari;
    setNewLineParams(
        m_dm.BasketInsert.params(),
        {.customerId = customer.fieldByName(u"ID"),
         .productId = source.fieldByName(u"ID"),
         .quantity = quantity,
         .unitPrice = unitPrice,
         .vatRate = source.fieldByName(u"ORAN"),
         .discount1 = prices.customerDiscounts ? customer.fieldByName(u"ISKONTO") : 0,
         .discount2 = prices.customerDiscounts ? customer.fieldByName(u"ISKONTO2") : 0});
    m_dm.BasketInsert.execProc();
}

void BasketWriter::reloadBasket()
{
    data::openBasket(m_dm, data::BasketDiscountGroup::OzelGrup1);
}

} // namespace b2b::catalogue
