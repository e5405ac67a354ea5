/*
 * Checks where ProgramFolders puts the login file and the picture cache. They go in the program
 * folder when it can be written to, and otherwise in the user data folder, which is then created.
 * Every case builds its folders inside a QTemporaryDir. The last case checks that
 * ensurePictureCache creates the Temp folder when asked and leaves files already in it alone.
 */
#include "core/settings/programfolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using b2b::settings::ProgramFolders;

class TestProgramFolders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writableProgramFolderKeepsTheFiles()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("program"));
        const QString userData = dir.filePath(QStringLiteral("user"));
        QVERIFY(QDir().mkpath(program));
        const ProgramFolders folders(program, userData);
        QCOMPARE(folders.filesDir(), program);
        QCOMPARE(folders.loginIniPath(), program + QStringLiteral("/Login.ini"));
        QCOMPARE(folders.pictureCacheDir(), program + QStringLiteral("/Temp"));
        // A usable program folder must not cause the user data folder to be created as a side
        // effect.
        QVERIFY(!QDir(userData).exists());
        // The write probe leaves nothing behind.
        QCOMPARE(QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void unusableProgramFolderMovesFilesToUserData()
    {
        QTemporaryDir dir;
        // A path below a plain file can hold no files, whatever the user's rights.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // mkpath cannot make a folder below the plain file "blocker", so this program path can
        // never be written to.
        const QString program = blocker.fileName() + QStringLiteral("/program");
        const QString userData = dir.filePath(QStringLiteral("user/data"));
        const ProgramFolders folders(program, userData);
        // programDir still reports the path it was given; only filesDir moves to the fallback.
        QCOMPARE(folders.programDir(), program);
        QCOMPARE(folders.filesDir(), userData);
        // The fallback folder is created even though its parent "user" did not exist either.
        QVERIFY(QDir(userData).exists());
        QCOMPARE(folders.loginIniPath(), userData + QStringLiteral("/Login.ini"));
    }

    // The system package's folder is written to by nobody, not even by an
    // administrator who could.
    void installedProgramFolderKeepsNothing()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("usr/bin"));
        const QString userData = dir.filePath(QStringLiteral("user"));
        QVERIFY(QDir().mkpath(program));
        // The third argument names the installed program folder. Passing the same writable path
        // makes the files go to user data anyway, and the entryList check below shows the folder
        // stays empty.
        const ProgramFolders folders(program, userData, program);
        QCOMPARE(folders.filesDir(), userData);
        QCOMPARE(folders.loginIniPath(), userData + QStringLiteral("/Login.ini"));
        QCOMPARE(QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void pictureCacheIsCreatedAndExistingFilesKept()
    {
        QTemporaryDir dir;
        const ProgramFolders folders(dir.path(), dir.filePath(QStringLiteral("user")));
        // Constructing ProgramFolders does not create the cache folder; only ensurePictureCache
        // does.
        QVERIFY(!QDir(folders.pictureCacheDir()).exists());
        QVERIFY(folders.ensurePictureCache());
        QVERIFY(QDir(folders.pictureCacheDir()).exists());

        QFile cached(QDir(folders.pictureCacheDir()).filePath(QStringLiteral("ad1.jpg")));
        QVERIFY(cached.open(QIODevice::WriteOnly));
        cached.write("picture");
        cached.close();
        // A second call on a folder that already exists must still succeed and keep the file
        // written above.
        QVERIFY(folders.ensurePictureCache());
        QVERIFY(cached.open(QIODevice::ReadOnly));
        QCOMPARE(cached.readAll(), QByteArray("picture"));
    }
};

QTEST_GUILESS_MAIN(TestProgramFolders)
#include "tst_programfolders.moc"
