#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <optional>

namespace b2b::report {

// Whether a workbook (.xlsx, a zip of XML parts) is whole: its directory is
// there, every part inflates to the size and checksum the directory gives,
// and every XML part is well-formed to its end.
//
// The workbook library writes each part to a temporary file first and does
// not check those writes: on a full temporary disk a part ends early, the
// library zips what there is, and still reports success. Reading the result
// back is the one way to notice.
bool isWholeWorkbook(QByteArrayView bytes);

// The parts of a workbook by their names in the zip, each inflated and
// checked against the directory's size and checksum; none when one of them
// does not come out whole.
std::optional<QHash<QString, QByteArray>> workbookParts(QByteArrayView bytes);

} // namespace b2b::report
