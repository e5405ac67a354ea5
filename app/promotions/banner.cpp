/*
 * Sizes the banner window from its picture and the screen, and reads the banner picture afresh
 * through a query prepared once in the constructor.
 */
#include "app/promotions/banner.h"

#include "data/statements/catalogue.h"

#include <cmath>

namespace b2b::promotions {

namespace {

int halfToEven(double value)
{
    // The default rounding mode rounds halves to the even neighbour.
    return int(std::nearbyint(value));
}

} // namespace

QSize bannerSize(QSize picture, QSize screen)
{
    const double wp = picture.width();
    const double hp = picture.height();
    const double ws = screen.width();
    const double hs = screen.height();
    // Each oversized side is divided by the other side's ratio to the screen: 4000x3000 on
    // 1920x1080 gives 4000/(3000/1920)/1.5 ≈ 1706.67, so 1707, and 3000/(4000/1080)/1.5 = 540.
    const double width = wp < ws ? wp : wp / (hp / ws) / 1.5;
    const double height = hp < hs ? hp : hp / (wp / hs) / 1.5;
    return {halfToEven(width), halfToEven(height)};
}

Banner::Banner(data::Connection &connection)
    : m_query(connection, QStringLiteral("Banner"))
{
    m_query.setSql(statements::text(statements::Id::Banner));
}

QImage Banner::read()
{
    m_query.close();
    m_query.open();
    if (m_query.isEmpty())
        return {};
    return QImage::fromData(m_query.value(0, u"BANNER").toByteArray());
}

} // namespace b2b::promotions
