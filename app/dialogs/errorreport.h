#pragma once

#include <QString>

namespace b2b::dialogs {

// Shows an error that ended an action: a message box titled "Hata" with the
// error's own text.
void reportError(const QString &text);

} // namespace b2b::dialogs
