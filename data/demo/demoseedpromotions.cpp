// What the wholesaler advertises to its dealers: the ads column, the ad
// strip of the search screen, the banner after login and the ticker.

#include "demopictures.h"
#include "demoseedparts.h"

namespace b2b::demo::seed {

namespace {

// One advertisement: the two lines of text drawn on its picture and the colour the picture is
// drawn in.
struct Ad {
    const char16_t *headline;
    const char16_t *subline;
    QColor color;
};

// The ads are built once, on the first call. The ads column takes entries 0 to 3 and the strip
// takes entries 1 to 4. The ended campaign borrows only the last entry's colour, darkened.
const QList<Ad> &ads()
{
    static const QList<Ad> list = {
        {u"KIŞ BAKIM KAMPANYASI", u"Filtre ürünlerinde %10 ek indirim", QColor(25, 95, 160)},
        {u"FRENDE GÜVEN", u"Balata ve disklerde kampanyalı fiyatlar", QColor(170, 35, 35)},
        {u"TRİGER SETLERİ", u"Devirdaim dahil setler stokta", QColor(30, 120, 70)},
        {u"AMORTİSÖR HAFTASI", u"Çift alımda ikinci üründe %15 indirim", QColor(120, 60, 150)},
        {u"AYNI GÜN KARGO", u"15:00'e kadar verilen siparişler bugün yolda", QColor(200, 110, 20)},
    };
    return list;
}

// The products an ad points at: pictured ones where there are any.
qint64 advertisedProduct(const Context &c, int index)
{
    // Indexes wrap by modulo, so with three pictured products index 7 picks the second one (7 % 3
    // = 1). The fallback divides by the number of products, so the catalogue must already hold at
    // least one.
    if (!c.picturedProductIds.isEmpty())
        return c.picturedProductIds[index % c.picturedProductIds.size()];
    return c.products[index % c.products.size()].id;
}

} // namespace

// Reads the products and today's date that earlier parts of the seed put into the context. It
// writes four running column ads, one ended column ad, four strip pictures, one banner and one
// ticker text.
void seedPromotions(Context &c)
{
    // TIMING is fixed at 10 and REMOVE at 0. Each run binds the product, text, start, finish and
    // picture, in that order.
    Statement column(c.db, "INSERT INTO AKS_PARAMETRE (ISSTOK, STOKID, DETAIL, START, FINISH, "
                           "TIMING, PIC, REMOVE) VALUES (1, ?, ?, ?, ?, 10, ?, 0)");
    // The products are taken at indexes 0, 3, 6 and 9. START and FINISH are left NULL, so these
    // ads carry no dates.
    for (int i = 0; i < 4; ++i) {
        const Ad &ad = ads()[i];
        column.run(
            advertisedProduct(c, i * 3),
            QString(QString::fromUtf16(ad.headline) + u": " + QString::fromUtf16(ad.subline)),
            Null(), Null(),
            pictures::advertisement(QSize(300, 250), ad.color, QString::fromUtf16(ad.headline),
                                    QString::fromUtf16(ad.subline)));
    }
    // A campaign that has ended: it has dates, so the ads column leaves it out.
    const Ad &ended = ads().last();
    // Its span runs from six months ago to four months ago, so it is over by today.
    column.run(advertisedProduct(c, 1), QStringLiteral("Yaz kampanyası sona erdi."),
               dateTimeText(c.today.addMonths(-6)), dateTimeText(c.today.addMonths(-4)),
               pictures::advertisement(QSize(300, 250), ended.color.darker(),
                                       QStringLiteral("YAZ KAMPANYASI"),
                                       QStringLiteral("Sona erdi")));

    // Strip pictures are 433×217, while column pictures are 300×250.
    Statement strip(c.db, "INSERT INTO REKLAM_MEDIA (STOKID, PICTURE) VALUES (?, ?)");
    for (int i = 0; i < 4; ++i) {
        // The shift by one uses ads 1 to 4. Their products come from indexes 2, 7, 12 and 17.
        const Ad &ad = ads()[i + 1];
        strip.run(advertisedProduct(c, i * 5 + 2),
                  pictures::advertisement(QSize(433, 217), ad.color,
                                          QString::fromUtf16(ad.headline),
                                          QString::fromUtf16(ad.subline)));
    }

    // The temporary Statement is finalized at the end of this full expression, right after its
    // single row is written.
    Statement(c.db, "INSERT INTO IHC_BANNER (BANNER) VALUES (?)")
        .run(pictures::banner(QStringLiteral("YENİ SEZON KAMPANYASI"),
                              QStringLiteral("Tüm filtre ve fren ürünlerinde ek indirim – "
                                             "B2B siparişlerinize özel")));

    // The ticker text is HTML, with &nbsp; spacers and a red bold span.
    Statement(c.db, "INSERT INTO REKLAM (REKLAMTEXT) VALUES (?)")
        .run(QStringLiteral(
            "<b>Velora Otomotiv B2B</b> sistemine hoş geldiniz! &nbsp;&nbsp; Kış bakım "
            "kampanyası başladı: filtre ürünlerinde <font color=\"#C00000\"><b>%10 ek "
            "indirim</b></font>. &nbsp;&nbsp; Saat 15:00'e kadar verilen siparişler aynı gün "
            "kargoda. &nbsp;&nbsp; Yeni fiyat listemiz yayında."));
}

} // namespace b2b::demo::seed
