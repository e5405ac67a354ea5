#pragma once

#include "core/installpaths.h"

#include <QString>

namespace b2b::settings {

// Where the program lives and where it keeps its own files (`Login.ini` and
// the picture cache "Temp"). Those files belong "in the program's folder";
// a portable copy keeps them beside the program, while an installation in a
// folder it cannot write to, or the system package's (whoever runs it,
// root included), keeps them in the user's data folder.
class ProgramFolders {
public:
    // `installedProgramDir`: the folder the system package installs the
    // program into.
    ProgramFolders(QString programDir, QString userDataDir,
                   const QString &installedProgramDir = QString::fromUtf8(kInstalledProgramDir));

    // The running program's folder and the user's data folder of the application.
    static ProgramFolders forApplication();

    QString programDir() const { return m_programDir; }
    QString userDataDir() const { return m_userDataDir; }

    // The program folder when files can be created in it and it is not the
    // system package's, else the user's data folder (created when
    // missing). Decided once, at construction.
    QString filesDir() const { return m_filesDir; }

    QString loginIniPath() const;
    QString pictureCacheDir() const;

    // Creates the picture cache folder when it is missing; an existing one and
    // its files stay as they are. False when the folder cannot be made.
    bool ensurePictureCache() const;

private:
    QString m_programDir;
    QString m_userDataDir;
    QString m_filesDir;
};

} // namespace b2b::settings
