#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QFileInfo;

namespace b2b::platform {

// A new hidden file beside a target, to be written, flushed to the disk and
// then renamed over the target; removed again unless it was renamed. Every
// step returns 0 or the system's error number (errno).
class ScratchFile {
public:
    // Creates the file; descriptor() is negative and error() says why when
    // it could not be created.
    explicit ScratchFile(const QFileInfo &target);
    ~ScratchFile();
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;

    int descriptor() const { return m_descriptor; }
    int error() const { return m_error; }

    // The file at `target`, if there is one, keeps who may read and write it.
    void takePermissionsOf(const QByteArray &target) const;
    int close();
    int renameTo(const QByteArray &target);

private:
    QByteArray m_path;
    int m_descriptor = -1;
    int m_error = 0;
    bool m_created = false;
    bool m_renamed = false;
};

// All of `contents` to the open file, then flushed to the disk. Returns 0,
// or the errno of the step that failed. Apart so that it can be tried on a
// device that refuses every write (/dev/full).
[[nodiscard]] int writeAndSync(int descriptor, QByteArrayView contents);

// The rename is an entry of the folder: syncing the folder makes it last
// through a power cut. A file system that cannot sync folders only loses
// that, so nothing is reported.
void syncFolder(const QString &folder);

} // namespace b2b::platform
