#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <optional>

namespace b2b::data {
class TDM;
}

namespace b2b::promotions {

// One ad of the ads column: the advertised product, its picture from the
// cache and the ad's text.
struct Ad {
    int productId = 0;
    QImage picture;
    QString detail;
};

// What a rebuild read: the ads up to the first one whose picture could not
// be loaded, and what went wrong there.
struct AdSet {
    QList<Ad> ads;
    std::optional<QString> failure;
};

// The supplier's ads from DM.Reklam with their pictures, cached once per
// product in the picture cache folder as "<STOKID>.jpg": a file already
// there is used as it is, so that the pictures leave the database at most
// once per PC.
class AdSource {
public:
    AdSource(data::TDM &dm, QString cacheFolder)
        : m_dm(dm)
        , m_cacheFolder(std::move(cacheFolder))
    {}

    // Throws DatabaseError; a picture that cannot be written or loaded ends
    // the set there with a failure.
    AdSet read();

    // The cache file of a product's picture.
    QString cacheFile(int productId) const;

    // Loads the advertised product into DM.reklamurun for the detail viewer;
    // false when the catalogue does not return it for this customer. Throws
    // DatabaseError.
    bool loadProduct(int productId);

private:
    data::TDM &m_dm;
    QString m_cacheFolder;
};

} // namespace b2b::promotions
