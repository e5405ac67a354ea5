/*
 * Turns the error number from files::replaceFile into an ExportError whose reason is the Turkish
 * text for that number.
 */
#include "report/filereplacement.h"

#include "core/files/filereplacement.h"
#include "core/locale/errortexts.h"
#include "report/exporterror.h"

namespace b2b::report {

void replaceFile(const QString &path, QByteArrayView contents)
{
    if (const int error = files::replaceFile(path, contents); error != 0)
        throw ExportError::writing(path, locale::ErrorTexts::fileWriteCause(error));
}

} // namespace b2b::report
