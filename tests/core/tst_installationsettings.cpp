/*
 * Checks loadInstallationSettings, which reads one or more INI files into InstallationSettings. It
 * starts from defaults that depend on the user-data folder and records one problem line for each
 * value it cannot use. A later file overrides an earlier one key by key, and an unusable value
 * leaves the earlier or default value in place. Time-outs are held within 1 to 120 seconds, and
 * problemReport condenses the problems into a short Turkish summary naming the file.
 * settingsFilePaths lists the files to read in order, or only the one named by B2B_SETTINGS.
 */
#include "core/settings/installationsettings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace b2b::settings;
using namespace Qt::StringLiterals;

// Needed so EncryptionOptions can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(b2b::sql::EncryptionOptions)

class TestInstallationSettings : public QObject {
    Q_OBJECT

private:
    // One folder for the whole test object, so tests that reuse a file name, such as each
    // timeouts.ini row, rewrite the same file.
    QTemporaryDir m_dir;

    // Writes the bytes as given, with no encoding step. Truncate drops what an earlier row left
    // behind. The QFile closes when it goes out of scope at return, so the bytes are on disk
    // before the caller loads the path. If the file cannot be opened, qFatal stops the run, since
    // every check after it would read the wrong file.
    QString writeIni(const QString &name, const QByteArray &content)
    {
        QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        file.write(content);
        return path;
    }

    // Passed to every load; the expected default embedded database path is built from it.
    QString userData() const { return m_dir.filePath(QStringLiteral("userdata")); }

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode points QStandardPaths at test locations, so locatesTheFiles expects a user
        // file there rather than in the real configuration folder.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    // An absent file is not a problem: no problem lines, an empty report and every default.
    void missingFileGivesDefaults()
    {
        const LoadedSettings loaded =
            loadInstallationSettings(m_dir.filePath(QStringLiteral("absent.ini")), userData());
        QVERIFY(loaded.problems.isEmpty());
        QVERIFY(loaded.problemReport().isEmpty());
        const InstallationSettings &s = loaded.settings;
        QVERIFY(s.pageUrl.isEmpty());
        QVERIFY(s.fallbackProfile.isEmbedded());
        QCOMPARE(s.fallbackProfile.embeddedPath(), userData() + QStringLiteral("/demo-erp.sqlite"));
        // The default alphabet is the 64-character standard Base64 alphabet.
        QCOMPARE(
            s.codecAlphabet,
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"));
        QCOMPARE(s.timeouts.pageSeconds, 10);
        QCOMPARE(s.timeouts.loginSeconds, 15);
        QCOMPARE(s.timeouts.querySeconds, 30);
        QCOMPARE(s.updaterFile, QStringLiteral("Update"));
        // A remote server is encrypted and its certificate verified unless told otherwise.
        QCOMPARE(s.encryption, b2b::sql::EncryptionOptions{});
        QCOMPARE(s.encryption.mode, b2b::sql::EncryptionOptions::Mode::Mandatory);
        QVERIFY(!s.encryption.trustServerCertificate);
    }

    // Each row is placed under an "[Encryption]" header. Value matching ignores case, since "off"
    // gives Mode::Off. "yes" and "false" are read as booleans, and each unrecognised value keeps
    // its default and adds one problem, so the last row expects 2.
    void readsTheEncryption_data()
    {
        using Mode = b2b::sql::EncryptionOptions::Mode;
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<b2b::sql::EncryptionOptions>("expected");
        QTest::addColumn<int>("problems");

        b2b::sql::EncryptionOptions all;
        all.mode = Mode::Optional;
        all.trustServerCertificate = true;
        // The paths with a space and with backslashes are expected exactly as written up to the
        // line end.
        all.caFile = QStringLiteral("/etc/velora/ca bundle.pem");
        all.serverCertificate = QStringLiteral("C:\\B2B\\erp.pem");
        all.hostNameInCertificate = QStringLiteral("erp.velora.example");
        QTest::newRow("every key") << QByteArray("Encrypt=Optional\nTrustServerCertificate=yes\n"
                                                 "CAFile=/etc/velora/ca bundle.pem\n"
                                                 "ServerCertificate=C:\\B2B\\erp.pem\n"
                                                 "HostNameInCertificate=erp.velora.example\n")
                                   << all << 0;
        b2b::sql::EncryptionOptions off;
        off.mode = Mode::Off;
        QTest::newRow("off") << QByteArray("Encrypt=off\nTrustServerCertificate=false\n") << off
                             << 0;
        QTest::newRow("unknown values keep the safe defaults")
            << QByteArray("Encrypt=sometimes\nTrustServerCertificate=maybe\n")
            << b2b::sql::EncryptionOptions{} << 2;
    }

    void readsTheEncryption()
    {
        QFETCH(QByteArray, section);
        QFETCH(b2b::sql::EncryptionOptions, expected);
        QFETCH(int, problems);
        const QString path = writeIni(QStringLiteral("encryption.ini"), "[Encryption]\n" + section);
        const LoadedSettings loaded = loadInstallationSettings(path, userData());
        QCOMPARE(loaded.settings.encryption, expected);
        QCOMPARE(loaded.problems.size(), problems);
        // Every problem from this section must begin with the section's name.
        for (const QString &problem : loaded.problems)
            QVERIFY2(problem.startsWith(u"[Encryption]"), qPrintable(problem));
    }

    // The file begins with a UTF-8 byte order mark and a comment line. The password's double
    // quotes are dropped, but the comma and the Turkish letter inside them are kept.
    void readsEveryKey()
    {
        const QString path = writeIni(
            QStringLiteral("full.ini"),
            "\xEF\xBB\xBF; written by the "
            "installer\n[Page]\nUrl=https://b2b.example.com/conf/page.php\n"
            "[Fallback]\nServer=10.0.0.5\\ERP,1433\nDatabase=VELORA2024\n"
            "User=b2b\nPassword=\"gizli,şifre\"\n"
            "[Codec]\nAlphabet=ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_\n"
            "[Timeouts]\nPageSeconds=4\nLoginSeconds=20\nQuerySeconds=90\n"
            "[Updater]\nFile=tools/Guncelle\n");
        const LoadedSettings loaded = loadInstallationSettings(path, userData());
        QCOMPARE(loaded.problems, QStringList());
        const InstallationSettings &s = loaded.settings;
        QCOMPARE(s.pageUrl, QUrl(QStringLiteral("https://b2b.example.com/conf/page.php")));
        QCOMPARE(s.fallbackProfile.server, QStringLiteral("10.0.0.5\\ERP,1433"));
        QCOMPARE(s.fallbackProfile.database, QStringLiteral("VELORA2024"));
        QCOMPARE(s.fallbackProfile.user, QStringLiteral("b2b"));
        QCOMPARE(s.fallbackProfile.password, QStringLiteral("gizli,şifre"));
        QVERIFY(s.codecAlphabet.endsWith(QStringLiteral("-_")));
        QCOMPARE(s.timeouts.pageSeconds, 4);
        QCOMPARE(s.timeouts.loginSeconds, 20);
        QCOMPARE(s.timeouts.querySeconds, 90);
        QCOMPARE(s.updaterFile, QStringLiteral("tools/Guncelle"));
    }

    void brokenValuesFallBackToDefaults()
    {
        const QString path =
            writeIni(QStringLiteral("broken.ini"),
                     "[Page]\nUrl=not an address\nthis line means nothing\n"
                     "[Fallback]\nDatabase=KEPT\n"
                     "[Codec]\nAlphabet=ABC\n"
                     "[Timeouts]\nPageSeconds=on\nLoginSeconds=-3\nQuerySeconds=45\n");
        const LoadedSettings loaded = loadInstallationSettings(path, userData());
        const InstallationSettings &s = loaded.settings;
        QVERIFY(s.pageUrl.isEmpty());
        QCOMPARE(s.fallbackProfile.database, QStringLiteral("KEPT"));
        QVERIFY(s.fallbackProfile.isEmbedded()); // Server not given: the default stays
        QCOMPARE(s.codecAlphabet.size(), 64);
        QCOMPARE(s.timeouts.pageSeconds, 10);
        QCOMPARE(s.timeouts.loginSeconds, 1); // below the range: its shortest
        QCOMPARE(s.timeouts.querySeconds, 45);

        QCOMPARE(loaded.problems.size(), 5);
        const QString report = loaded.problemReport();
        QVERIFY(report.contains(QStringLiteral("broken.ini")));
        // The report must name each bad key, and the line without a key by its number in Turkish
        // form.
        for (const char *key : {"Url", "3. satır", "Alphabet", "PageSeconds", "LoginSeconds"})
            QVERIFY2(report.contains(QString::fromUtf8(key)), key);
        QVERIFY(report.contains(QStringLiteral("varsayılan")));
    }

    // Every time-out ends up within 1 to 120 seconds: a value outside is
    // moved to the nearer end and reported, one that is no number keeps the
    // default and is reported.
    void timeoutsStayInTheirRange_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("problem"); // empty: none

        const QString tooLong = QStringLiteral(
            "[Timeouts] %1: %2 saniye izin verilen aralığın (1-120 saniye) dışında; 120 saniye "
            "kullanılıyor.");
        const QString tooShort = QStringLiteral(
            "[Timeouts] %1: %2 saniye izin verilen aralığın (1-120 saniye) dışında; 1 saniye "
            "kullanılıyor.");
        // %3 is filled by a second arg call with the default that stays in use.
        const QString notANumber =
            QStringLiteral("[Timeouts] %1: \"%2\" geçerli bir süre değil (saniye olarak bir tam "
                           "sayı olmalı); %3 saniye kullanılıyor.");
        const auto page = QStringLiteral("PageSeconds");
        const auto login = QStringLiteral("LoginSeconds");
        const auto query = QStringLiteral("QuerySeconds");
        // 2147483647 is the largest int and is held to 120.
        QTest::newRow("largest int") << page << QStringLiteral("2147483647") << 120
                                     << tooLong.arg(page, QStringLiteral("2147483647"));
        // 99999999999 does not fit in an int, but it is still treated as too long and held to 120,
        // not reported as no number.
        QTest::newRow("beyond int") << login << QStringLiteral("99999999999") << 120
                                    << tooLong.arg(login, QStringLiteral("99999999999"));
        QTest::newRow("just above")
            << query << QStringLiteral("121") << 120 << tooLong.arg(query, QStringLiteral("121"));
        QTest::newRow("longest") << page << QStringLiteral("120") << 120 << QString();
        QTest::newRow("shortest") << login << QStringLiteral("1") << 1 << QString();
        QTest::newRow("zero") << page << QStringLiteral("0") << 1
                              << tooShort.arg(page, QStringLiteral("0"));
        QTest::newRow("negative") << query << QStringLiteral("-2147483648") << 1
                                  << tooShort.arg(query, QStringLiteral("-2147483648"));
        // This twenty-digit value counts as no number at all, so the 30-second default of
        // QuerySeconds stays.
        QTest::newRow("no number at all")
            << query << QStringLiteral("99999999999999999999") << 30
            << notANumber.arg(query, QStringLiteral("99999999999999999999")).arg(30);
        // A fraction written with a comma is not a whole number, so PageSeconds keeps 10.
        QTest::newRow("a fraction") << page << QStringLiteral("2,5") << 10
                                    << notANumber.arg(page, QStringLiteral("2,5")).arg(10);
    }

    void timeoutsStayInTheirRange()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, problem);
        const QString path = writeIni(QStringLiteral("timeouts.ini"),
                                      "[Timeouts]\n" + key.toUtf8() + '=' + text.toUtf8() + '\n');
        const LoadedSettings loaded = loadInstallationSettings(path, userData());
        const Timeouts &t = loaded.settings.timeouts;
        // Picks the field the row's key names; any key other than the first two falls to
        // querySeconds.
        const int seconds = key == u"PageSeconds"    ? t.pageSeconds
                            : key == u"LoginSeconds" ? t.loginSeconds
                                                     : t.querySeconds;
        QTEST(seconds, "seconds");
        // A value within 1 to 120 adds no problem; every other row expects exactly one.
        QCOMPARE(loaded.problems, problem.isEmpty() ? QStringList() : QStringList{problem});
    }

    // Thousands of broken lines, some of them very long, still make a short
    // report: the first problems, each quoting a bounded part of its line,
    // and how many more there are.
    void manyProblemsMakeAShortReport()
    {
        QByteArray content = "[Page]\n";
        for (int i = 0; i < 4999; ++i)
            content += "broken line " + QByteArray::number(i) + '\n';
        content += QByteArray(20000, 'x') + '\n';
        const LoadedSettings loaded =
            loadInstallationSettings(writeIni(QStringLiteral("many.ini"), content), userData());
        // Every bad line is kept in problems; only the report is shortened.
        QCOMPARE(loaded.problems.size(), 5000);

        const QStringList lines = loaded.problemReport().split(u'\n');
        // One heading line naming the file, the first ten problems, and a line counting the other
        // 4990.
        QCOMPARE(lines.size(), 1 + 10 + 1);
        QVERIFY(lines.constFirst().contains(QStringLiteral("many.ini")));
        QCOMPARE(lines.at(1), QStringLiteral("- 2. satır anlaşılamadı: \"broken line 0\""));
        QCOMPARE(lines.at(10), QStringLiteral("- 11. satır anlaşılamadı: \"broken line 9\""));
        QCOMPARE(lines.constLast(), QStringLiteral("… ve 4990 sorun daha."));
        // The very long line is quoted in part only.
        const QString lastProblem = loaded.problems.constLast();
        QVERIFY(lastProblem.startsWith(QStringLiteral("5001. satır anlaşılamadı: \"xxx")));
        QVERIFY(lastProblem.endsWith(QStringLiteral("x…\"")));
        // The 20000-character line is quoted only in part, so its problem stays under 120
        // characters.
        QVERIFY(lastProblem.size() < 120);
    }

    void unreadableFileIsReported()
    {
        // A folder where the file should be cannot be read as one.
        const QString path = m_dir.filePath(QStringLiteral("folder.ini"));
        // mkpath makes a folder at the settings path, which cannot be read as a file.
        QVERIFY(QDir().mkpath(path));
        const LoadedSettings loaded = loadInstallationSettings(path, userData());
        QCOMPARE(loaded.problems.size(), 1);
        // The failed read is one problem, and the defaults stay, such as 30 for QuerySeconds.
        QCOMPARE(loaded.settings.timeouts.querySeconds, 30);
    }

    // The system-wide file, a portable copy's file beside the program, then
    // the user's own; the override alone when it is set.
    void locatesTheFiles()
    {
        const QString programDir = m_dir.filePath(QStringLiteral("program"));
        const QString userConfigured =
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                .filePath(QStringLiteral("b2b.ini"));

        // Clears the variable first so a value set where the tests run cannot switch to the
        // single-file case.
        qunsetenv("B2B_SETTINGS");
        const QStringList files = settingsFilePaths(programDir);
        QCOMPARE(files.size(), 3);
        QVERIFY2(files[0].endsWith(u"/b2b/b2b.ini") && QDir::isAbsolutePath(files[0]),
                 qPrintable(files[0]));
        QCOMPARE(files[1], programDir + QStringLiteral("/b2b.ini"));
        // The user's file comes last, so in a load over this list its values override the two
        // before it.
        QCOMPARE(files[2], userConfigured);

        const QString override = m_dir.filePath(QStringLiteral("elsewhere.ini"));
        qputenv("B2B_SETTINGS", override.toLocal8Bit());
        QCOMPARE(settingsFilePaths(programDir), QStringList{override});
        // Unset again so the tests after this one see the three-file list.
        qunsetenv("B2B_SETTINGS");
    }

    // A later file's value wins key by key; what it does not set, an
    // earlier file's value or the default stays; problems name their file.
    void laterFilesWinKeyByKey()
    {
        // system.ini sets Server, Database and QuerySeconds. The absent file in between adds no
        // problem. user.ini changes only Database and gives an unusable LoginSeconds.
        const QString system = writeIni(QStringLiteral("system.ini"),
                                        "[Fallback]\nServer=10.0.0.5,1433\nDatabase=ERP\n"
                                        "[Timeouts]\nQuerySeconds=90\n");
        const QString user = writeIni(QStringLiteral("user.ini"),
                                      "[Fallback]\nDatabase=DENEME\n[Timeouts]\nLoginSeconds=x\n");
        const LoadedSettings loaded = loadInstallationSettings(
            {system, m_dir.filePath(QStringLiteral("absent.ini")), user}, userData());
        QCOMPARE(loaded.settings.fallbackProfile.server, QStringLiteral("10.0.0.5,1433"));
        QCOMPARE(loaded.settings.fallbackProfile.database, QStringLiteral("DENEME"));
        QCOMPARE(loaded.settings.timeouts.querySeconds, 90);
        // LoginSeconds=x is not used and no earlier file sets it, so the default applies.
        QCOMPARE(loaded.settings.timeouts.loginSeconds,
                 InstallationSettings::defaults(userData()).timeouts.loginSeconds);
        // Only user.ini had a problem, so it alone is listed as faulty and is the file named at
        // the start of the report.
        QCOMPARE(loaded.faultyFiles, QStringList{user});
        QVERIFY2(loaded.problemReport().startsWith(u"Ayar dosyasında ("_s + user + u")"_s),
                 qPrintable(loaded.problemReport()));
    }
};

QTEST_GUILESS_MAIN(TestInstallationSettings)
#include "tst_installationsettings.moc"
