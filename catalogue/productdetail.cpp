/*
 * Supplies what the product detail viewer shows: the label bindings for a mode and the product
 * picture. PictureLoader only assembles the reads on the calling thread. runRead executes them
 * against a connection: the preview procedure and the existence check first, then the picture row.
 * It then sorts the result into a ProductPicture state. pictureWindowPicture does both steps at
 * once on DM.ByteData.
 */
#include "catalogue/productdetail.h"

#include "data/datamodule.h"
#include "data/statements/catalogue.h"

using namespace Qt::StringLiterals;

namespace b2b::catalogue {

QList<DetailBinding> detailBindings(OpeningMode mode)
{
    // In campaign mode the discount label gets no field, and the net price label shows DOVIZLITL,
    // the same field as the price.
    const bool campaign = mode == OpeningMode::Firsat;
    return {
        {u"Ürün Kodu :"_s, u"KOD"_s},
        {u"Ürün Adı :"_s, u"ADI"_s},
        {u"Markası :"_s, u"MARKA"_s},
        {u"Fiyatı :"_s, u"DOVIZLITL"_s},
        {u"Oem Numarası :"_s, u"OZELALAN1"_s},
        {u"İskonto Oranı :"_s, campaign ? QString() : u"ISKONTO"_s},
        {u"Net Fiyatı :"_s, campaign ? u"DOVIZLITL"_s : u"ISKONTOLUSU"_s},
        {u"Sipariş Miktarı :"_s, u"BIRIM"_s},
    };
}

QString ProductPicture::message() const
{
    switch (state) {
    case State::NoPicture:
        return QString::fromUtf16(kNoPictureText);
    case State::Unreadable:
        return QStringLiteral("Ürünün resmi okunamadı.");
    // Shown and Empty carry no text: the picture, or the blank area, stands alone.
    case State::Shown:
    case State::Empty:
        break;
    }
    return {};
}

PictureLoader::PictureLoader(data::TDM &dm, int userSlot)
    : m_dm(dm)
    , m_userSlot(userSlot)
{}

PictureRead PictureLoader::viewerRead(OpeningMode mode, const data::Dataset &source,
                                      int adPictureId) const
{
    if (mode != OpeningMode::Reklam)
        return productRead(source);
    sql::ParameterList params;
    params.bind(u"ID", adPictureId);
    // An advertisement read has neither preview nor check, so runRead goes straight to the picture
    // statement for the given ad picture ID.
    return {std::nullopt,
            std::nullopt,
            {sql::Call::statement(statements::text(statements::Id::AdPicture), params)}};
}

ProductPicture PictureLoader::pictureWindowPicture(const data::Dataset &row) const
{
    return runRead(productRead(row), m_dm.ByteData);
}

PictureRead PictureLoader::productRead(const data::Dataset &row) const
{
    const QVariant productId = row.fieldByName(u"ID");
    const QVariant pictureFile = row.fieldByName(u"PROGRAM_ADI");
    // The customer key comes from DM.Cari's current row, not from the source row; with the user
    // slot it also keys the picture read.
    const QVariant customerId = m_dm.Cari.fieldByName(u"ID");
    // The preview and the check run as the shared General did.
    const int timeout = m_dm.General.commandTimeout();
    sql::ParameterList preview;
    preview.bind(u"CARIID", customerId);
    preview.bind(u"SIRANO", m_userSlot);
    preview.bind(u"STOKID", productId);
    preview.bind(u"PROGRAM_ADI",
                 pictureFile.isNull() ? QStringLiteral("") : pictureFile.toString());
    sql::ParameterList check;
    check.bind(u"RID", productId);
    check.bind(u"PAR", QStringLiteral("1"));
    sql::ParameterList picture;
    picture.bind(u"ID", customerId);
    picture.bind(u"SN", m_userSlot);
    return {data::Fetch{sql::Call::statement(statements::text(statements::Id::Preview), preview),
                        timeout},
            data::Fetch{
                sql::Call::statement(statements::text(statements::Id::ProductPictureExists), check),
                timeout},
            {sql::Call::statement(statements::text(statements::Id::PreviewPicture), picture)}};
}

ProductPicture PictureLoader::runRead(const PictureRead &read, data::Connection &session)
{
    // check is used without a test because productRead always fills preview and check together,
    // and viewerRead fills neither.
    if (read.preview) {
        read.preview->run(session);
        // No row from the existence check means NoPicture, and the picture row is never read.
        if (read.check->run(session).rowCount() == 0)
            return {ProductPicture::State::NoPicture, {}};
    }
    const data::Fetched row = read.picture.run(session);
    const QByteArray bytes = row.firstRowValue(u"LASTIMAGE").toByteArray();
    // Empty LASTIMAGE bytes give Empty; bytes that QImage cannot decode give Unreadable.
    if (bytes.isEmpty())
        return {ProductPicture::State::Empty, {}};
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return {ProductPicture::State::Unreadable, {}};
    return {ProductPicture::State::Shown, std::move(image)};
}

} // namespace b2b::catalogue
