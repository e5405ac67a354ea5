#include "app/shell/bannerpicture.h"

#include "resources/pictures.h"

#include <QImage>
#include <QPixmapCache>
#include <future>
#include <mutex>

namespace b2b::shell {

namespace {

const QString kBannerFile = QStringLiteral(":/pictures/banner.png");
const QString kCacheKey = QStringLiteral("b2b-supplier-banner");

struct Decoding {
    std::mutex mutex;
    std::future<QImage> image; // taken by the first that needs the picture
};

Decoding &decoding()
{
    static Decoding state;
    return state;
}

QImage decodeBanner()
{
    b2b::registerPictures();
    return QImage(kBannerFile);
}

} // namespace

void startDecodingBanner()
{
    Decoding &state = decoding();
    const std::lock_guard lock(state.mutex);
    if (!state.image.valid())
        state.image = std::async(std::launch::async, &decodeBanner);
}

QPixmap bannerPicture()
{
    QPixmap picture;
    if (QPixmapCache::find(kCacheKey, &picture))
        return picture;
    QImage image;
    {
        Decoding &state = decoding();
        const std::lock_guard lock(state.mutex);
        // Started at the program's start, or not at all (or the cache has
        // let the picture go since): decoded here.
        image = state.image.valid() ? state.image.get() : decodeBanner();
    }
    // Handed over whole, not copied.
    picture = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(kCacheKey, picture);
    return picture;
}

} // namespace b2b::shell
