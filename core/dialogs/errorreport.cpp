/*
 * Shows an error through the installed dialog service as a box titled "Hata" with the error icon.
 */
#include "core/dialogs/errorreport.h"

#include "core/dialogs/dialogservice.h"

namespace b2b::dialogs {

void reportError(const QString &text)
{
    dialogs().message(QStringLiteral("Hata"), text, MessageIcon::Error);
}

} // namespace b2b::dialogs
