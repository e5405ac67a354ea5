#include "orders/basketactions.h"

#include "catalogue/quantity.h"
#include "core/dialogs/dialogservice.h"
#include "core/dialogs/quotedline.h"
#include "data/basketquery.h"
#include "data/datamodule.h"
#include "data/transactionguard.h"
#include "orders/basketrecalculation.h"

#include <QDateTime>
#include <QGuiApplication>
#include <algorithm>

namespace b2b::orders {

namespace {

// A quantity typed into a line's "Miktar", read as every typed quantity is
// (catalogue::readQuantity); a refused one is told to the dealer.
std::optional<double> readLineQuantity(const QString &typed, double unitPrice)
{
    const catalogue::QuantityReading reading = catalogue::readQuantity(typed);
    // The amount too must fit the basket's columns and the order's.
    if (reading.quantity && catalogue::fitsBasketLine(*reading.quantity, unitPrice))
        return reading.quantity;
    const QString refusal =
        reading.fault == catalogue::QuantityFault::AboveLimit
            ? catalogue::quantityLimitMessage()
            : QStringLiteral("\"%1\" geçerli bir miktar değil. Lütfen Miktar alanına sıfırdan "
                             "büyük bir sayı yazınız.")
                  .arg(dialogs::quotedLine(typed));
    dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), refusal,
                               dialogs::MessageIcon::Warning);
    return std::nullopt;
}

const QString kLineGoneMessage =
    QStringLiteral("Bu satır sepetten silinmiş; sepet yeniden yüklendi.");
const QString kBasketChangedMessage =
    QStringLiteral("Sepet siz düzenlerken değişti; sepet yeniden yüklendi.");

} // namespace

void BasketActions::show()
{
    reload();
    if (!m_deliveryMethods.isEmpty())
        return;
    data::Query &general = m_dm.General;
    general.close();
    general.setSql(QStringLiteral("select * from GRUP WHERE  TIP=1201"));
    general.open();
    for (int row = 0; row < general.recordCount(); ++row)
        m_deliveryMethods.append(
            {general.value(row, u"IZAH").toString(), general.value(row, u"ID")});
    general.close();
}

void BasketActions::reload()
{
    data::openBasket(m_dm, data::BasketDiscountGroup::OzelGrup5);
    m_dm.BasketGet.first();
}

bool BasketActions::editLine(int row, const QString &field, const QVariant &value)
{
    data::Query &basket = m_dm.BasketGet;
    if (!basket.isOpen() || row < 0 || row >= basket.recordCount())
        return false;
    QVariant posted = value;
    if (field.compare(u"MIKTAR", Qt::CaseInsensitive) == 0) {
        const std::optional<double> quantity =
            readLineQuantity(value.toString(), basket.value(row, u"FIYAT").toDouble());
        if (!quantity)
            return false;
        posted = *quantity;
    } else if (field.compare(u"ONAY", Qt::CaseInsensitive) == 0) {
        posted = value.toInt() != 0 ? 1 : 0;
    } else {
        return false;
    }
    basket.setRecNo(row);
    basket.setFieldValue(field, posted);
    if (!basket.post()) {
        reloadChanged(kLineGoneMessage);
        return false;
    }
    return true;
}

void BasketActions::recalculate()
{
    data::Query &basket = m_dm.BasketGet;
    bool changedMeanwhile = false;
    if (basket.isOpen() && !basket.isEmpty()) {
        const QDateTime now = QDateTime::currentDateTime();
        const QVariant customerId = m_dm.Cari.fieldByName(u"ID");
        QList<sql::Call> lines;
        for (int row = 0; row < basket.recordCount(); ++row) {
            lines.append(
                lineRecalculationCall(customerId,
                                      {basket.value(row, u"ID"), basket.value(row, u"MIKTAR"),
                                       basket.value(row, u"FIYAT"), basket.value(row, u"ONAY")},
                                      now));
        }
        // All lines or none: a basket that changed under the screen is shown
        // again as it is now, and nothing of the stale screen is written.
        data::TransactionGuard transaction(m_dm.ByteData);
        const QList<sql::ExecResult> written = m_dm.ByteData.executeBatch(lines);
        changedMeanwhile =
            std::any_of(written.cbegin(), written.cend(),
                        [](const sql::ExecResult &line) { return line.rowsAffected == 0; });
        if (!changedMeanwhile)
            transaction.commit();
    }
    if (changedMeanwhile)
        reloadChanged(kBasketChangedMessage);
    else
        reload();
}

void BasketActions::reloadChanged(const QString &message)
{
    reload();
    // Another client may have deleted or added lines.
    if (m_refreshBasketCounter)
        m_refreshBasketCounter();
    dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), message,
                               dialogs::MessageIcon::Information);
}

bool BasketActions::hasCurrentLine() const
{
    const data::Query &basket = m_dm.BasketGet;
    return basket.isOpen() && !basket.isEmpty() && basket.recNo() >= 0;
}

bool BasketActions::setMark(int mark)
{
    if (!hasCurrentLine())
        return false;
    data::Query &basket = m_dm.BasketGet;
    basket.setFieldValue(u"ONAY", mark);
    if (!basket.post()) {
        reloadChanged(kLineGoneMessage);
        return false;
    }
    reload();
    return true;
}

bool BasketActions::deleteLine()
{
    if (!hasCurrentLine())
        return false;
    if (!dialogs::dialogs().ask(
            QStringLiteral("Onay"),
            QStringLiteral("Seçilen ürün sepetten çıkarılacaktır. Onaylıyor musunuz?"),
            dialogs::MessageIcon::Warning))
        return false;
    data::Query &general = m_dm.General;
    general.close();
    general.setSql(QStringLiteral("DELETE FROM AKS_BASKET WHERE ID=:ID"));
    general.setParam(u"ID", m_dm.BasketGet.fieldByName(u"ID"));
    general.execSql();
    if (m_refreshBasketCounter)
        m_refreshBasketCounter();
    reload();
    return true;
}

} // namespace b2b::orders
