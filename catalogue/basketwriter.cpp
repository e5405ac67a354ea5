#include "catalogue/basketwriter.h"

#include "catalogue/quantity.h"
#include "core/locale/turkishformat.h"
#include "data/basketquery.h"
#include "data/datamodule.h"
#include "data/statements/catalogue.h"

#include <QDateTime>
#include <stdexcept>

namespace b2b::catalogue {

namespace {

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

AddStart BasketWriter::prepareAdd(OpeningMode mode, const data::Dataset &source,
                                  const QString &quantityText) const
{
    const BoxQuantity typed = readBoxQuantity(quantityText);
    if (!typed.quantity)
        return {std::nullopt, typed.refusal};
    const PriceSource prices = priceSource(mode);
    const QVariant productId = source.fieldByName(u"ID");
    const QVariant price = source.fieldByName(prices.unitPriceField);
    if (productId.isNull())
        return {};
    // A line at a price of nothing would be ordered at 0 TL.
    if (price.isNull())
        return {std::nullopt, QStringLiteral("Bu ürünün fiyatı bulunmadığından sepete eklenemez.")};

    const data::Query &customer = m_dm.Cari;
    sql::ParameterList declared = m_dm.BasketInsert.params();
    declared.clearValues();
    return {BasketAdd{
        .line = {.customerId = customer.fieldByName(u"ID"),
                 .productId = productId,
                 .quantity = *typed.quantity,
                 .unitPrice = price.toDouble(),
                 .vatRate = source.fieldByName(u"ORAN"),
                 .discount1 = prices.customerDiscounts ? customer.fieldByName(u"ISKONTO") : 0,
                 .discount2 = prices.customerDiscounts ? customer.fieldByName(u"ISKONTO2") : 0},
        .insert = sql::Call::procedure(m_dm.BasketInsert.procedureName(), declared),
        .insertTimeout = m_dm.BasketInsert.commandTimeout(),
        .lineTimeout = m_dm.General.commandTimeout(),
        .basket = data::basketFetch(m_dm, data::BasketDiscountGroup::OzelGrup1)}};
}

namespace {

// The customer's line of the product: its quantity as stored, or nothing.
std::optional<QVariant> existingQuantity(const BasketAdd &add, data::Connection &session)
{
    sql::ParameterList params;
    params.bind(u"STOKID", add.line.productId);
    params.bind(u"CARIID", add.line.customerId);
    const sql::ExecResult read = session.execute(
        statements::text(statements::Id::BasketLineOfProduct), params, add.lineTimeout);
    if (read.resultSets.isEmpty() || read.resultSets.constFirst().rows.isEmpty())
        return std::nullopt;
    return read.resultSets.constFirst().value(0, u"MIKTAR");
}

AddStep refused()
{
    return {.refusal = QString::fromUtf16(kInvalidQuantityMessage)};
}

// After the read: a product without a line gets a new one and the basket is
// read again; for one with a line the dealer is asked, unless even the
// increase would not fit the line.
AddStep afterRead(const BasketAdd &add, const std::optional<QVariant> &inBasket,
                  bool changedMeanwhile, data::Connection &session)
{
    const double price = roundPrice(add.line.unitPrice);
    if (inBasket) {
        if (!fitsBasketLine(inBasket->toDouble() + add.line.quantity, price))
            return refused();
        return {.inBasket = inBasket, .changedMeanwhile = changedMeanwhile};
    }
    if (!fitsBasketLine(add.line.quantity, price))
        return refused();
    sql::ParameterList params = add.insert.params;
    setNewLineParams(params, add.line);
    session.callProcedure(add.insert.text, params, add.insertTimeout);
    return {.outcome = AddOutcome::Added,
            .insertParams = std::move(params),
            .basket = add.basket.run(session)};
}

// The screen's part of an add: its steps chained on the GUI thread.
struct AddRun {
    data::TDM &dm;
    BasketAdd add;
    BasketWriter::AskIncrease ask;
    BasketWriter::AddDone done;
    QObject *context;
};

void post(const std::shared_ptr<AddRun> &run,
          std::function<AddStep(const BasketAdd &, data::Connection &)> job);

void answered(const std::shared_ptr<AddRun> &run, data::Answer<AddStep> &answer)
{
    data::Answer<AddResult> result;
    if (answer.isCancelled()) {
        result.setCancelled();
        run->done(result);
        return;
    }
    try {
        AddStep &step = answer.value();
        if (step.insertParams)
            run->dm.BasketInsert.params() = std::move(*step.insertParams);
        if (step.basket)
            data::loadBasket(run->dm, std::move(*step.basket));
        if (step.inBasket) {
            if (run->ask(BasketWriter::increaseQuestion(step))) {
                post(run,
                     [asked = *step.inBasket](const BasketAdd &add, data::Connection &session) {
                         return BasketWriter::runIncrease(add, asked, session);
                     });
                return;
            }
            result.emplace();
        } else {
            result.emplace(AddResult{step.outcome, step.refusal});
        }
    } catch (...) {
        result.setError(std::current_exception());
    }
    run->done(result);
}

void post(const std::shared_ptr<AddRun> &run,
          std::function<AddStep(const BasketAdd &, data::Connection &)> job)
{
    data::request(
        run->dm.ByteData, run->context,
        [add = run->add, job = std::move(job)](data::Connection &session) {
            return job(add, session);
        },
        [run](data::Answer<AddStep> &answer) { answered(run, answer); });
}

} // namespace

void BasketWriter::add(BasketAdd add, QObject *context, AskIncrease ask, AddDone done)
{
    post(std::make_shared<AddRun>(
             AddRun{m_dm, std::move(add), std::move(ask), std::move(done), context}),
         &BasketWriter::runAdd);
}

AddStep BasketWriter::runAdd(const BasketAdd &add, data::Connection &session)
{
    return afterRead(add, existingQuantity(add, session), false, session);
}

AddStep BasketWriter::runIncrease(const BasketAdd &add, const QVariant &askedQuantity,
                                  data::Connection &session)
{
    const double increased = askedQuantity.toDouble() + add.line.quantity;
    sql::ParameterList params;
    bindLineIncrease(params, add.line.customerId, add.line.productId, askedQuantity, increased,
                     add.line.unitPrice);
    if (session
            .execute(statements::text(statements::Id::BasketLineIncrease), params, add.lineTimeout)
            .rowsAffected
        > 0)
        return {.outcome = AddOutcome::Increased, .basket = add.basket.run(session)};
    // Another client of this customer wrote the line while the question
    // was open: the increase starts again from what the line holds now.
    return afterRead(add, existingQuantity(add, session), true, session);
}

QString BasketWriter::increaseQuestion(const AddStep &step)
{
    return step.changedMeanwhile
               ? QStringLiteral("Bu ürünün sepetteki miktarı bu arada %1 oldu. "
                                "Miktarı arttırılsın mı?")
                     .arg(locale::formatShortest(step.inBasket.value_or(QVariant()).toDouble()))
               : QStringLiteral("Aynı ürün sepette mevcut. Miktarı arttırılsın mı?");
}

namespace {

// The basket panel reads the basket as the catalogue does.
data::Fetch panelBasketFetch(const data::TDM &dm)
{
    return data::basketFetch(dm, data::BasketDiscountGroup::OzelGrup1);
}

bool hasCurrentLine(const data::Query &basket)
{
    return basket.isOpen() && !basket.isEmpty();
}

} // namespace

std::optional<QuantityChange> BasketWriter::prepareQuantityChange() const
{
    const data::Query &line = m_dm.BasketGet;
    if (!hasCurrentLine(line))
        return std::nullopt;
    sql::ParameterList declared = m_dm.BasketInsert.params();
    declared.clearValues();
    return QuantityChange{line.fieldByName(u"CARIID"),
                          line.fieldByName(u"STOKID"),
                          line.fieldByName(u"FIYAT").toDouble(),
                          sql::Call::procedure(m_dm.BasketInsert.procedureName(), declared),
                          m_dm.BasketInsert.commandTimeout(),
                          panelBasketFetch(m_dm)};
}

QString BasketWriter::quantityCaption()
{
    return QStringLiteral("Sipariş Miktarı");
}

QString BasketWriter::quantityPrompt()
{
    return QStringLiteral("Lütfen sipariş miktarını belirleyiniz");
}

std::variant<double, QString> BasketWriter::readChangedQuantity(const QString &typed,
                                                                double unitPrice)
{
    const QuantityReading reading = readQuantity(typed);
    if (!reading.quantity)
        return quantityRefusal(reading.fault);
    if (!fitsBasketLine(*reading.quantity, unitPrice))
        return QString::fromUtf16(kInvalidQuantityMessage);
    return *reading.quantity;
}

QuantityChanged BasketWriter::runQuantityChange(const QuantityChange &change, double quantity,
                                                data::Connection &session)
{
    QuantityChanged changed{change.insert.params, {}};
    setLineWrite(changed.insertParams,
                 {.insUpd = 0,
                  .customerId = change.customerId,
                  .productId = change.productId,
                  .quantity = quantity,
                  .unitPrice = change.unitPrice,
                  .amount = data::basketLineAmount(quantity, change.unitPrice),
                  .approval = 0});
    session.callProcedure(change.insert.text, changed.insertParams, change.insertTimeout);
    changed.basket = change.basket.run(session);
    return changed;
}

void BasketWriter::showQuantityChanged(QuantityChanged changed)
{
    m_dm.BasketInsert.params() = std::move(changed.insertParams);
    // The number of lines is unchanged: the counter needs no refresh.
    data::loadBasket(m_dm, std::move(changed.basket));
}

QString BasketWriter::quantityChangedMessage()
{
    return QStringLiteral("Sepet Güncellendi.");
}

std::optional<LineRemoval> BasketWriter::prepareDelete() const
{
    const data::Query &line = m_dm.BasketGet;
    if (!hasCurrentLine(line))
        return std::nullopt;
    return LineRemoval{line.fieldByName(u"ID"), m_dm.General.commandTimeout(),
                       panelBasketFetch(m_dm)};
}

QString BasketWriter::deleteQuestion()
{
    return QStringLiteral("Bu ürünü sepetinizden silmek istediğinizden emin misiniz?");
}

data::Fetched BasketWriter::runDelete(const LineRemoval &line, data::Connection &session)
{
    sql::ParameterList params;
    params.bind(u"ID", line.lineId);
    session.execute(statements::text(statements::Id::BasketLineDelete), params, line.timeout);
    return line.basket.run(session);
}

void BasketWriter::showDeleted(data::Fetched basket)
{
    data::loadBasket(m_dm, std::move(basket));
    if (m_armCounterTimer)
        m_armCounterTimer();
}

} // namespace b2b::catalogue
