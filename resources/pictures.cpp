#include "resources/pictures.h"

#include <QtGlobal>

// Outside any namespace, as the resource's own initialiser is.
static void initPicturesResource()
{
    Q_INIT_RESOURCE(pictures);
}

namespace b2b {

void registerPictures()
{
    initPicturesResource();
}

} // namespace b2b
