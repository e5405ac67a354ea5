/*
 * Builds the state-column icon tables from registered picture resources, keyed by the exact state
 * texts, including the dotted capital İ.
 */
#include "catalogue/producticons.h"

#include "resources/pictures.h"

namespace b2b::catalogue {

namespace {

QIcon picture(const QString &name)
{
    // The function-local static calls registerPictures once, on the first icon requested, before
    // any resource path is used; later calls skip it.
    static const bool loaded = (registerPictures(), true);
    Q_UNUSED(loaded);
    return QIcon(QStringLiteral(":/pictures/") + name + QStringLiteral(".png"));
}

} // namespace

QHash<QString, QIcon> pictureStateIcons()
{
    return {
        {QStringLiteral("RESİM VAR"), picture(QStringLiteral("picture-available"))},
        {QStringLiteral("RESİM YOK"), picture(QStringLiteral("picture-missing"))},
    };
}

QHash<QString, QIcon> stockStateIcons()
{
    return {
        {QStringLiteral("TEDARİK"), picture(QStringLiteral("stock-on-order"))},
        {QStringLiteral("SINIRLI"), picture(QStringLiteral("stock-limited"))},
        {QStringLiteral("VAR"), picture(QStringLiteral("stock-available"))},
        {QStringLiteral("YOK"), picture(QStringLiteral("stock-out"))},
        {QStringLiteral("KAMPANYALI"), picture(QStringLiteral("campaign"))},
    };
}

} // namespace b2b::catalogue
