#include "catalogue/productdetail.h"

#include "data/datamodule.h"
#include "data/statements/catalogue.h"

using namespace Qt::StringLiterals;

namespace b2b::catalogue {

QList<DetailBinding> detailBindings(OpeningMode mode)
{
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
    case State::Shown:
    case State::Empty:
        break;
    }
    return {};
}

PictureLoader::PictureLoader(data::TDM &dm, int userSlot)
    : m_dm(dm)
    , m_userSlot(userSlot)
    , m_picture(dm.ByteData, QStringLiteral("Resim"))
{}

ProductPicture PictureLoader::viewerPicture(OpeningMode mode, const data::Dataset &source,
                                            int adPictureId)
{
    if (mode != OpeningMode::Reklam)
        return previewedPicture(source);

    m_picture.close();
    m_picture.setSql(statements::text(statements::Id::AdPicture));
    m_picture.setParam(u"ID", adPictureId);
    m_picture.open();
    return readPicture();
}

ProductPicture PictureLoader::pictureWindowPicture(const data::Dataset &row)
{
    return previewedPicture(row);
}

ProductPicture PictureLoader::previewedPicture(const data::Dataset &row)
{
    const QVariant productId = row.fieldByName(u"ID");
    runPreview(productId, row.fieldByName(u"PROGRAM_ADI"));
    if (!hasPicture(productId))
        return {ProductPicture::State::NoPicture, {}};

    m_picture.close();
    m_picture.setSql(statements::text(statements::Id::PreviewPicture));
    m_picture.setParam(u"ID", m_dm.Cari.fieldByName(u"ID"));
    m_picture.setParam(u"SN", m_userSlot);
    m_picture.open();
    return readPicture();
}

void PictureLoader::runPreview(const QVariant &productId, const QVariant &pictureFile)
{
    data::Query &general = m_dm.General;
    general.close();
    general.setSql(statements::text(statements::Id::Preview));
    general.setParam(u"CARIID", m_dm.Cari.fieldByName(u"ID"));
    general.setParam(u"SIRANO", m_userSlot);
    general.setParam(u"STOKID", productId);
    general.setParam(u"PROGRAM_ADI",
                     pictureFile.isNull() ? QStringLiteral("") : pictureFile.toString());
    general.execSql();
}

bool PictureLoader::hasPicture(const QVariant &productId)
{
    data::Query &general = m_dm.General;
    general.close();
    general.setSql(statements::text(statements::Id::ProductPictureExists));
    general.setParam(u"RID", productId);
    general.setParam(u"PAR", QStringLiteral("1"));
    general.open();
    return !general.isEmpty();
}

ProductPicture PictureLoader::readPicture()
{
    const QByteArray bytes = m_picture.fieldByName(u"LASTIMAGE").toByteArray();
    if (bytes.isEmpty())
        return {ProductPicture::State::Empty, {}};
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return {ProductPicture::State::Unreadable, {}};
    return {ProductPicture::State::Shown, std::move(image)};
}

} // namespace b2b::catalogue
