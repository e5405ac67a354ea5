/*
 * Tests IniFile, which reads and writes INI files such as Login.ini. Each readsValues row turns
 * raw bytes into an IniFile through fromBytes and checks both whether value() finds the key and
 * what text() returns. The rows cover Windows-1254 bytes, UTF-8 with and without a byte order
 * mark, case-insensitive names, quotes, extra equals signs and broken lines. The other tests check
 * that edits keep the rest of the file and its CRLF line ends, that writing refuses a character
 * the code page lacks and leaves the file as it was, and that a missing file loads as empty.
 */
#include "app/settings/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using b2b::settings::IniFile;
using b2b::settings::IniFileError;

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
        QTest::newRow("code page") << cp1254 << u"Sırano"_qs << u"Sıra"_qs << u"3"_qs << true;
        // The same names as raw UTF-8 bytes from the source, with no mark; the reader has to tell
        // these apart from code-page bytes on its own.
        QTest::newRow("utf-8 from an editor")
            << QByteArray("[Sırano]\nSıra=2\n") << u"Sırano"_qs << u"Sıra"_qs << u"2"_qs << true;
        // EF BB BF is the UTF-8 byte order mark; it must not become part of the first section
        // name.
        QTest::newRow("utf-8 with byte order mark")
            << QByteArray("\xEF\xBB\xBF[Sırano]\nSıra=4\n") << u"Sırano"_qs << u"Sıra"_qs << u"4"_qs
            << true;
        // Section and key names match whatever their case; the blanks around the key and the value
        // are dropped, and so are the double quotes around the value.
        QTest::newRow("names ignore case, blanks and quotes dropped")
            << QByteArray("[userinfo]\n  rememberpass =  \"1\"  \n") << u"UserInfo"_qs
            << u"RememberPass"_qs << u"1"_qs << true;
        // Only the first '=' splits a line, so "MyPass==sb1=abc==" gives the key MyPass and the
        // value "=sb1=abc==".
        QTest::newRow("value keeps later equals signs")
            << QByteArray("[UserInfo]\nMyPass==sb1=abc==\n") << u"UserInfo"_qs << u"MyPass"_qs
            << u"=sb1=abc=="_qs << true;
        // A line that is not key=value, a section with no closing bracket, an empty key and
        // control bytes are all passed over; the later, well-formed [CariKod] still yields Kod.
        QTest::newRow("broken lines skipped")
            << QByteArray("garbage\n[CariKod\n=x\n[CariKod]\n\x01\x02\nKod=120.01\n")
            << u"CariKod"_qs << u"Kod"_qs << u"120.01"_qs << true;
        // Kod exists only under [A], so the lookup under [CariKod] finds nothing: an empty
        // optional and a null text.
        QTest::newRow("key of another section not taken")
            << QByteArray("[A]\nKod=1\n[CariKod]\n") << u"CariKod"_qs << u"Kod"_qs << QString()
            << false;
        // The explicit length of 10 keeps the embedded NUL bytes; none of the input parses as the
        // section asked for.
        QTest::newRow("binary garbage") << QByteArray("\xFF\xFE\x00\x00[\x80]=\x9D\n", 10)
                                        << u"CariKod"_qs << u"Kod"_qs << QString() << false;
    }

    void readsValues()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        const IniFile ini = IniFile::fromBytes(file);
        QTEST(ini.value(section, key).has_value(), "present");
        QTEST(ini.text(section, key), "expected");
    }

    // The changed key is replaced in place, the new key goes at the end of its own section (before
    // the blank line), and the new section is added at the end of the file, with ş written as 0xFE
    // and CRLF kept throughout.
    void changesKeepTheRestOfTheFile()
    {
        IniFile ini = IniFile::fromBytes("; kept comment\r\n[Style]\r\nTheme=Blue\r\n\r\n"
                                         "[UserInfo]\r\nRememberPass=0\r\nMyPass=x\r\n");
        ini.setValue(u"UserInfo"_qs, u"RememberPass"_qs, u"1"_qs);
        ini.setValue(u"Style"_qs, u"Extra"_qs, u"ş"_qs);
        ini.setValue(u"Sırano"_qs, u"Sıra"_qs, u"0"_qs);
        QCOMPARE(ini.toBytes(),
                 QByteArray("; kept comment\r\n[Style]\r\nTheme=Blue\r\nExtra=\xFE\r\n"
                            "\r\n[UserInfo]\r\nRememberPass=1\r\nMyPass=x\r\n"
                            "[S\xFDrano]\r\nS\xFDra=0\r\n"));
    }

    void characterOutsideTheCodePageIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Login.ini"_qs);
        IniFile ini;
        ini.setValue(u"CariKod"_qs, u"Kod"_qs, u"120€"_qs); // € is in the code page
        // This first save works and sets the content that the refused save must leave untouched.
        ini.save(path);
        ini.setValue(u"CariKod"_qs, u"Kod"_qs, u"120ə"_qs);
        // The refused save throws IniFileError, whose message quotes the offending character and
        // names the Turkish code page.
        try {
            ini.save(path);
            QFAIL("a character outside Windows-1254 was written");
        } catch (const IniFileError &error) {
            QVERIFY(error.message().contains(u"\"ə\""));
            QVERIFY(error.message().contains(u"Türkçe kod sayfasında"));
        }
        // The failed save changed nothing on disk: the value from the first save reads back.
        QCOMPARE(IniFile::load(path).text(u"CariKod"_qs, u"Kod"_qs), u"120€"_qs);
    }

    void missingFileIsEmpty()
    {
        QTemporaryDir dir;
        // A missing file loads as an empty IniFile, with no error, and turns back into empty
        // bytes.
        const IniFile ini = IniFile::load(dir.filePath(u"none.ini"_qs));
        QVERIFY(!ini.value(u"CariKod"_qs, u"Kod"_qs));
        QCOMPARE(ini.toBytes(), QByteArray());
    }
};

// No widgets are used, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
