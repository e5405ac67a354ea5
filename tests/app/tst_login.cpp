/*
 * Tests the dealer login: LoginAction, which checks the code and password against the ERP
 * database, records the machine as a terminal in AKS_B2BUSERS, writes Login.ini and hands over to
 * the main window, and the TLoginForm dialog that drives it. Every test runs once for each backend
 * row from addBackendRows. init builds a fresh ErpFixture, a temporary folder that holds Login.ini
 * and the key file, and a PasswordVault on those keys, and it clears what the hooks captured.
 * makeAction routes LoginAction's hooks into m_calls and m_panels, and login and openRegistration
 * wait for the asynchronous answer and gather its messages in m_told. FormFixture builds the main
 * window and the dialog with links that record the themes, registrations and program ends, while
 * dialog messages go to the scripted service m_dialogs.
 */
#include "app/connection/pagefetcher.h"
#include "app/login/loginaction.h"
#include "app/login/loginform.h"
#include "app/login/loginini.h"
#include "app/login/passwordvault.h"
#include "app/shell/b2bmain.h"
#include "core/codec/cp1254.h"
#include "core/codec/sixbit.h"
#include "core/dialogs/dialogservice.h"
#include "core/locale/turkishformat.h"
#include "core/settings/inifile.h"
#include "core/settings/programfolders.h"
#include "data/sql/databaseerror.h"
#include "erpfixture.h"
#include "platform/capslock.h"
#include "platform/processorid.h"
#include "tests/data/heldsession.h"
#include "tests/gateway/gatewayrow.h"
#include "widgets/busystate.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

using namespace b2b;
using login::LoginAction;
using login::LoginEntries;
using Outcome = login::LoginAction::Outcome;

namespace {

// The processor reading that makeAction and FormFixture report by default; the terminal rows are
// checked against it.
const QString kProcessor = QStringLiteral("BFEBFBFF000306C3");
// The exact texts LoginAction gives for an unknown customer code and for a wrong password; the
// rows compare m_told with them.
const QString kUnknownCustomer = QStringLiteral("Böyle Bir Cari Kodu Sistemimize Kayıtlı Değildir");
const QString kWrongPassword =
    QStringLiteral("Şifrenizi yanlış girdiniz. Lütfen Tekrar Deneyiniz.");

// Counts the events of one type that reach the object it watches, through a reference to a counter
// that the test owns and can reset.
class EventCounter final : public QObject {
public:
    EventCounter(QEvent::Type type, int &count)
        : m_type(type)
        , m_count(count)
    {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++m_count;
        // Returning false lets every event go on to its target, so the counting changes nothing.
        return false;
    }

private:
    QEvent::Type m_type;
    int &m_count;
};

// A Caps Lock whose state is unknown and cannot be set, so the main window does not depend on the
// real keyboard.
class NoCapsLock final : public platform::CapsLock {
public:
    std::optional<bool> isOn() const override { return std::nullopt; }
    bool setOn(bool) override { return false; }
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened, such as one never written, reads as empty bytes, which lets
    // the tests compare whole contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed QVERIFY here returns from this helper only, not from the calling test.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { testing::addBackendRows(); }
    void initTestCase()
    {
        // Turkish number format, so a balance reads "1234,57" with a decimal comma.
        locale::useTurkishNumberFormat();
        // Through the gateway the login itself opens the dealer's session.
        testing::ErpFixture::clientLoginFirst() = true;
    }

    void init()
    {
        m_fixture = std::make_unique<testing::ErpFixture>(testing::currentBackend());
        m_dir = std::make_unique<QTemporaryDir>();
        m_ini = std::make_unique<login::LoginIni>(m_dir->filePath(u"Login.ini"_s));
        m_keys = std::make_unique<login::FileKeyStore>(m_dir->filePath(u"remember.key"_s));
        // The vault seals with keys kept in this test's own folder, so remembered passwords differ
        // from test to test.
        m_vault = std::make_unique<login::PasswordVault>(*m_keys);
        m_calls.clear();
        m_told.clear();
        m_panels.clear();
        m_registration.reset();
        // Tests that change m_processor get the default back here.
        m_processor = kProcessor;
        m_dialogs.clear();
    }

    void cleanup()
    {
        // The folder that holds Login.ini and the key file is removed here; m_ini, m_keys and
        // m_vault keep its paths until the next init replaces them.
        m_fixture.reset();
        m_dir.reset();
    }

    void rejectedEntriesWriteNothing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("messages");

        // An empty code with a password is Ignored and says nothing, while an empty code with an
        // empty password is answered as an unknown customer.
        QTest::newRow("empty code with a password does nothing")
            << QString() << u"şifre"_s << int(Outcome::Ignored) << QStringList();
        QTest::newRow("empty code and password: no such customer")
            << QString() << QString() << int(Outcome::UnknownCustomer)
            << QStringList{kUnknownCustomer};
        QTest::newRow("unknown code") << u"999"_s << u"şifre"_s << int(Outcome::UnknownCustomer)
                                      << QStringList{kUnknownCustomer};
        // Quotes and statements in the code are treated as plain text: no customer matches and
        // CARI keeps both of its rows.
        QTest::newRow("code with quotes and SQL")
            << u"120.01' OR '1'='1"_s << u"şifre"_s << int(Outcome::UnknownCustomer)
            << QStringList{kUnknownCustomer};
        QTest::newRow("code with a statement")
            << u"120.01'; DELETE FROM CARI; --"_s << QString() << int(Outcome::UnknownCustomer)
            << QStringList{kUnknownCustomer};
        QTest::newRow("wrong password") << u"120.01"_s << u"yanlış"_s << int(Outcome::WrongPassword)
                                        << QStringList{kWrongPassword};
        // Passwords are compared exactly: a difference in case, a trailing blank, 200 characters
        // or an empty box are each a wrong password.
        QTest::newRow("password differs in case")
            << u"120.01"_s << u"ŞİFRE"_s << int(Outcome::WrongPassword)
            << QStringList{kWrongPassword};
        QTest::newRow("password with a trailing blank")
            << u"120.01"_s << u"şifre "_s << int(Outcome::WrongPassword)
            << QStringList{kWrongPassword};
        QTest::newRow("password of 200 characters")
            << u"120.01"_s << QString(200, u'ş') << int(Outcome::WrongPassword)
            << QStringList{kWrongPassword};
        QTest::newRow("empty password for a customer who has one")
            << u"120.01"_s << QString() << int(Outcome::WrongPassword)
            << QStringList{kWrongPassword};
    }

    void rejectedEntriesWriteNothing()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        LoginAction action = makeAction();
        // The entries are code, password, remember and slot index; remember is set so that even a
        // request to remember must write nothing when the login is refused.
        QTEST(int(login(action, {code, password, true, 0})), "outcome");
        QTEST(m_told, "messages");
        // A refusal leaves no terminal row, leaves CARI at its two fixture rows, writes no
        // Login.ini and sets no status panel.
        QCOMPARE(m_fixture->scalar(u"SELECT COUNT(*) FROM AKS_B2BUSERS"_s).toInt(), 0);
        QCOMPARE(m_fixture->scalar(u"SELECT COUNT(*) FROM CARI"_s).toInt(), 2);
        QVERIFY(!m_ini->exists());
        QVERIFY(m_panels.isEmpty());
    }

    void terminalIsRecordedOnce()
    {
        LoginAction action = makeAction();
        QCOMPARE(login(action, {u"120.01"_s, u"şifre"_s, false, 0}), Outcome::LoggedIn);
        QCOMPARE(login(action, {u"120.01"_s, u"şifre"_s, false, 0}), Outcome::LoggedIn);
        // A second login from the same processor adds no second row; the one row holds customer 1,
        // SIRANO 1 (slot index 0 plus one), DURUM 1 and the processor reading in ADISOYADI.
        QCOMPARE(m_fixture->scalar(u"SELECT COUNT(*) FROM AKS_B2BUSERS"_s).toInt(), 1);
        QCOMPARE(m_fixture
                     ->scalar(u"SELECT COUNT(*) FROM AKS_B2BUSERS WHERE CARIID=1 AND SIRANO=1 "
                              "AND DURUM=1 AND ADISOYADI='BFEBFBFF000306C3'"_s)
                     .toInt(),
                 1);
        // Another machine is recorded beside it.
        m_processor = u"0000000000000001"_s;
        // A different processor reading is a different terminal and gets a row of its own.
        QCOMPARE(login(action, {u"120.01"_s, u"şifre"_s, false, 0}), Outcome::LoggedIn);
        QCOMPARE(m_fixture->scalar(u"SELECT COUNT(*) FROM AKS_B2BUSERS"_s).toInt(), 2);
    }

    // The terminal is recorded under the processor reading where the machine
    // has one, else under the identifier derived from the machine's own; a
    // machine with neither still logs in, unrecorded.
    void terminalIdentifierChoice_data()
    {
        QTest::addColumn<QString>("cpuid");
        QTest::addColumn<QByteArray>("machineId");
        QTest::addColumn<QString>("recorded"); // empty: no terminal row

        // The machine identifier as raw bytes, in the form the sources give it.
        const QByteArray machine = "4c4c454400315a10804bc7c04f4a3332";
        QTest::newRow("x86 reading present") << kProcessor << machine << kProcessor;
        // With no processor reading, the identifier comes from the machine id; the same id
        // followed by a line break must give the same result.
        QTest::newRow("no reading, machine id") << QString() << machine << u"AA926CA6E9B843EE"_s;
        QTest::newRow("no reading, machine GUID as Windows keeps it")
            << QString() << QByteArray("{8f2e1c3a-5b7d-4e9f-a0b1-c2d3e4f5a6b7}")
            << u"3042CDDC6CFCF6AF"_s;
        QTest::newRow("no reading, machine id file with its line break")
            << QString() << machine + "\n"
            << u"AA926CA6E9B843EE"_s;
        // Neither source gives anything: the login still works, but no terminal row is written.
        QTest::newRow("no reading, no machine id") << QString() << QByteArray() << QString();
    }

    void terminalIdentifierChoice()
    {
        QFETCH(QString, cpuid);
        QFETCH(QByteArray, machineId);
        QFETCH(QString, recorded);
        // The sources are passed as lambdas so the choice runs on the row's data rather than on
        // the real machine.
        const platform::TerminalIdSources sources{[=] { return cpuid; }, [=] { return machineId; }};
        m_processor = platform::terminalId(sources);
        LoginAction action = makeAction();

        // Two logins check both that a derived identifier is recorded only once and that an empty
        // one never gets a row, while Login.ini is written either way.
        QCOMPARE(login(action, {u"120.01"_s, u"şifre"_s, false, 0}), Outcome::LoggedIn);
        QCOMPARE(login(action, {u"120.01"_s, u"şifre"_s, false, 0}), Outcome::LoggedIn);
        QVERIFY(m_told.isEmpty());
        QVERIFY(m_ini->exists());
        QCOMPARE(m_fixture->scalar(u"SELECT COUNT(*) FROM AKS_B2BUSERS"_s).toInt(),
                 recorded.isEmpty() ? 0 : 1);
        if (!recorded.isEmpty()) {
            QCOMPARE(m_fixture
                         ->scalar(u"SELECT ADISOYADI FROM AKS_B2BUSERS WHERE CARIID=1 AND "
                                  "SIRANO=1 AND DURUM=1"_s)
                         .toString(),
                     recorded);
        }
    }

    void customerWithoutPasswordLogsInWithEmptyBox_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("NULL") << u"NULL"_s;
        QTest::newRow("empty text") << u"''"_s;
    }

    void customerWithoutPasswordLogsInWithEmptyBox()
    {
        QFETCH(QString, stored);
        // OZELALAN1 holds the customer's password; a NULL and an empty string both let in a
        // customer whose password box is left empty.
        m_fixture->exec(u"UPDATE CARI SET OZELALAN1=%1 WHERE ID=2"_s.arg(stored));
        LoginAction action = makeAction();
        QCOMPARE(login(action, {u"120.02"_s, QString(), false, 0}), Outcome::LoggedIn);
        // After the login the Cari dataset stands on customer 2.
        QCOMPARE(m_fixture->dm->Cari.fieldByName(u"ID").toInt(), 2);
    }

    void loginHandsOverToTheMainWindow_data()
    {
        QTest::addColumn<int>("banners");
        QTest::addColumn<QStringList>("calls");
        // Each IHC_BANNER row added makes a "banner" call come between hiding the login and
        // showing the main window; the order of the calls is checked.
        QTest::newRow("no banner") << 0 << QStringList{u"hide"_s, u"main"_s, u"refresh basket"_s};
        QTest::newRow("banner") << 2
                                << QStringList{u"hide"_s, u"banner"_s, u"main"_s,
                                               u"refresh basket"_s};
    }

    void loginHandsOverToTheMainWindow()
    {
        QFETCH(int, banners);
        for (int i = 0; i < banners; ++i)
            m_fixture->exec(u"INSERT INTO IHC_BANNER (BANNER) VALUES (NULL)"_s);
        LoginAction action = makeAction();
        QCOMPARE(login(action, {u"120.01"_s, u"şifre"_s, false, 3}), Outcome::LoggedIn);
        QTEST(m_calls, "calls");
        // The login opens the basket and monthly account datasets before it hands over.
        QVERIFY(m_fixture->dm->BasketGet.isOpen());
        QVERIFY(m_fixture->dm->CariAylik.isOpen());
        // Panel 0 shows the customer code and panel 1 the customer's title, upper-cased with
        // Turkish letters.
        QCOMPARE(m_panels.value(0), u"CARİ KODU : 120.01"_s);
        QCOMPARE(m_panels.value(1), u"MÜŞTERİ ÜNVANI : ÖZGÜR OTO"_s);
    }

    void statusBarBalance_data()
    {
        QTest::addColumn<QString>("debit");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("panel");
        // The balance is debit minus credit: 1234.567 − 0 shows "1234,57 TL BORÇ", 0 − 50 shows
        // "-50 TL ALACAK", and an even total shows "0 TL" with no word.
        QTest::newRow("debt") << u"1234.567"_s << u"0"_s << u"Güncel Borcunuz : 1234,57 TL BORÇ"_s;
        QTest::newRow("credit") << u"0"_s << u"50"_s << u"Güncel Borcunuz : -50 TL ALACAK"_s;
        QTest::newRow("settled") << u"75.5"_s << u"75.5"_s << u"Güncel Borcunuz : 0 TL"_s;
        // With no CARI_AYLIK row at all, the balance is shown as zero.
        QTest::newRow("no running total row")
            << QString() << QString() << u"Güncel Borcunuz : 0 TL"_s;
    }

    void statusBarBalance()
    {
        QFETCH(QString, debit);
        QFETCH(QString, credit);
        if (!debit.isEmpty()) {
            // One CARI_AYLIK row for customer 1 with year and month 0, which carries the debit and
            // credit from the row.
            m_fixture->exec(
                u"INSERT INTO CARI_AYLIK (KARTID, DOVIZID, YIL, AY, SUBEID, "
                "FATURA_BORC, NAKIT_ALACAK) VALUES (1, 1, 0, 0, 0, %1, %2)"_s.arg(debit, credit));
        }
        LoginAction action = makeAction();
        QCOMPARE(login(action, {u"120.01"_s, u"şifre"_s, false, 0}), Outcome::LoggedIn);
        QTEST(m_panels.value(2), "panel");
    }

    void balanceTextRoundsThenSigns_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("text");
        // balanceText rounds to two places first and then picks the word by the sign: 0.004 rounds
        // to 0 yet keeps BORÇ, and −0.004 shows "0 TL ALACAK" with no minus sign.
        QTest::newRow("rounded up") << 0.005 << u"Güncel Borcunuz : 0,01 TL BORÇ"_s;
        QTest::newRow("tiny debt shows 0 and BORÇ") << 0.004 << u"Güncel Borcunuz : 0 TL BORÇ"_s;
        QTest::newRow("tiny credit shows 0 and ALACAK")
            << -0.004 << u"Güncel Borcunuz : 0 TL ALACAK"_s;
        // Large amounts have no thousands separator: 1234567.5 gives "1234567,5".
        QTest::newRow("no thousands separator")
            << 1234567.5 << u"Güncel Borcunuz : 1234567,5 TL BORÇ"_s;
    }

    void balanceTextRoundsThenSigns()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        QFETCH(double, total);
        QTEST(LoginAction::balanceText(total), "text");
    }

    void loginIniAfterLogin_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::newRow("remembered") << true;
        QTest::newRow("not remembered") << false;
    }

    void loginIniAfterLogin()
    {
        QFETCH(bool, remember);
        // The file already holds a Style section and an old MyPass; the login has to keep the
        // first and rewrite the second.
        writeBytes(m_ini->path(), "[Style]\r\nTheme=Blue\r\n[UserInfo]\r\nMyPass=eski\r\n");
        LoginAction action = makeAction();
        QCOMPARE(login(action, {u"120.01"_s, u"şifre"_s, remember, 2}), Outcome::LoggedIn);

        const QByteArray bytes = fileBytes(m_ini->path());
        // The clear password never appears in the file, not even in its code-page bytes.
        QVERIFY(!bytes.contains(codec::encodeCp1254(u"şifre").bytes));
        const settings::IniFile ini = settings::IniFile::fromBytes(bytes);
        QCOMPARE(ini.text(u"Style"_s, u"Theme"_s), u"Blue"_s);
        QCOMPARE(ini.text(u"CariKod"_s, u"Kod"_s), u"120.01"_s);
        // The slot index is stored as text under the Turkish section name and written in code-page
        // bytes.
        QCOMPARE(ini.text(u"Sırano"_s, u"Sıra"_s), u"2"_s);
        QVERIFY(bytes.contains("[S\xFDrano]\r\nS\xFDra=2\r\n")); // the code page, as ever
        QCOMPARE(ini.text(u"UserInfo"_s, u"RememberPass"_s), remember ? u"1"_s : u"0"_s);
        // When remembered, MyPass holds the vault's sealed form, which reveal turns back into the
        // password; otherwise MyPass is left empty.
        const QString stored = ini.text(u"UserInfo"_s, u"MyPass"_s);
        if (remember)
            QCOMPARE(m_vault->reveal(stored), u"şifre"_s);
        else
            QCOMPARE(stored, QString());

        // Reading the file back through the vault returns the slot index and the password, which
        // closes the round trip.
        const std::optional<login::StoredEntries> restored = m_ini->read(*m_vault);
        QVERIFY(restored);
        QCOMPARE(restored->slotIndex, 2);
        QCOMPARE(restored->password, remember ? u"şifre"_s : QString());
    }

    // Login.ini as editors and other programs leave it: the login's entries
    // are written every time, each section once, and the other lines kept
    // (with '?' for what the code page lacks).
    void loginIniAsLeftByOthers_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("keptLine"); // as it is written back

        // An emoji in the comment, which the code page lacks, comes back as '?'.
        QTest::newRow("UTF-8 with an emoji in a comment")
            << QByteArray("; tema \xF0\x9F\x98\x80\n[CariKod]\nKod=eski\n[Sırano]\nSıra=1\n")
            << QByteArray("; tema ?");
        // A file that is not valid UTF-8 has its odd byte kept just as it was.
        QTest::newRow("UTF-8 with one invalid byte")
            << QByteArray("[CariKod]\nKod=eski\n[Sırano]\nSıra=1\n; bozuk \xFF\n")
            << QByteArray("; bozuk \xFF");
        QTest::newRow("code page") << QByteArray("[S\xFDrano]\r\nS\xFDra=1\r\n; eski \xFE\r\n")
                                   << QByteArray("; eski \xFE");
    }

    void loginIniAsLeftByOthers()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, keptLine);
        writeBytes(m_ini->path(), file);
        // The box stored remember=1 before the login, but the login entries say false, and the
        // login's value is the one read back.
        m_ini->writeRemember(true); // the remember box, clicked before the login
        LoginAction action = makeAction();
        QCOMPARE(login(action, {u"120.01"_s, u"şifre"_s, false, 3}), Outcome::LoggedIn);
        QVERIFY(m_told.isEmpty());

        const QByteArray bytes = fileBytes(m_ini->path());
        // One slot section, in the code page (not also in a UTF-8 spelling).
        QCOMPARE(bytes.count("rano]"), 1);
        QCOMPARE(bytes.count("[S\xFDrano]"), 1);
        QCOMPARE(bytes.count("[CariKod]"), 1);
        // Lines kept from the old file are written back with CRLF ends.
        QVERIFY(bytes.contains(QByteArray(keptLine + "\r\n")));
        const std::optional<login::StoredEntries> stored = m_ini->read(*m_vault);
        QVERIFY(stored);
        QCOMPARE(stored->code, u"120.01"_s);
        QCOMPARE(stored->slotIndex, 3);
        QVERIFY(!stored->remember);
    }

    void storedEntriesAtShow_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("slotIndex");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<QString>("password");

        // A password in the older six-bit form, which read still accepts while RememberPass=1.
        const QByteArray legacy = "[UserInfo]\r\nRememberPass=1\r\nMyPass="
                                  + codec::SixBitEncode(u"şifre").toLatin1() + "\r\n";
        // A file made by the remember box alone gives the defaults: no code, slot 0, theme MacSkin
        // and an empty password.
        QTest::newRow("made by the remember box alone")
            << QByteArray("[UserInfo]\r\nRememberPass=1\r\n") << QString() << 0 << u"MacSkin"_s
            << true << QString();
        QTest::newRow("legacy six-bit password")
            << legacy << QString() << 0 << u"MacSkin"_s << true << u"şifre"_s;
        // With RememberPass=0 the stored password is not read at all.
        QTest::newRow("password not remembered is not read")
            << QByteArray(legacy).replace("RememberPass=1", "RememberPass=0") << QString() << 0
            << u"MacSkin"_s << false << QString();
        QTest::newRow("slot and theme")
            << QByteArray("[CariKod]\r\nKod=120.01\r\n[S\xFDrano]\r\nS\xFDra=4\r\n[Style]\r\n"
                          "Theme=Office2013White\r\n")
            << u"120.01"_s << 4 << u"Office2013White"_s << false << QString();
        // A slot value that is not a number, or one out of range such as 7, falls back to slot 0.
        QTest::newRow("slot not a number") << QByteArray("[S\xFDrano]\r\nS\xFDra=iki\r\n")
                                           << QString() << 0 << u"MacSkin"_s << false << QString();
        QTest::newRow("slot out of range") << QByteArray("[S\xFDrano]\r\nS\xFDra=7\r\n")
                                           << QString() << 0 << u"MacSkin"_s << false << QString();
        // Broken lines are passed over and the later, well-formed Kod=120.02 is taken.
        QTest::newRow("broken lines")
            << QByteArray("[CariKod\r\nKod\r\n[CariKod]\r\n=1\r\nKod=120.02\r\n\xFF\xFE\r\n")
            << u"120.02"_s << 0 << u"MacSkin"_s << false << QString();
        QTest::newRow("saved as UTF-8 by an editor")
            << QByteArray("[CariKod]\nKod=120.01\n[Sırano]\nSıra=1\n") << u"120.01"_s << 1
            << u"MacSkin"_s << false << QString();
        // A MyPass in a form the vault does not know gives an empty password while remember stays
        // on.
        QTest::newRow("unknown protected form")
            << QByteArray("[UserInfo]\r\nRememberPass=1\r\nMyPass==xx9=AAAA\r\n") << QString() << 0
            << u"MacSkin"_s << true << QString();
    }

    void storedEntriesAtShow()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        QFETCH(QByteArray, file);
        writeBytes(m_ini->path(), file);
        // read returns entries even for partial files, with defaults filling whatever is missing.
        const std::optional<login::StoredEntries> stored = m_ini->read(*m_vault);
        QVERIFY(stored);
        QTEST(stored->code, "code");
        QTEST(stored->slotIndex, "slotIndex");
        QTEST(stored->theme, "theme");
        QTEST(stored->remember, "remember");
        QTEST(stored->password, "password");
    }

    // After a password change: only a password remembered for that very
    // customer follows the new one.
    void changedPasswordReplacesTheRememberedOne_data()
    {
        QTest::addColumn<QString>("rememberedCode");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<QString>("passwordAfter");
        QTest::newRow("same customer") << u"120.01"_s << true << u"yeni şifre"_s;
        QTest::newRow("another customer") << u"120.02"_s << true << u"şifre"_s;
        QTest::newRow("not remembered") << u"120.01"_s << false << QString();
    }

    void changedPasswordReplacesTheRememberedOne()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        QFETCH(QString, rememberedCode);
        QFETCH(bool, remember);
        // Sets up a file as a login would leave it: the code, slot 2, the remember flag and
        // "şifre" sealed by the vault.
        m_ini->writeLogin(rememberedCode, 2, remember, u"şifre"_s, *m_vault);
        const QByteArray before = fileBytes(m_ini->path());

        m_ini->replaceRememberedPassword(u"120.01"_s, u"yeni şifre"_s, *m_vault);

        const std::optional<login::StoredEntries> stored = m_ini->read(*m_vault);
        QVERIFY(stored);
        QTEST(stored->password, "passwordAfter");
        QCOMPARE(stored->code, rememberedCode);
        QCOMPARE(stored->slotIndex, 2);
        QCOMPARE(stored->remember, remember);
        // Sealed as before, never in clear.
        QVERIFY(!fileBytes(m_ini->path()).contains("yeni"));
        // When nothing should change, the file stays byte for byte as it was, so it was not
        // rewritten.
        if (stored->password == u"şifre"_s || !remember)
            QCOMPARE(fileBytes(m_ini->path()), before);
    }

    void changedPasswordWithoutLoginIni()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        // Without a Login.ini, replacing the password creates no file.
        m_ini->replaceRememberedPassword(u"120.01"_s, u"yeni şifre"_s, *m_vault);
        QVERIFY(!m_ini->exists());
    }

    void registrationEntry_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("slotIndex");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("allSlotsTaken"); // -1: the dialog is not opened

        const QString askCode = u"Lütfen cari kodunuzu giriniz ve kayıt yapmak istediğiniz "
                                "kullanıcı numarasını seçiniz."_s;
        // An empty code, or ADMIN with no slot chosen (index -1), is answered by asking for a code
        // and a slot.
        QTest::newRow("empty code") << QString() << 0 << 0 << askCode << -1;
        QTest::newRow("ADMIN without a slot") << u"ADMIN"_s << -1 << 0 << askCode << -1;
        // An unknown code gets its own message and opens no dialog.
        QTest::newRow("unknown code")
            << u"120.99"_s << 0 << 0 << u"lütfen Cari Kodunuzu Doğru Bir Şekilde Giriniz."_s << -1;
        // With four users the dialog opens normally; with five or more it opens with allSlotsTaken
        // set, which means only a terminal change is possible.
        QTest::newRow("four users") << u"120.01"_s << 2 << 4 << QString() << 0;
        QTest::newRow("five users: terminal change only")
            << u"120.01"_s << 2 << 5 << QString() << 1;
        QTest::newRow("more than five") << u"120.01"_s << 0 << 6 << QString() << 1;
    }

    void registrationEntry()
    {
        QFETCH(QString, code);
        QFETCH(int, slotIndex);
        QFETCH(int, rows);
        QFETCH(QString, message);
        QFETCH(int, allSlotsTaken);
        // Customer 1 gets the row's number of terminal rows, with SIRANO capped at 5 so that a
        // sixth row repeats slot 5.
        for (int slot = 1; slot <= rows; ++slot) {
            m_fixture->exec(
                u"INSERT INTO AKS_B2BUSERS (CARIID, SIRANO, DURUM) VALUES (1, %1, 1)"_s.arg(
                    std::min(slot, 5)));
        }
        // A row for customer 2, which must not count towards customer 1's users.
        m_fixture->exec(u"INSERT INTO AKS_B2BUSERS (CARIID, SIRANO, DURUM) VALUES (2, 1, 1)"_s);
        LoginAction action = makeAction();
        // Through the gateway the typed password opens the customer's session.
        openRegistration(action, code, u"şifre"_s, slotIndex);
        QCOMPARE(m_told, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(m_registration.has_value(), allSlotsTaken >= 0);
        if (m_registration) {
            QCOMPARE(m_registration->code, code);
            // The request's slot is the slot index plus one, so index 2 asks for slot 3.
            QCOMPARE(m_registration->slot, slotIndex + 1);
            QCOMPARE(int(m_registration->allSlotsTaken), allSlotsTaken);
        }
    }

    void processorIdFormat_data()
    {
        QTest::addColumn<uint>("edx");
        QTest::addColumn<uint>("eax");
        QTest::addColumn<QString>("id");
        // formatProcessorId writes edx and then eax, each as eight upper-case hex digits with
        // leading zeros: 0x1F and 0xA0655 give "0000001F000A0655".
        QTest::newRow("feature word first") << 0xBFEBFBFFu << 0x000306C3u << u"BFEBFBFF000306C3"_s;
        QTest::newRow("leading zeros kept") << 0x1Fu << 0xA0655u << u"0000001F000A0655"_s;
    }

    void processorIdFormat()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        QFETCH(uint, edx);
        QFETCH(uint, eax);
        QTEST(platform::formatProcessorId(edx, eax), "id");
        // This machine's identifier has the same form whichever source gave it.
        const QString id = platform::processorId();
        // Whichever source supplied this machine's identifier, it is sixteen upper-case hex
        // digits.
        if (!platform::cpuidProcessorId().isEmpty() || !platform::systemMachineId().isEmpty())
            QVERIFY(QRegularExpression(u"^[0-9A-F]{16}$"_s).match(id).hasMatch());
#if defined(__x86_64__) || defined(__i386__)
        // On x86 the CPUID reading is the one chosen.
        QCOMPARE(id, platform::cpuidProcessorId());
#endif
    }

    // --- the dialog --------------------------------------------------------

    void rememberBoxAloneCreatesTheFile()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        FormFixture form(*this);
        // Clicking the box alone, with no login, writes only UserInfo/RememberPass: 1 on the first
        // click and 0 on the second.
        form.dialog->rememberBox()->click();
        QCOMPARE(fileBytes(m_ini->path()), QByteArray("[UserInfo]\r\nRememberPass=1\r\n"));
        form.dialog->rememberBox()->click();
        QCOMPARE(fileBytes(m_ini->path()), QByteArray("[UserInfo]\r\nRememberPass=0\r\n"));
    }

    void layoutAndRestoredEntries()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        // A Login.ini as a remembered login leaves it: a code, slot 3 and a password sealed by
        // this test's vault.
        writeBytes(m_ini->path(), "[CariKod]\r\nKod=120.01\r\n[S\xFDrano]\r\nS\xFDra=3\r\n"
                                  "[UserInfo]\r\nRememberPass=1\r\nMyPass="
                                      + m_vault->protect(u"şifre"_s)->toLatin1() + "\r\n");
        FormFixture form(*this);
        login::TLoginForm &dialog = *form.dialog;
        dialog.restoreEntries();
        // Both the stored size and the texts of the boxes and buttons are checked.
        QCOMPARE(dialog.size(), QSize(503, 517));
        QCOMPARE(dialog.windowTitle(), u"Velora Oto v2,73"_s);
        QCOMPARE(form.main->windowTitle(), u"Velora Oto v2,73.0"_s);
        QCOMPARE(dialog.codeBox()->text(), u"120.01"_s);
        QCOMPARE(dialog.passwordBox()->text(), u"şifre"_s);
        QCOMPARE(dialog.passwordBox()->echoMode(), QLineEdit::Password);
        QVERIFY(dialog.rememberBox()->isChecked());
        QCOMPARE(dialog.rememberBox()->text(), u"Şifremi Hatırla"_s);
        // Slot 3 from the file shows as user 4, so currentUserSlot is one-based.
        QCOMPARE(dialog.currentUserSlot(), 4);
        // The slot choice holds five options but stays hidden.
        QVERIFY(dialog.slotChoice()->isHidden());
        const QList<QRadioButton *> options = dialog.slotChoice()->findChildren<QRadioButton *>();
        QCOMPARE(options.size(), 5);
        QCOMPARE(options.constLast()->text(), u"5. Kullanıcı"_s);
        QCOMPARE(dialog.loginButton()->text(), u"Giriş"_s);
        QCOMPARE(dialog.cancelButton()->text(), u"İptal"_s);
        QCOMPARE(dialog.registrationButton()->text(), u"Yeni Kullanıcı / Bilgi Değişikliği"_s);
        // With no Style section the default theme is applied, once.
        QCOMPARE(form.themes, QStringList{u"MacSkin"_s});
    }

    void enterKeys()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        FormFixture form(*this);
        login::TLoginForm &dialog = *form.dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.codeBox()->setText(u"120.99"_s);
        dialog.passwordBox()->setText(u"x"_s);
        dialog.codeBox()->setFocus();
        // Return in the code box only moves the focus to the password box; Return there logs in.
        QTest::keyClick(dialog.codeBox(), Qt::Key_Return);
        QVERIFY(dialog.passwordBox()->hasFocus());
        QVERIFY(m_dialogs.messages().isEmpty());
        QTest::keyClick(dialog.passwordBox(), Qt::Key_Return);
        // The answer comes asynchronously, so the message is awaited.
        QTRY_COMPARE(m_dialogs.messages(), QStringList{kUnknownCustomer});
        // Activation connected to the installation's profile (the fixture's
        // embedded file: a demo database) and set the titles.
        QVERIFY(m_fixture->dm->ByteData.isOpen());
        QCOMPARE(dialog.windowTitle(), u"Velora Oto B2B v2,73 - DEMO"_s);
        QCOMPARE(form.main->windowTitle(), u"Velora Oto B2B v2,73 - DEMO"_s);
    }

    void cancelAndClose_data()
    {
        QTest::addColumn<bool>("close");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("ended");
        // Only "Yes" to the exit question, or closing the window, ends the program.
        QTest::newRow("İptal, No") << false << false << false;
        QTest::newRow("İptal, Yes") << false << true << true;
        QTest::newRow("closed") << true << false << true;
    }

    void cancelAndClose()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        QFETCH(bool, close);
        QFETCH(bool, yes);
        FormFixture form(*this);
        if (close) {
            form.dialog->close();
        } else {
            // The answer is scripted before the click that asks the question.
            m_dialogs.answerQuestion(yes);
            form.dialog->cancelButton()->click();
            const auto question = m_dialogs.requests().constFirst();
            QCOMPARE(question.title, u"Çıkış"_s);
            QCOMPARE(question.text, u"Çıkmak İstediğinizden Emin misiniz?"_s);
            QCOMPARE(question.icon, dialogs::MessageIcon::Question);
        }
        QTEST(form.ended, "ended");
    }

    void failedConnectIsReportedOncePerActivation()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        // A folder where the database file should be: every connect fails at once.
        FormFixture form(*this,
                         sql::ConnectionProfile{
                             sql::ConnectionProfile::embeddedScheme() + m_dir->path(), {}, {}, {}});
        login::TLoginForm &dialog = *form.dialog;
        // Lets show() go ahead without a real window on screen.
        dialog.setAttribute(Qt::WA_DontShowOnScreen);
        dialog.show();
        auto activate = [&dialog] {
            QEvent activation(QEvent::WindowActivate);
            QCoreApplication::sendEvent(&dialog, &activation);
        };
        // The failed connect throws DatabaseError out of the activation event.
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, activate());
        // The activation that follows the closed report does not report again...
        activate();
        // ...but the next one tries to connect once more.
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, activate());
    }

    // While the page is awaited the dialog paints and "İptal" answers at
    // once; "Giriş" and the registration wait for the connection.
    void dialogStaysLiveWhileThePageIsAwaited()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        QTcpServer silent; // takes the request and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // The fetch time limit is far longer than the test, so only Cancel can end the wait.
        const auto fetcher = std::make_shared<connection::PageFetcher>(
            connection::FetchLimits{std::chrono::minutes(2), 4096});
        // Points the page fetch at the silent server and lets abortFetch stop the fetch that is
        // waiting.
        FormFixture form(*this, {}, [&](login::TLoginForm::Links &links) {
            links.connection.pageUrl =
                QUrl(u"http://127.0.0.1:%1/b2b.txt"_s.arg(silent.serverPort()));
            links.connection.fetchPage = [fetcher](const QUrl &url) { return fetcher->fetch(url); };
            links.connection.abortFetch = [fetcher] { fetcher->abort(); };
        });
        login::TLoginForm &dialog = *form.dialog;
        dialog.show();
        int paints = 0;
        EventCounter counter(QEvent::Paint, paints);
        dialog.installEventFilter(&counter);

        bool loginEnabled = true;
        bool registrationEnabled = true;
        bool cancelEnabled = false;
        int paintsWhileWaiting = 0;
        QString status;
        // These timers fire inside the event loop that the activation runs while it waits: the
        // first one samples the status and the buttons and asks for a repaint, and the second one
        // counts the paints, then answers Yes and clicks Cancel.
        QTimer::singleShot(100, &dialog, [&] {
            status = dialog.busyState().statusLabel()->text();
            loginEnabled = dialog.loginButton()->isEnabled();
            registrationEnabled = dialog.registrationButton()->isEnabled();
            cancelEnabled = dialog.cancelButton()->isEnabled();
            paints = 0;
            dialog.update();
            QTimer::singleShot(100, &dialog, [&] {
                paintsWhileWaiting = paints;
                m_dialogs.answerQuestion(true);
                dialog.cancelButton()->click();
            });
        });
        QEvent activation(QEvent::WindowActivate);
        // This returns only once Cancel has ended the wait.
        QCoreApplication::sendEvent(&dialog, &activation);

        QCOMPARE(status, u"Bağlanıyor…"_s);
        QVERIFY(!loginEnabled);
        QVERIFY(!registrationEnabled);
        QVERIFY(cancelEnabled);
        QVERIFY(!dialog.busyState().isBusy());
        QVERIFY(paintsWhileWaiting > 0);
        QCOMPARE(m_dialogs.requests().size(), 1);
        QCOMPARE(m_dialogs.requests().constFirst().text, u"Çıkmak İstediğinizden Emin misiniz?"_s);
        QVERIFY(form.ended);
        QVERIFY(!dialog.connectionStepRunning());
        // The step stopped where it was: no captions, no connection of its own.
        QVERIFY(!dialog.windowTitle().startsWith(u"Velora Oto B2B"_s));
        QVERIFY(!form.main->demoMark()->isVisibleTo(form.main.get()));
    }

    // A first connection that fails and a later one that works leave the
    // captions and the DEMO mark exactly as a clean start does.
    void titlesAfterAFailedConnection_data()
    {
        QTest::addColumn<bool>("firstFails");
        QTest::newRow("clean start") << false;
        QTest::newRow("first connection failed") << true;
    }

    void titlesAfterAFailedConnection()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        QFETCH(bool, firstFails);
        // A known display name, so that the titles checked below include it.
        QGuiApplication::setApplicationDisplayName(u"Velora Oto B2B"_s);
        const QString erp = m_fixture->dm->ByteData.profile().embeddedPath();
        const QString path = m_dir->filePath(u"erp.sqlite"_s);
        // On a clean start the database is there before the first activation; otherwise it is
        // copied in after the failed one.
        if (!firstFails)
            QVERIFY(QFile::copy(erp, path));
        FormFixture form(*this, sql::ConnectionProfile{
                                    sql::ConnectionProfile::embeddedScheme() + path, {}, {}, {}});
        login::TLoginForm &dialog = *form.dialog;
        dialog.setAttribute(Qt::WA_DontShowOnScreen);
        dialog.show();
        QEvent activation(QEvent::WindowActivate);
        if (firstFails) {
            QVERIFY_THROWS_EXCEPTION(sql::DatabaseError,
                                     QCoreApplication::sendEvent(&dialog, &activation));
            QVERIFY(QFile::copy(erp, path)); // the database is there now
        } else {
            QCoreApplication::sendEvent(&dialog, &activation);
        }
        dialog.codeBox()->setText(u"120.01"_s);
        dialog.passwordBox()->setText(u"şifre"_s);
        dialog.loginButton()->click();

        // The login answers asynchronously, so the main window's appearance is awaited.
        QTRY_VERIFY(form.main->isVisible());
        QCOMPARE(form.main->statusPanel(0), u"CARİ KODU : 120.01"_s);
        const QString title = u"Velora Oto B2B v2,73 - DEMO"_s;
        QCOMPARE(form.main->windowTitle(), title);
        QCOMPARE(dialog.windowTitle(), title);
        // The application display name takes the same title as both windows.
        QCOMPARE(QGuiApplication::applicationDisplayName(), title);
        QVERIFY(form.main->demoMark()->isVisibleTo(form.main.get()));
        QCOMPARE(form.main->demoMark()->text(), u"DEMO"_s);
        QCOMPARE(form.main->demoMark()->accessibleName(), u"DEMO"_s);
    }

    // "Giriş" waits on the session thread with the dialog live and busy; a
    // double click and Enter meanwhile make one login, whose messages and
    // hand-over come once the answer is in.
    void aLoginWaitsWithTheDialogLive_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("right password") << u"şifre"_s << QStringList();
        QTest::newRow("wrong password") << u"yanlış"_s << QStringList{kWrongPassword};
    }

    void aLoginWaitsWithTheDialogLive()
    {
        QFETCH(QString, password);
        QFETCH(QStringList, messages);
        FormFixture form(*this);
        login::TLoginForm &dialog = *form.dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Runs the connection step directly in place of an activation; programEnded false means
        // the dialog carries on.
        QVERIFY(!dialog.runConnectionStep().programEnded);
        dialog.codeBox()->setText(u"120.01"_s);
        dialog.passwordBox()->setText(password);
        int paints = 0;
        EventCounter counter(QEvent::Paint, paints);
        dialog.installEventFilter(&counter);
        {
            // The whole session waits: through the gateway a wrong password
            // is refused by the connect, before any statement.
            test::HeldSession held(m_fixture->dm->ByteData);
            QTRY_VERIFY(held.isHolding());
            // Two clicks, Enter and a registration click while waiting make just one login and no
            // registration.
            dialog.loginButton()->click();
            dialog.loginButton()->click();
            QTest::keyClick(dialog.passwordBox(), Qt::Key_Return);
            dialog.registrationButton()->click();
            QVERIFY(!dialog.loginButton()->isEnabled());
            QVERIFY(!dialog.registrationButton()->isEnabled());
            QVERIFY(dialog.cancelButton()->isEnabled());

            widgets::BusyState &busy = dialog.busyState();
            QTRY_VERIFY(busy.statusLine()->isVisible());
            QCOMPARE(busy.statusLabel()->text(), u"Sorgulanıyor…"_s);
            // The busy state's own cancel button stays hidden; the dialog's İptal remains enabled.
            QVERIFY(!busy.cancelButton()->isVisible());
            QCOMPARE(dialog.cursor().shape(), Qt::WaitCursor);
            paints = 0;
            dialog.update();
            // A repaint while waiting proves the event loop still runs.
            QTRY_VERIFY(paints > 0);
            QVERIFY(held.isHolding());
            QVERIFY(m_dialogs.messages().isEmpty());
            QVERIFY(!form.main->isVisible());
        }
        // Leaving the block released the session, so the login's answer now arrives.
        QTRY_VERIFY(!dialog.busyState().isBusy());
        QCOMPARE(m_dialogs.messages(), messages);
        const bool loggedIn = messages.isEmpty();
        QTRY_COMPARE(form.main->isVisible(), loggedIn);
        QCOMPARE(dialog.isVisible(), !loggedIn);
        // A terminal row and Login.ini exist only after a successful login.
        QCOMPARE(m_fixture->scalar(u"SELECT COUNT(*) FROM AKS_B2BUSERS"_s).toInt(),
                 loggedIn ? 1 : 0);
        QVERIFY(form.registrations.isEmpty());
        QCOMPARE(m_ini->exists(), loggedIn);
        // After a refusal the focus goes back to the password box.
        if (!loggedIn)
            QVERIFY(dialog.passwordBox()->hasFocus());
        QVERIFY(!dialog.busyState().statusLine()->isVisible());
        QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(dialog.loginButton()->isEnabled());
        QVERIFY(dialog.registrationButton()->isEnabled());
    }

    // Leaving the program while the login waits cancels it: nothing is
    // written, told or shown.
    void closingDuringTheLoginEndsIt()
    {
        FormFixture form(*this);
        login::TLoginForm &dialog = *form.dialog;
        dialog.setAttribute(Qt::WA_DontShowOnScreen);
        dialog.show();
        QVERIFY(!dialog.runConnectionStep().programEnded);
        dialog.codeBox()->setText(u"120.01"_s);
        dialog.passwordBox()->setText(u"şifre"_s);
        {
            testing::HeldSessions held;
            dialog.loginButton()->click();
            // One request waiting on the held sessions means the login has reached the session.
            QTRY_COMPARE(held.hold.waiting(), 1);
            dialog.close();
            QVERIFY(form.ended);
            QVERIFY(test::waitForEarlierAnswers(m_fixture->dm->ByteData));
        }
        // Once the sessions are released, the login's pending answer is let through and must
        // change nothing.
        QVERIFY(test::waitForEarlierAnswers(m_fixture->dm->ByteData));
        QVERIFY(m_dialogs.messages().isEmpty());
        QVERIFY(!form.main->isVisible());
        QCOMPARE(m_fixture->scalar(u"SELECT COUNT(*) FROM AKS_B2BUSERS"_s).toInt(), 0);
        QVERIFY(!m_ini->exists());
    }

    // The registration entry waits the same way; a double click opens the
    // registration dialog once.
    void theRegistrationEntryWaitsWithTheDialogLive()
    {
        FormFixture form(*this);
        login::TLoginForm &dialog = *form.dialog;
        dialog.setAttribute(Qt::WA_DontShowOnScreen);
        dialog.show();
        QVERIFY(!dialog.runConnectionStep().programEnded);
        dialog.codeBox()->setText(u"120.01"_s);
        dialog.passwordBox()->setText(u"şifre"_s);
        {
            testing::HeldSessions held;
            dialog.registrationButton()->click();
            QTRY_COMPARE(held.hold.waiting(), 1);
            // A second registration click and a login click while waiting are ignored; after the
            // release the registration dialog opens once, for the code typed.
            dialog.registrationButton()->click();
            dialog.loginButton()->click();
            QVERIFY(dialog.busyState().isBusy());
            QVERIFY(form.registrations.isEmpty());
        }
        QTRY_VERIFY(!dialog.busyState().isBusy());
        QCOMPARE(form.registrations, QStringList{u"120.01"_s});
        QVERIFY(m_dialogs.messages().isEmpty());
        QVERIFY(!form.main->isVisible());
    }

    // A lost session is told on the dialog while it waits for a new one;
    // then the dialog's own wait, if any, shows again.
    void reconnectIsShownOnTheDialog()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        FormFixture form(*this);
        login::TLoginForm &dialog = *form.dialog;
        dialog.setAttribute(Qt::WA_DontShowOnScreen);
        dialog.show();
        QVERIFY(!dialog.runConnectionStep().programEnded);
        data::Connection &connection = m_fixture->dm->ByteData;
        widgets::BusyState &busy = dialog.busyState();

        // A reconnect makes the dialog busy with its own text and disables Giriş; a successful end
        // clears both.
        Q_EMIT connection.reconnecting();
        QVERIFY(busy.isBusy());
        QCOMPARE(busy.statusLabel()->text(), u"Bağlantı yeniden kuruluyor…"_s);
        QVERIFY(!dialog.loginButton()->isEnabled());
        QTRY_VERIFY(busy.statusLine()->isVisible());
        Q_EMIT connection.reconnectEnded(true);
        QVERIFY(!busy.isBusy());
        QVERIFY(dialog.loginButton()->isEnabled());

        dialog.codeBox()->setText(u"120.01"_s);
        dialog.passwordBox()->setText(u"yanlış"_s);
        {
            test::HeldSession held(connection);
            QTRY_VERIFY(held.isHolding());
            dialog.loginButton()->click();
            // During a login's wait the reconnect text replaces the login's, and after a failed
            // reconnect the login's text returns and the dialog stays busy.
            Q_EMIT connection.reconnecting();
            QCOMPARE(busy.statusLabel()->text(), u"Bağlantı yeniden kuruluyor…"_s);
            Q_EMIT connection.reconnectEnded(false);
            QVERIFY(busy.isBusy());
            QCOMPARE(busy.statusLabel()->text(), u"Sorgulanıyor…"_s);
        }
        QTRY_VERIFY(!busy.isBusy());
        QCOMPARE(m_dialogs.messages(), QStringList{kWrongPassword});

        // Once the dialog is gone, the main window's status bar says it.
        dialog.hide();
        // A hidden dialog does not take up the reconnect.
        Q_EMIT connection.reconnecting();
        QVERIFY(!busy.isBusy());
    }

private:
    // Builds a main window and a login dialog on the test's fixture, ini and vault, with links
    // that record themes, registrations and program ends into its fields.
    struct FormFixture {
        explicit FormFixture(TestLogin &test,
                             const std::optional<sql::ConnectionProfile> &fallback = {},
                             const std::function<void(login::TLoginForm::Links &)> &adjust = {})
            : folders(test.m_dir->path(), test.m_dir->path())
        {
            main = std::make_unique<shell::TB2BMain>(folders, caps);
            login::TLoginForm::Links links;
            // With no fallback given, the dialog uses the fixture's own connection profile.
            links.connection.fallbackProfile =
                fallback.value_or(test.m_fixture->dm->ByteData.profile());
            // By default no page is fetched.
            links.connection.fetchPage = [](const QUrl &) { return std::optional<QByteArray>(); };
            links.endProgram = [this] { ended = true; };
            links.openRegistration = [this](const login::RegistrationRequest &request) {
                registrations.append(request.code);
            };
            links.applyTheme = [this](const QString &name) { themes.append(name); };
            links.processorId = [] { return kProcessor; };
            links.throughGateway = testing::currentBackend() == testing::kGatewayBackend;
            // Lets a test change any link before the dialog is built.
            if (adjust)
                adjust(links);
            dialog = std::make_unique<login::TLoginForm>(*test.m_fixture->dm, *main, *test.m_ini,
                                                         *test.m_vault, links);
        }

        // Declared first, so it is destroyed last, after the main window that was given it.
        NoCapsLock caps;
        settings::ProgramFolders folders;
        std::unique_ptr<shell::TB2BMain> main;
        std::unique_ptr<login::TLoginForm> dialog;
        QStringList themes;
        QStringList registrations; // the codes the registration dialog was opened for
        bool ended = false;
    };

    LoginAction makeAction()
    {
        // Each hook records its call in order, so tests can check both which steps ran and their
        // order.
        LoginAction::Hooks hooks;
        hooks.processorId = [this] { return m_processor; };
        hooks.hideLogin = [this] { m_calls.append(u"hide"_s); };
        hooks.showBanner = [this] { m_calls.append(u"banner"_s); };
        hooks.showMainWindow = [this] { m_calls.append(u"main"_s); };
        // Panels are kept by index, so a test reads just the ones it cares about.
        hooks.setStatusPanel = [this](int panel, const QString &text) { m_panels[panel] = text; };
        hooks.requestBasketCounterRefresh = [this] { m_calls.append(u"refresh basket"_s); };
        hooks.throughGateway = testing::currentBackend() == testing::kGatewayBackend;
        return LoginAction(*m_fixture->dm, *m_ini, *m_vault, hooks);
    }

    // The action's answer, waited for; its message is kept in m_told.
    template <typename Result, typename Start> std::optional<Result> answerOf(Start start)
    {
        std::optional<Result> result;
        bool answered = false;
        QObject context;
        // The callback is tied to `context`; answered is set even for a cancelled answer, which
        // leaves the result empty.
        start(&context, [&](data::Answer<Result> &answer) {
            answered = true;
            if (answer.isCancelled())
                return;
            try {
                // value() throws a DatabaseError stored in the answer; its message is kept in
                // m_told as the action's text for the dealer.
                result = answer.value();
            } catch (const sql::DatabaseError &error) {
                m_told.append(error.message());
            }
        });
        if (!QTest::qWaitFor([&answered] { return answered; }))
            QTest::qFail("The action never answered.", __FILE__, __LINE__);
        return result;
    }

    Outcome login(LoginAction &action, const LoginEntries &entries)
    {
        const std::optional<LoginAction::Result> result =
            answerOf<LoginAction::Result>([&](QObject *context, LoginAction::LoginDone done) {
                action.login(entries, context, std::move(done));
            });
        // No result, whether cancelled, failed or never answered, counts as Ignored.
        if (!result)
            return Outcome::Ignored;
        if (!result->message.isEmpty())
            m_told.append(result->message);
        return result->outcome;
    }

    void openRegistration(LoginAction &action, const QString &code, const QString &password,
                          int slotIndex)
    {
        const std::optional<LoginAction::Registration> entry = answerOf<LoginAction::Registration>(
            [&](QObject *context, LoginAction::RegistrationDone done) {
                action.openRegistration(code, password, slotIndex, context, std::move(done));
            });
        // A refusal is kept as a told message, and the request, when there is one, shows that the
        // registration dialog would open.
        if (!entry)
            return;
        if (!entry->refusal.isEmpty())
            m_told.append(entry->refusal);
        m_registration = entry->request;
    }

    std::unique_ptr<testing::ErpFixture> m_fixture;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<login::LoginIni> m_ini;
    std::unique_ptr<login::FileKeyStore> m_keys;
    std::unique_ptr<login::PasswordVault> m_vault;
    dialogs::ScriptedDialogService m_dialogs;
    // Declared after m_dialogs, so it is built after it and destroyed before it.
    dialogs::ScopedDialogService m_scope{m_dialogs};
    QStringList m_calls;
    QStringList m_told; // the texts the action gave for the dealer
    QMap<int, QString> m_panels;
    std::optional<login::RegistrationRequest> m_registration;
    // The reading that the action's processorId hook returns; tests change it to stand for another
    // machine.
    QString m_processor;
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
