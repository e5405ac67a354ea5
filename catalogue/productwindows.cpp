/*
 * Shows a picture-window notice: an error goes through the general error report, anything else as
 * a warning titled with the picture window's caption.
 */
#include "catalogue/productwindows.h"

#include "core/dialogs/dialogservice.h"
#include "core/dialogs/errorreport.h"

namespace b2b::catalogue {

void tellPictureNotice(const ProductWindows::PictureNotice &notice)
{
    if (notice.error)
        dialogs::reportError(notice.text);
    else
        dialogs::dialogs().message(QStringLiteral("Ürüne Ait Görsel"), notice.text,
                                   dialogs::MessageIcon::Warning);
}

} // namespace b2b::catalogue
