/*
 * Tests PasswordVault over a FileKeyStore whose key file lies in a fresh temporary folder for each
 * test. protect seals a password into a string that starts with the protected tag, and reveal
 * turns such a string back; reveal also decodes old six-bit values without making a key. Several
 * tests open a second key store on the same path to check that the key is read back from the file.
 * Every damaged value, lost or replaced key and unreadable key file must give no password rather
 * than a wrong one.
 */
#include "app/login/passwordvault.h"
#include "core/codec/sixbit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using login::FileKeyStore;
using login::PasswordVault;

class TestPasswordVault : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A new folder per test, so the key file never exists at the start; its config subfolder is
    // not created here.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_keyPath = m_dir->filePath(u"config/remember.key"_s);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << u"demo1234"_s;
        QTest::newRow("turkish letters") << u"şifreĞİı"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("200 characters") << QString(200, u'x');
    }

    void roundTrip()
    {
        QFETCH(QString, password);
        FileKeyStore keys(m_keyPath);
        PasswordVault vault(keys);
        const std::optional<QString> stored = vault.protect(password);
        QVERIFY(stored);
        QVERIFY(stored->startsWith(PasswordVault::protectedTag()));
        // Skipped for the empty password, which every string contains.
        if (!password.isEmpty())
            QVERIFY(!stored->contains(password));
        QCOMPARE(vault.reveal(*stored), password);
        // The key is the user's alone.
        QCOMPARE(QFile::permissions(m_keyPath), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                    | QFileDevice::ReadUser
                                                    | QFileDevice::WriteUser);
        // A second vault over the same key file reads it back.
        FileKeyStore sameKeys(m_keyPath);
        QCOMPARE(PasswordVault(sameKeys).reveal(*stored), password);
    }

    // Two seals of the same password must differ, so equal stored values never reveal equal
    // passwords.
    void sealingTwiceDiffers()
    {
        FileKeyStore keys(m_keyPath);
        PasswordVault vault(keys);
        QVERIFY(vault.protect(u"demo1234"_s) != vault.protect(u"demo1234"_s));
    }

    // The six-bit value is read without the key store writing a key file.
    void legacySixBitValueIsDecoded()
    {
        FileKeyStore keys(m_keyPath);
        PasswordVault vault(keys);
        const QString legacy = codec::SixBitEncode(u"eski şifre"_s);
        QCOMPARE(vault.reveal(legacy), u"eski şifre"_s);
        QVERIFY(!QFile::exists(m_keyPath)); // reading old values makes no key
    }

    void unusableValuesGiveNoPassword_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("tampered cipher text") << u"flip"_s;
        QTest::newRow("cut short") << u"cut"_s;
        QTest::newRow("not base64") << u"garble"_s;
        QTest::newRow("unknown tag") << u"tag"_s;
        QTest::newRow("key lost") << u"nokey"_s;
        QTest::newRow("another key") << u"otherkey"_s;
    }

    // Damages: flip swaps the fifth character from the end between 'A' and 'B'; cut keeps the tag
    // and 20 characters; garble appends characters outside base64; tag puts another prefix in
    // place of the tag; nokey deletes the key file. A fresh store then reads whatever the file
    // holds, and reveal must give nothing.
    void unusableValuesGiveNoPassword()
    {
        QFETCH(QString, damage);
        FileKeyStore keys(m_keyPath);
        PasswordVault vault(keys);
        QString stored = *vault.protect(u"demo1234"_s);
        if (damage == u"flip") {
            const qsizetype at = stored.size() - 5;
            stored[at] = stored[at] == u'A' ? u'B' : u'A';
        } else if (damage == u"cut") {
            stored = stored.left(PasswordVault::protectedTag().size() + 20);
        } else if (damage == u"garble") {
            stored += u"*!"_s;
        } else if (damage == u"tag") {
            stored.replace(0, PasswordVault::protectedTag().size(), u"=sb9="_s);
        } else if (damage == u"nokey") {
            QVERIFY(QFile::remove(m_keyPath));
        } else if (damage == u"otherkey") {
            // Sealing through a store on the now-empty path writes a new, different key file,
            // which the stored value was not sealed with.
            QVERIFY(QFile::remove(m_keyPath));
            FileKeyStore fresh(m_keyPath);
            PasswordVault(fresh).protect(u"x"_s);
        }
        FileKeyStore readKeys(m_keyPath);
        QVERIFY(!PasswordVault(readKeys).reveal(stored));
    }

    // A key file holding arbitrary bytes yields no key from readKey.
    void unreadableKeyFileIsNoKey()
    {
        QDir().mkpath(QFileInfo(m_keyPath).absolutePath());
        QFile file(m_keyPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a key");
        file.close();
        FileKeyStore keys(m_keyPath);
        QVERIFY(!keys.readKey());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_keyPath;
};

QTEST_GUILESS_MAIN(TestPasswordVault)
#include "tst_passwordvault.moc"
