#pragma once

#include "core/codec/sixbit.h"
#include "data/sql/databaseerror.h"

#include <QString>

namespace b2b::dialogs {

// Shows an error that ended an action: a message box titled "Hata" with the
// error's own text.
void reportError(const QString &text);

// Runs a database step of a screen: a failure, or a text the database cannot
// hold, is reported and the screen stays usable.
template <typename Step> void reportingFailure(Step &&step)
{
    try {
        step();
    } catch (const sql::DatabaseError &error) {
        reportError(error.message());
    } catch (const codec::CodecError &error) {
        reportError(error.message());
    }
}

} // namespace b2b::dialogs
