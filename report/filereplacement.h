#pragma once

#include <QByteArrayView>
#include <QString>

namespace b2b::report {

// files::replaceFile for a report: the file is the whole report or what it
// was before. Throws ExportError naming the file and, in Turkish, the cause
// ("Diskte yeterli yer yok.").
void replaceFile(const QString &path, QByteArrayView contents);

} // namespace b2b::report
