/*
 * Replaces a file in steps that each yield an errno, stopping at the first failure. It resolves a
 * symbolic link to its target, refuses a directory, and writes the bytes into a scratch file
 * beside the target with the target's permissions. It then closes that file and renames it over
 * the target. fail() logs each failure with its step and hands back the errno unchanged.
 */
#include "core/files/filereplacement.h"

#include "core/locale/errortexts.h"
#include "platform/scratchfile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace b2b::files {

namespace {

// A failed step: its errno and what it was doing, for the log.
struct Failure {
    int error;
    const char *step;
};

int fail(const QString &path, Failure failure)
{
    qCWarning(locale::errorLog).noquote() << "Writing" << path << "failed while" << failure.step
                                          << ":" << qt_error_string(failure.error);
    return failure.error;
}

} // namespace

int replaceFile(const QString &path, QByteArrayView contents)
{
    const QFileInfo chosen(path);
    // A link stays a link: the file it points to is the one replaced.
    const QFileInfo target(chosen.isSymLink() ? chosen.symLinkTarget() : path);
    if (target.isDir())
        return fail(path, {EISDIR, "checking the target"});
    const QByteArray targetPath = QFile::encodeName(target.absoluteFilePath());

    platform::ScratchFile scratch(target);
    if (scratch.descriptor() < 0)
        return fail(path, {scratch.error(), "creating the new file"});
    scratch.takePermissionsOf(targetPath);

    if (const int error = platform::writeAndSync(scratch.descriptor(), contents); error != 0)
        return fail(path, {error, "writing the new file"});
    if (const int error = scratch.close(); error != 0)
        return fail(path, {error, "closing the new file"});
    if (const int error = scratch.renameTo(targetPath); error != 0)
        return fail(path, {error, "renaming the new file over the old one"});
    // Runs only after a successful rename, and its outcome does not change the result of 0.
    platform::syncFolder(target.absolutePath());
    return 0;
}

} // namespace b2b::files
