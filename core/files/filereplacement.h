#pragma once

#include <QByteArrayView>
#include <QString>

namespace b2b::files {

// Puts `contents` in place of the file at `path`, so that afterwards the
// file is either what it was before (or absent) or the whole new contents,
// whatever fails on the way: the bytes go to a new hidden file beside it,
// every write is checked, the new file is flushed to the disk and closed,
// and only then renamed over the old one. A new file takes the old one's
// permissions. Returns 0, or the operating system's error number (errno)
// of the step that failed, for locale::ErrorTexts::fileWriteCause; the
// step and the system's own text go to the error log.
//
// QSaveFile is not enough here: it takes a write that stored only part of
// its bytes (the disk filling up in the middle) for a success, and before
// Qt 6.5 it renames the file even when the last flush, at close, failed.
[[nodiscard]] int replaceFile(const QString &path, QByteArrayView contents);

} // namespace b2b::files
