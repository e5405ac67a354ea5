#pragma once

#include <QString>

namespace b2b::settings {

// Where the program lives and where it keeps its own files (`Login.ini` and
// the picture cache "Temp"). Those files belong "in the program's folder";
// an installation under a read-only system folder keeps them in the user's
// data folder instead, while a portable copy keeps them beside the program.
class ProgramFolders {
public:
    ProgramFolders(QString programDir, QString userDataDir);

    // The running program's folder and the user's data folder of the application.
    static ProgramFolders forApplication();

    QString programDir() const { return m_programDir; }
    QString userDataDir() const { return m_userDataDir; }

    // The program folder when files can be created in it, else the user's
    // data folder (created when missing). Decided once, at construction.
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
