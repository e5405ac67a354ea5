#include "app/promotions/adsource.h"

#include "core/files/filereplacement.h"
#include "data/datamodule.h"

#include <QDir>
#include <QFile>

namespace b2b::promotions {

namespace {

// Written whole or not at all, so that a half-written picture is never
// taken for the cached one at the next rebuild.
bool writeOnce(const QString &path, const QByteArray &bytes)
{
    if (QFile::exists(path))
        return true;
    return files::replaceFile(path, bytes) == 0;
}

} // namespace

QString AdSource::cacheFile(int productId) const
{
    return QDir(m_cacheFolder).filePath(QString::number(productId) + QStringLiteral(".jpg"));
}

AdSet AdSource::read()
{
    data::Query &ads = m_dm.Reklam;
    ads.close();
    ads.open();
    AdSet set;
    for (int row = 0; row < ads.recordCount(); ++row) {
        const int productId = ads.value(row, u"STOKID").toInt();
        const QString path = cacheFile(productId);
        if (!writeOnce(path, ads.value(row, u"PIC").toByteArray())) {
            set.failure = QStringLiteral("Reklam resmi kaydedilemedi: ") + path;
            return set;
        }
        QImage picture(path);
        if (picture.isNull()) {
            set.failure = QStringLiteral("Reklam resmi yüklenemedi: ") + path;
            return set;
        }
        set.ads.append({productId, picture, ads.value(row, u"DETAIL").toString()});
    }
    return set;
}

bool AdSource::loadProduct(int productId)
{
    data::StoredProc &product = m_dm.reklamurun;
    product.close();
    product.params().clearValues();
    // Like every catalogue procedure, it takes the customer's ID under this
    // name and finds the customer's price group itself.
    product.setParam(u"@carigrupid", m_dm.Cari.fieldByName(u"ID"));
    product.setParam(u"@SFIELD", productId);
    product.open();
    return !product.isEmpty();
}

} // namespace b2b::promotions
