/*
 * Checks IniFile. It reads INI bytes that may be Windows-1254, UTF-8 with or without a byte order
 * mark, or a mix of both line by line, and writes them back as Windows-1254 with CRLF line ends.
 * fromBytes and load build the object, value returns an optional and text returns an empty string
 * when the key is absent. setValue edits in place, so comments, other keys and section order
 * survive toBytes and save. Characters the code page lacks are written as '?', and a failed save
 * throws IniFileError whose message names the cause in Turkish.
 */
#include "core/settings/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using b2b::settings::IniFile;

class TestIniFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsValues_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("present");

        // "Sırano"/"Sıra" in Windows-1254: ı is 0xFD.
        const QByteArray cp1254 = "[S\xFDrano]\r\nS\xFDra=3\r\n";
        QTest::newRow("code page") << cp1254 << u"Sırano"_s << u"Sıra"_s << u"3"_s << true;
        QTest::newRow("utf-8 from an editor")
            << QByteArray("[Sırano]\nSıra=2\n") << u"Sırano"_s << u"Sıra"_s << u"2"_s << true;
        QTest::newRow("utf-8 with byte order mark") << QByteArray("\xEF\xBB\xBF[Sırano]\nSıra=4\n")
                                                    << u"Sırano"_s << u"Sıra"_s << u"4"_s << true;
        // Section and key names match regardless of case, and the value loses its surrounding
        // blanks and double quotes.
        QTest::newRow("names ignore case, blanks and quotes dropped")
            << QByteArray("[userinfo]\n  rememberpass =  \"1\"  \n") << u"UserInfo"_s
            << u"RememberPass"_s << u"1"_s << true;
        // Only the first '=' splits key from value, so "MyPass==sb1=abc==" gives the value
        // "=sb1=abc==".
        QTest::newRow("value keeps later equals signs")
            << QByteArray("[UserInfo]\nMyPass==sb1=abc==\n") << u"UserInfo"_s << u"MyPass"_s
            << u"=sb1=abc=="_s << true;
        // A header missing its ']', a line with no key and a line of control bytes are each
        // skipped, and the valid section and key after them are still found.
        QTest::newRow("broken lines skipped")
            << QByteArray("garbage\n[CariKod\n=x\n[CariKod]\n\x01\x02\nKod=120.01\n")
            << u"CariKod"_s << u"Kod"_s << u"120.01"_s << true;
        // Only the line with the invalid byte is affected; the UTF-8 "Sıra" line before it is
        // still read as UTF-8.
        QTest::newRow("utf-8 with one broken byte in another line")
            << QByteArray("[Sırano]\nSıra=2\n; bozuk \xFF satır\n") << u"Sırano"_s << u"Sıra"_s
            << u"2"_s << true;
        QTest::newRow("code page line appended to a utf-8 file")
            << QByteArray("; düzenlendi\n[S\xFDrano]\nS\xFDra=3\n") << u"Sırano"_s << u"Sıra"_s
            << u"3"_s << true;
        // A key counts only inside its own section: "Kod" under [A] gives no value for [CariKod].
        QTest::newRow("key of another section not taken")
            << QByteArray("[A]\nKod=1\n[CariKod]\n") << u"CariKod"_s << u"Kod"_s << QString()
            << false;
        // The explicit length 10 keeps the zero bytes, which a C-string length would stop at.
        QTest::newRow("binary garbage") << QByteArray("\xFF\xFE\x00\x00[\x80]=\x9D\n", 10)
                                        << u"CariKod"_s << u"Kod"_s << QString() << false;
    }

    void readsValues()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        const IniFile ini = IniFile::fromBytes(file);
        // Presence is checked through value's optional; the expected text goes through text, which
        // gives an empty QString for a missing key.
        QTEST(ini.value(section, key).has_value(), "present");
        QTEST(ini.text(section, key), "expected");
    }

    // The expected bytes show the editing rules. An existing key is replaced on its own line. A
    // new key goes after its section's last key and before the blank line. A section not yet in
    // the file is appended at the end. Everything is written in the code page with CRLF.
    void changesKeepTheRestOfTheFile()
    {
        IniFile ini = IniFile::fromBytes("; kept comment\r\n[Style]\r\nTheme=Blue\r\n\r\n"
                                         "[UserInfo]\r\nRememberPass=0\r\nMyPass=x\r\n");
        ini.setValue(u"UserInfo"_s, u"RememberPass"_s, u"1"_s);
        ini.setValue(u"Style"_s, u"Extra"_s, u"ş"_s);
        ini.setValue(u"Sırano"_s, u"Sıra"_s, u"0"_s);
        QCOMPARE(ini.toBytes(),
                 QByteArray("; kept comment\r\n[Style]\r\nTheme=Blue\r\nExtra=\xFE\r\n"
                            "\r\n[UserInfo]\r\nRememberPass=1\r\nMyPass=x\r\n"
                            "[S\xFDrano]\r\nS\xFDra=0\r\n"));
    }

    // What the code page cannot hold becomes '?' (one for a character made
    // of two UTF-16 units), wherever it is; everything else is written.
    void charactersOutsideTheCodePageBecomeQuestionMarks_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("written");

        QTest::newRow("emoji in a comment of a UTF-8 file")
            << QByteArray("; not \xF0\x9F\x98\x80 burada\n[CariKod]\nKod=eski\n")
            << QByteArray("; not ? burada\r\n[CariKod]\r\nKod=120\xFD\r\n");
        QTest::newRow("letter of another alphabet in a key we do not own")
            << QByteArray("[Style]\nTheme=\xC9\x99z\n[CariKod]\nKod=eski\n")
            << QByteArray("[Style]\r\nTheme=?z\r\n[CariKod]\r\nKod=120\xFD\r\n");
        QTest::newRow("euro sign is in the code page")
            << QByteArray("; 5 \xE2\x82\xAC\n")
            << QByteArray("; 5 \x80\r\n[CariKod]\r\nKod=120\xFD\r\n");
    }

    void charactersOutsideTheCodePageBecomeQuestionMarks()
    {
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Login.ini"_s);
        IniFile ini = IniFile::fromBytes(file);
        // 'ı' is in the code page, so it is written as the byte 0xFD and reads back as "120ı"
        // after the save and load.
        ini.setValue(u"CariKod"_s, u"Kod"_s, u"120ı"_s);
        ini.save(path);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QTEST(saved.readAll(), "written");
        QCOMPARE(IniFile::load(path).text(u"CariKod"_s, u"Kod"_s), u"120ı"_s);
    }

    void ownValueOutsideTheCodePageIsWrittenReplaced()
    {
        IniFile ini;
        ini.setValue(u"CariKod"_s, u"Kod"_s, u"120\U0001F600ə"_s);
        QCOMPARE(ini.toBytes(), QByteArray("[CariKod]\r\nKod=120??\r\n"));
    }

    // A missing file loads as an empty IniFile instead of failing, and writes as no bytes at all.
    void missingFileIsEmpty()
    {
        QTemporaryDir dir;
        const IniFile ini = IniFile::load(dir.filePath(u"none.ini"_s));
        QVERIFY(!ini.value(u"CariKod"_s, u"Kod"_s));
        QCOMPARE(ini.toBytes(), QByteArray());
    }

    // The cause of a failed save in Turkish, not in the system's English.
    void failedSaveNamesTheCause()
    {
        // The "yok" folder does not exist, so the save must throw. The message is the path
        // followed by the sentence the ENOENT row of the error text tests expects.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"yok/login.ini"_s);
        IniFile ini;
        ini.setValue(u"CariKod"_s, u"Kod"_s, u"120.01"_s);
        try {
            ini.save(path);
            // Reached only if save returns without throwing.
            QFAIL("saved into a missing folder");
        } catch (const b2b::settings::IniFileError &error) {
            QCOMPARE(error.message(), path + u" dosyasına yazılamıyor: Klasör bulunamadı."_s);
        }
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
