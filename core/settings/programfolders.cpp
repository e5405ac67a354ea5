/*
 * Decides once, in the constructor, where the program keeps its own files. The system package's
 * folder is never used, even when writable. Any other program folder is used only when a probe
 * file can be created in it; otherwise the user's data folder is created and used. Login.ini and
 * the picture cache are then paths under that choice.
 */
#include "core/settings/programfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace b2b::settings {

namespace {

// Permission bits do not tell (an administrator may write anywhere, a
// network share may refuse despite them), so try to create a file.
bool canCreateFilesIn(const QString &dir)
{
    // A missing folder counts as not writable, so the constructor falls back to the user's data
    // folder.
    if (!QDir(dir).exists())
        return false;
    // The XXXXXX template gives a unique name; QTemporaryFile removes the probe when it goes out
    // of scope.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral("b2b-write-probe-XXXXXX")));
    return probe.open();
}

} // namespace

ProgramFolders::ProgramFolders(QString programDir, QString userDataDir,
                               const QString &installedProgramDir)
    : m_programDir(std::move(programDir))
    , m_userDataDir(std::move(userDataDir))
{
    const bool installed = QDir(m_programDir) == QDir(installedProgramDir);
    // The installed check comes first, so the package folder is not probed at all, even for a user
    // who could write there.
    if (!installed && canCreateFilesIn(m_programDir)) {
        m_filesDir = m_programDir;
    } else {
        QDir().mkpath(m_userDataDir);
        m_filesDir = m_userDataDir;
    }
}

ProgramFolders ProgramFolders::forApplication()
{
    // Uses the default installedProgramDir from the header.
    return ProgramFolders(QCoreApplication::applicationDirPath(),
                          QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString ProgramFolders::loginIniPath() const
{
    return QDir(m_filesDir).filePath(QStringLiteral("Login.ini"));
}

QString ProgramFolders::pictureCacheDir() const
{
    return QDir(m_filesDir).filePath(QStringLiteral("Temp"));
}

bool ProgramFolders::ensurePictureCache() const
{
    return QDir().mkpath(pictureCacheDir());
}

} // namespace b2b::settings
