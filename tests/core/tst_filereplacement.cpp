// A file replaced whole or not at all: the steps that report a full disk,
// and what a replaced file keeps. The failures a dealer meets (disk filling
// up, read-only folder) are tried through the reports that save files.

#include "core/files/filereplacement.h"
#include "platform/scratchfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace b2b;

namespace {

const QByteArray kOldContents = "the file saved last week";

// Every file of the folder, hidden ones too: a half-written new file must
// not be left behind.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class tst_FileReplacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // /dev/full refuses every write with ENOSPC, as a full disk does.
    void fullDeviceIsReportedAsFull()
    {
        const int device = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (device < 0)
            QSKIP("/dev/full is not there");
        const QByteArray contents(20000, 'x');
        QCOMPARE(platform::writeAndSync(device, contents), ENOSPC);
        ::close(device);
    }

    // A replaced file keeps its permissions, and nothing else is left in
    // its folder.
    void replacementKeepsPermissions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"ekstre.pdf"_s);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(kOldContents);
        old.close();
        const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
        QVERIFY(QFile::setPermissions(path, ownerOnly));

        QCOMPARE(files::replaceFile(path, "%PDF-1.4 yeni"), 0);
        QFile replaced(path);
        QVERIFY(replaced.open(QIODevice::ReadOnly));
        QCOMPARE(replaced.readAll(), QByteArray("%PDF-1.4 yeni"));
        QCOMPARE(QFileInfo(path).permissions() & (ownerOnly | QFile::ReadGroup | QFile::ReadOther),
                 ownerOnly);
        QCOMPARE(filesIn(dir.path()), QStringList{u"ekstre.pdf"_s});
    }

    void failureNamesTheStepsError_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("error");
        QTest::newRow("missing folder") << u"yok/login.ini"_s << ENOENT;
        QTest::newRow("a folder in the way") << u"klasör"_s << EISDIR;
    }
    void failureNamesTheStepsError()
    {
        QFETCH(QString, target);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"klasör"_s));
        QTEST(files::replaceFile(dir.filePath(target), "yeni"), "error");
        QCOMPARE(filesIn(dir.path()), QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_FileReplacement)
#include "tst_filereplacement.moc"
