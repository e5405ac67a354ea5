/*
 * Tests the terminal registration and its TTerminalKayit dialog against the ERP fixture's
 * database, once for each backend row. Each test seeds AKS_B2BUSERS through addUser, loads the
 * customer's free slots, scripts yes or no answers on the ScriptedDialogService, and then calls
 * confirm, which runs the registration's asynchronous confirm and waits for its answer. The checks
 * cover which question was asked, which messages came out, the parameters left on the UserReg
 * stored procedure, and the rows the database then holds. The last two tests drive the real
 * dialog: its layout and options, and how it stays open and busy while a held session delays the
 * registration.
 */
#include "app/registration/terminalkayit.h"
#include "app/registration/terminalregistration.h"
#include "core/codec/sixbit.h"
#include "core/dialogs/dialogservice.h"
#include "erpfixture.h"
#include "platform/processorid.h"
#include "widgets/busystate.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace b2b;
using dialogs::MessageIcon;
using dialogs::ScriptedDialogService;
using registration::RegistrationKind;
using registration::TerminalRegistration;

// Lets RegistrationKind be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(RegistrationKind)

namespace {

// The processor identifier and volume serial that init's terminal sources return.
const QString kProcessorId = QStringLiteral("BFEBFBFF000906EA");
constexpr quint32 kVolumeSerial = 0x1F;
// The volume serial as the registration stores it, per the checks below: 0x1F written as eight
// upper-case hex digits, "0000001F".
const QString kSerialText = QStringLiteral("0000001F");

// Expected texts, compared character for character against what the registration asks and tells.
const QString kChangeQuestion =
    QStringLiteral("Terminal değişikliği için Ad-Soyad bilgisini ve Şifre bilgisini doğru "
                   "girdiğinizden emin misiniz?");
const QString kNewUserQuestion = QStringLiteral(
    "Ad-Soyad bilgileriniz ve şifreniz kaydedilecektir. Bilgilerin doğruluğunu onaylıyor musunuz?");
const QString kNotFound = QStringLiteral("Girilen bigiler sistemde bulunamadı");
const QString kChanged = QStringLiteral("Terminal Değişikliği Gerçekleşti");
const QString kRegistered = QStringLiteral(
    "Terminal kaydı tamamlandı. Lütfen onay işlemi için Velora Otomotiv ile irtibata geçiniz.");
const QString kAlreadyRegistered =
    QStringLiteral("Bu terminal zaten kayıtlıdır. Lütfen başka bir bilgisayardan deneyiniz.");

} // namespace

class TestTerminalRegistration : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::ErpFixture> m_erp;
    std::unique_ptr<TerminalRegistration> m_registration;
    ScriptedDialogService m_dialogs;

    // Passwords go in through SixBitEncode, the form the PASSWORD column holds, so comparisons
    // against typed passwords line up; approved goes to DURUM, where 1 counts as approved and 0 as
    // still waiting.
    void addUser(int customer, int slot, int approved, const QString &name = {},
                 const QString &password = {}, const QString &mac = {}, const QString &serial = {})
    {
        sql::ParameterList params;
        params.bind(u"C", customer);
        params.bind(u"S", slot);
        params.bind(u"D", approved);
        params.bind(u"N", name);
        params.bind(u"P", codec::SixBitEncode(password));
        params.bind(u"M", mac);
        params.bind(u"H", serial);
        m_erp->exec(QStringLiteral("INSERT INTO AKS_B2BUSERS (CARIID, SIRANO, DURUM, ADISOYADI, "
                                   "PASSWORD, MAC, HDDSERIAL) VALUES (:C, :S, :D, :N, :P, :M, :H)"),
                    params);
    }

    // Counts rows of every customer, not just the one under test.
    int userRows()
    {
        return m_erp->scalar(QStringLiteral("SELECT COUNT(*) FROM AKS_B2BUSERS")).toInt();
    }

    // The question asked, or an empty text when none was.
    QString question() const
    {
        // Messages are skipped; only the first question's text is returned.
        for (const ScriptedDialogService::Request &request : m_dialogs.requests()) {
            if (request.kind == ScriptedDialogService::Kind::Question)
                return request.text;
        }
        return {};
    }

    // Waits with qWaitFor's default timeout while processing events, so the answer can arrive on
    // this thread.
    void loadCandidateSlots()
    {
        bool answered = false;
        QObject context;
        m_registration->loadCandidateSlots(
            &context, [&answered](data::Answer<data::NoValue> &) { answered = true; });
        QVERIFY(QTest::qWaitFor([&answered] { return answered; }));
    }

    // "Tamam" as the dialog takes it: the question asked and the outcome's
    // message told through the dialog service, the error rethrown here.
    bool confirm(RegistrationKind kind, const QString &name, const QString &password)
    {
        // The answer handler keeps the outcome and any exception thrown by value(), so nothing is
        // thrown inside the registration's callback; the wait below then decides what reaches the
        // test.
        std::optional<TerminalRegistration::Confirmed> confirmed;
        std::exception_ptr error;
        bool answered = false;
        QObject context;
        m_registration->confirm(
            kind, name, password, &context,
            [](const QString &question) {
                return dialogs::dialogs().ask(QStringLiteral("Onay"), question,
                                              MessageIcon::Question);
            },
            [&](data::Answer<TerminalRegistration::Confirmed> &answer) {
                answered = true;
                if (answer.isCancelled())
                    return;
                try {
                    confirmed = answer.value();
                } catch (...) {
                    error = std::current_exception();
                }
            });
        // qFail records the failure but does not return, so the empty `confirmed` below then gives
        // false.
        if (!QTest::qWaitFor([&answered] { return answered; }))
            QTest::qFail("The registration never answered.", __FILE__, __LINE__);
        if (error)
            std::rethrow_exception(error);
        if (!confirmed)
            return false;
        if (!confirmed->message.isEmpty())
            dialogs::dialogs().message(QString(), confirmed->message);
        return confirmed->registered;
    }

private Q_SLOTS:
    void initTestCase_data() { testing::addBackendRows(); }

    void init()
    {
        // Installed before the registration is made, so every question and message goes to the
        // scripted service.
        dialogs::setDialogService(&m_dialogs);
        m_erp = std::make_unique<testing::ErpFixture>(testing::currentBackend());
        m_registration = std::make_unique<TerminalRegistration>(
            *m_erp->dm, [] { return kProcessorId; },
            []() -> std::optional<quint32> { return kVolumeSerial; });
        // The customer coded "120.01" is the one with kCustomerId; the read-back queries below use
        // CARIID = 1 for it.
        m_registration->setCustomerCode(QStringLiteral("120.01"));
    }

    void cleanup()
    {
        // Fails a test that scripted an answer the registration never asked for.
        QVERIFY(m_dialogs.allAnswersUsed());
        m_dialogs.clear();
        dialogs::setDialogService(nullptr);
        m_registration.reset();
        m_erp.reset();
    }

    // Slots run 1 to 5: candidates are the free ones in ascending order, and newSlot is the lowest
    // free one, or 1 when all are taken; duplicates and order in `taken` make no difference, as
    // {1, 1, 2} giving {3, 4, 5} shows.
    void candidateSlots_data()
    {
        QTest::addColumn<QList<int>>("taken");
        QTest::addColumn<QList<int>>("candidates");
        QTest::addColumn<int>("newSlot");
        QTest::newRow("no rows") << QList<int>{} << QList<int>{1, 2, 3, 4, 5} << 1;
        QTest::newRow("1 and 3 taken") << QList<int>{1, 3} << QList<int>{2, 4, 5} << 2;
        QTest::newRow("1, 2, 3 taken") << QList<int>{3, 1, 2} << QList<int>{4, 5} << 4;
        QTest::newRow("2 and 3 taken") << QList<int>{2, 3} << QList<int>{1, 4, 5} << 1;
        QTest::newRow("slot 1 twice, slot 2") << QList<int>{1, 1, 2} << QList<int>{3, 4, 5} << 3;
        QTest::newRow("all taken") << QList<int>{1, 2, 3, 4, 5} << QList<int>{} << 1;
    }
    void candidateSlots()
    {
        QFETCH(QList<int>, taken);
        for (const int slot : taken)
            addUser(testing::ErpFixture::kCustomerId, slot, 1);
        // Another customer's users never take this customer's slots.
        for (int slot = 1; slot <= 5; ++slot)
            addUser(testing::ErpFixture::kOtherCustomerId, slot, 1);

        loadCandidateSlots();
        QTEST(m_registration->candidateSlots(), "candidates");
        QTEST(m_registration->newUserSlot(), "newSlot");
    }

    // Name and password must match the approved row in the current slot exactly: case and a
    // trailing blank both fail; with no approved row, only two empty boxes pass.
    void terminalChangeComparison_data()
    {
        QTest::addColumn<int>("storedSlot");
        QTest::addColumn<int>("approved");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("passes");
        const QString name = QStringLiteral("Ayşe Yılmaz");
        const QString password = QStringLiteral("şifre12");
        QTest::newRow("same name and password") << 3 << 1 << name << password << true;
        QTest::newRow("other name") << 3 << 1 << QStringLiteral("Ayşe Yılmas") << password << false;
        QTest::newRow("other password") << 3 << 1 << name << QStringLiteral("şifre13") << false;
        QTest::newRow("case differs") << 3 << 1 << name << QStringLiteral("ŞİFRE12") << false;
        QTest::newRow("trailing blank") << 3 << 1 << name + u' ' << password << false;
        QTest::newRow("waiting for approval") << 3 << 0 << name << password << false;
        QTest::newRow("row in another slot") << 2 << 1 << name << password << false;
        QTest::newRow("no approved row, empty boxes") << 3 << 0 << QString() << QString() << true;
        QTest::newRow("no approved row, name typed") << 3 << 0 << name << QString() << false;
    }
    void terminalChangeComparison()
    {
        QFETCH(int, storedSlot);
        QFETCH(int, approved);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, passes);
        addUser(testing::ErpFixture::kCustomerId, storedSlot, approved,
                QStringLiteral("Ayşe Yılmaz"), QStringLiteral("şifre12"));
        m_registration->setCurrentUserSlot(3);
        // Only a passing check reaches the question, so an answer is scripted only then; answering
        // no keeps confirm false in every row.
        if (passes)
            m_dialogs.answerQuestion(false); // passing the check leads to the question

        QVERIFY(!confirm(RegistrationKind::TerminalChange, name, password));
        QCOMPARE(question(), passes ? kChangeQuestion : QString());
        QCOMPARE(m_dialogs.messages(), passes ? QStringList() : QStringList{kNotFound});
        // No row has a MAC afterwards, so neither outcome wrote anything.
        QCOMPARE(m_erp
                     ->scalar(QStringLiteral("SELECT COUNT(*) FROM AKS_B2BUSERS WHERE MAC IS "
                                             "NOT NULL AND MAC <> ''"))
                     .toInt(),
                 0);
    }

    // Mode 1 updates the current slot 3; mode 0 inserts into slot 2, the lowest free one once
    // slots 1 and 3 are seeded below.
    void registrationCallsUserReg_data()
    {
        QTest::addColumn<RegistrationKind>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("done");
        QTest::newRow("terminal change, current slot 3")
            << RegistrationKind::TerminalChange << 1 << 3 << kChangeQuestion << kChanged;
        QTest::newRow("new user, lowest free slot 2")
            << RegistrationKind::NewUser << 0 << 2 << kNewUserQuestion << kRegistered;
    }
    void registrationCallsUserReg()
    {
        QFETCH(RegistrationKind, kind);
        QFETCH(int, slot);
        const QString name = QStringLiteral("Ayşe Yılmaz");
        const QString password = QStringLiteral("şifre12");
        // Both seeded rows carry an old MAC and serial, so the read-back further down shows that
        // slot's row was rewritten.
        addUser(testing::ErpFixture::kCustomerId, 1, 1, QStringLiteral("Ali Veli"),
                QStringLiteral("x"), QStringLiteral("OLDPID"), QStringLiteral("11111111"));
        addUser(testing::ErpFixture::kCustomerId, 3, 1, name, password, QStringLiteral("OLDPID"),
                QStringLiteral("22222222"));
        m_registration->setCurrentUserSlot(3);
        loadCandidateSlots();
        m_dialogs.answerQuestion(true);

        QVERIFY(confirm(kind, name, password));

        const QList<ScriptedDialogService::Request> requests = m_dialogs.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].title, QStringLiteral("Onay"));
        QTEST(requests[0].text, "question");
        QCOMPARE(requests[0].icon, MessageIcon::Question);
        QCOMPARE(requests[1].kind, ScriptedDialogService::Kind::Message);
        QTEST(requests[1].text, "done");

        // The procedure keeps its parameters after the call, so the values sent can be read here:
        // DURUM is 0 for both kinds, and the password goes in six-bit encoded.
        const data::StoredProc &proc = m_erp->dm->UserReg;
        QTEST(proc.param(u"@INSUPD").toInt(), "mode");
        QCOMPARE(proc.param(u"@CARIID").toInt(), testing::ErpFixture::kCustomerId);
        QCOMPARE(proc.param(u"@SIRANO").toInt(), slot);
        QCOMPARE(proc.param(u"@MAC").toString(), kProcessorId);
        QCOMPARE(proc.param(u"@HDDSERIAL").toString(), kSerialText);
        QCOMPARE(proc.param(u"@PASSWORD").toString(), codec::SixBitEncode(password));
        QCOMPARE(proc.param(u"@DURUM").toInt(), 0);
        QCOMPARE(proc.param(u"@ADISOYADI").toString(), name);

        // The row the database keeps reads back as typed.
        sql::ParameterList params;
        params.bind(u"S", slot);
        // Reading MAC, serial and DURUM as one joined text checks all three in a single query.
        QCOMPARE(m_erp
                     ->scalar(QStringLiteral("SELECT MAC || '/' || HDDSERIAL || '/' || DURUM "
                                             "FROM AKS_B2BUSERS WHERE CARIID = 1 AND SIRANO = :S"),
                              params)
                     .toString(),
                 kProcessorId + u'/' + kSerialText + QStringLiteral("/0"));
        QCOMPARE(codec::SixBitDecode(
                     m_erp
                         ->scalar(QStringLiteral("SELECT PASSWORD FROM AKS_B2BUSERS WHERE "
                                                 "CARIID = 1 AND SIRANO = :S"),
                                  params)
                         .toString()),
                 password);
    }

    // No rows are seeded, so slot 1 would be the target; answering no leaves no message and no
    // row.
    void answeringNoWritesNothing()
    {
        loadCandidateSlots();
        m_dialogs.answerQuestion(false);
        QVERIFY(
            !confirm(RegistrationKind::NewUser, QStringLiteral("Ayşe"), QStringLiteral("gizli")));
        QCOMPARE(question(), kNewUserQuestion);
        QVERIFY(m_dialogs.messages().isEmpty());
        QCOMPARE(userRows(), 0);
    }

    void registeredTerminalRefusedForItsCustomerOnly_data()
    {
        QTest::addColumn<int>("owner");
        QTest::addColumn<bool>("refused");
        QTest::newRow("same customer") << testing::ErpFixture::kCustomerId << true;
        QTest::newRow("another customer") << testing::ErpFixture::kOtherCustomerId << false;
    }
    // A row already carrying this processor id and serial blocks registration only when it belongs
    // to the same customer; the refusal comes before any question, so no answer is scripted for
    // it.
    void registeredTerminalRefusedForItsCustomerOnly()
    {
        QFETCH(int, owner);
        QFETCH(bool, refused);
        addUser(owner, 1, 1, QStringLiteral("Ali Veli"), QStringLiteral("x"), kProcessorId,
                kSerialText);
        loadCandidateSlots();
        if (!refused)
            m_dialogs.answerQuestion(true);

        QCOMPARE(
            confirm(RegistrationKind::NewUser, QStringLiteral("Ayşe"), QStringLiteral("gizli")),
            !refused);
        QCOMPARE(m_dialogs.messages(), QStringList{refused ? kAlreadyRegistered : kRegistered});
        QCOMPARE(userRows(), refused ? 1 : 2);
    }

    // Either source coming back empty stops the registration before the question, each with its
    // own message.
    void unreadableTerminalRegistersNothing_data()
    {
        QTest::addColumn<QString>("processorId");
        QTest::addColumn<std::optional<quint32>>("serial");
        QTest::addColumn<QString>("message");
        QTest::newRow("no volume serial")
            << kProcessorId << std::optional<quint32>()
            << QStringLiteral(
                   "Bu bilgisayarın disk seri numarası okunamadı. Terminal kaydı yapılamıyor.");
        QTest::newRow("no processor identifier")
            << QString() << std::optional<quint32>(kVolumeSerial)
            << QStringLiteral(
                   "Bu bilgisayarın işlemci kimliği okunamadı. Terminal kaydı yapılamıyor.");
    }
    void unreadableTerminalRegistersNothing()
    {
        QFETCH(QString, processorId);
        QFETCH(std::optional<quint32>, serial);
        QFETCH(QString, message);
        // Replaces the sources given in init; the lambdas copy the fetched values.
        m_registration->setTerminalSources([=] { return processorId; }, [=] { return serial; });
        loadCandidateSlots();

        QVERIFY(
            !confirm(RegistrationKind::NewUser, QStringLiteral("Ayşe"), QStringLiteral("gizli")));
        QCOMPARE(m_dialogs.messages(), QStringList{message});
        QCOMPARE(userRows(), 0);
    }

    // The terminal registers under the processor reading where the machine has
    // one, else under the identifier derived from the machine's own; only a
    // machine with neither is refused.
    void terminalIdentifierChoice_data()
    {
        QTest::addColumn<QString>("cpuid");
        QTest::addColumn<QByteArray>("machineId");
        QTest::addColumn<QString>("registered"); // empty: refused

        const QByteArray machine = "4c4c454400315a10804bc7c04f4a3332";
        QTest::newRow("x86 reading present") << kProcessorId << machine << kProcessorId;
        QTest::newRow("no reading, machine id")
            << QString() << machine << QStringLiteral("AA926CA6E9B843EE");
        // With neither source, the processor-identifier message below is the one shown.
        QTest::newRow("no reading, no machine id") << QString() << QByteArray() << QString();
    }
    void terminalIdentifierChoice()
    {
        QFETCH(QString, cpuid);
        QFETCH(QByteArray, machineId);
        QFETCH(QString, registered);
        // platform::terminalId picks between the two readings, and the MAC column must end up
        // holding what it returns.
        const platform::TerminalIdSources sources{[=] { return cpuid; }, [=] { return machineId; }};
        m_registration->setTerminalSources(
            [=] { return platform::terminalId(sources); },
            []() -> std::optional<quint32> { return kVolumeSerial; });
        loadCandidateSlots();
        if (!registered.isEmpty())
            m_dialogs.answerQuestion(true);

        QCOMPARE(
            confirm(RegistrationKind::NewUser, QStringLiteral("Ayşe"), QStringLiteral("gizli")),
            !registered.isEmpty());
        QCOMPARE(m_dialogs.messages(), QStringList{registered.isEmpty() ? QStringLiteral(
                                                       "Bu bilgisayarın işlemci kimliği okunamadı. "
                                                       "Terminal kaydı yapılamıyor.")
                                                                        : kRegistered});
        QCOMPARE(userRows(), registered.isEmpty() ? 0 : 1);
        if (!registered.isEmpty()) {
            QCOMPARE(m_erp->scalar(QStringLiteral("SELECT MAC FROM AKS_B2BUSERS")).toString(),
                     registered);
        }
    }

    void unstorablePasswordRefusedBeforeTheQuestion()
    {
        loadCandidateSlots();
        // 38 characters is one over the limit, refused with a message before any question.
        QVERIFY(!confirm(RegistrationKind::NewUser, QStringLiteral("Ayşe"), QString(38, u'a')));
        QCOMPARE(m_dialogs.messages(),
                 QStringList{QStringLiteral("Şifreniz en fazla 37 karakter olabilir.")});

        // A letter outside the Turkish code page has no six-bit form.
        m_dialogs.clear();
        QVERIFY_THROWS_EXCEPTION(
            codec::CodecError,
            confirm(RegistrationKind::NewUser, QStringLiteral("Ayşe"), QStringLiteral("пароль")));
        // The codec error comes out of confirm before any question or message.
        QVERIFY(m_dialogs.requests().isEmpty());
        QCOMPARE(userRows(), 0);
    }

    void longestPasswordFitsTheColumn()
    {
        // The longest password allowed, each letter non-ASCII, read back unchanged after decoding.
        const QString password(37, u'ş');
        loadCandidateSlots();
        m_dialogs.answerQuestion(true);
        QVERIFY(confirm(RegistrationKind::NewUser, QStringLiteral("Ayşe"), password));
        QCOMPARE(codec::SixBitDecode(
                     m_erp->scalar(QStringLiteral("SELECT PASSWORD FROM AKS_B2BUSERS")).toString()),
                 password);
    }

    void dialogLayoutAndOptions()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        registration::TTerminalKayit dialog(*m_erp->dm);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Kullanıcı Kaydı"));
        QCOMPARE(dialog.size(), QSize(512, 215));
        QCOMPARE(dialog.findChild<QGroupBox *>()->title(),
                 QStringLiteral("Kullanıcının Dikkatine"));
        QStringList labels;
        // Labels inside the busy state's status line are left out; the rest are compared in
        // findChildren order.
        for (const QLabel *label : dialog.findChildren<QLabel *>()) {
            if (!dialog.busyState().statusLine()->isAncestorOf(label))
                labels.append(label->text());
        }
        QCOMPARE(
            labels,
            QStringList(
                {QStringLiteral("Eğer daha önce sistemi kullanan bir kullanıcıysanız "
                                "ve bilgisayar değişikliği veya  sistem bakımı "
                                "yaptıysanız ;"),
                 QStringLiteral("Eğer daha önce bu bilgisayardan sisteme kayıt yaptırmadıysanız ;"),
                 QStringLiteral("Seçeneklerden durumunuza uygun olanı işaretleyiniz."),
                 QStringLiteral("Adınız Soyadınız :"), QStringLiteral("Şifre Belirleyin :")}));
        const auto options = dialog.findChildren<QRadioButton *>();
        QCOMPARE(options.size(), 2);
        QCOMPARE(options[0]->text(), QStringLiteral("Terminal Değişikliği"));
        QCOMPARE(options[1]->text(), QStringLiteral("Yeni Kullanıcı Kaydı"));
        // "Yeni Kullanıcı Kaydı" starts checked; disableNewRegistration switches to the other
        // option and disables this one.
        QVERIFY(options[1]->isChecked());
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("passwordBox"))->echoMode(),
                 QLineEdit::Password);

        dialog.disableNewRegistration();
        QVERIFY(options[0]->isChecked());
        QVERIFY(!options[1]->isEnabled());
    }

    // The dialog reads the free slots when shown and registers on "Tamam",
    // each on the session thread with the dialog live and busy; a second
    // "Tamam" or Escape meanwhile does nothing.
    void dialogRegistersAndCloses()
    {
        registration::TTerminalKayit dialog(*m_erp->dm);
        dialog.registration().setTerminalSources(
            [] { return kProcessorId; }, []() -> std::optional<quint32> { return kVolumeSerial; });
        dialog.setCustomerCode(QStringLiteral("120.01"));
        dialog.setCurrentUserSlot(1);
        auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("nameBox"));
        // Text from an earlier opening that show must clear.
        name->setText(QStringLiteral("left from the last opening"));
        // With slot 1 taken, the new user goes into slot 2, as the final query checks.
        addUser(testing::ErpFixture::kCustomerId, 1, 1);

        dialog.show();
        QVERIFY(name->text().isEmpty());
        QTRY_COMPARE(dialog.registration().candidateSlots(), QList<int>({2, 3, 4, 5}));
        QVERIFY(!dialog.busyState().isBusy());
        name->setText(QStringLiteral("Ayşe Yılmaz"));
        m_dialogs.answerQuestion(true);
        QPushButton *ok = nullptr;
        QPushButton *cancel = nullptr;
        // The dialog's own cancel button is its direct child; any button inside the status line
        // has another parent.
        for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Tamam"))
                ok = button;
            else if (button->parent() == &dialog)
                cancel = button;
        }
        {
            // While this holds the session, the registration waits: the second click and Escape
            // must be ignored, both buttons disabled, and no question or message sent yet.
            testing::HeldSessions held;
            QTest::mouseClick(ok, Qt::LeftButton);
            QTRY_COMPARE(held.hold.waiting(), 1);
            QTest::mouseClick(ok, Qt::LeftButton);
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QVERIFY(dialog.isVisible());
            QVERIFY(!ok->isEnabled());
            QVERIFY(!cancel->isEnabled());
            widgets::BusyState &busy = dialog.busyState();
            QTRY_VERIFY(busy.statusLine()->isVisible());
            QCOMPARE(busy.statusLabel()->text(), QStringLiteral("Gönderiliyor…"));
            QCOMPARE(dialog.cursor().shape(), Qt::WaitCursor);
            QVERIFY(m_dialogs.requests().isEmpty());
        }
        // Once the hold ends, the registration finishes and the dialog closes by itself.
        QTRY_VERIFY(!dialog.isVisible());

        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(m_dialogs.messages(), QStringList{kRegistered});
        // The seeded slot 1 row plus the new one.
        QCOMPARE(userRows(), 2);
        QCOMPARE(
            m_erp->scalar(QStringLiteral("SELECT ADISOYADI FROM AKS_B2BUSERS WHERE SIRANO = 2"))
                .toString(),
            QStringLiteral("Ayşe Yılmaz"));
    }
};

QTEST_MAIN(TestTerminalRegistration)
#include "tst_terminalregistration.moc"
