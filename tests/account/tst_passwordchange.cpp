// The password change on both backends: the order of its checks, what is
// stored and what the rest of the run then compares against; the dialog's
// keys, boxes and outcome.

#include "account/passwordchange.h"
#include "account/sifredegistir.h"
#include "core/dialogs/dialogservice.h"
#include "tests/app/erpfixture.h"
#include "tests/gateway/gatewayrow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using account::PasswordChange;
using Outcome = account::PasswordChange::Outcome;

// Outcome is both a data column type in checksInOrder_data and the value QTEST compares, so it has
// to be registered with Qt's meta-type system.
Q_DECLARE_METATYPE(Outcome)

namespace {

// Rows that pass kStored as the current password get past the current-password check, so it
// matches what the fixture holds for customer 120.01; any row whose storedAfter equals it expects
// no store at all.
const QString kStored = QStringLiteral("şifre");
// These texts are compared verbatim with Result::message and with what the scripted dialog service
// records, so changing the wording in PasswordChange means changing it here too.
const QString kTooShort = QStringLiteral("Lütfen en az 4 karakter içeren bir şifre belirleyiniz");
const QString kWrongCurrent =
    QStringLiteral("Mevcut şifrenizi yanlış girdiniz. Lütfen tekrar deneyiniz.");
const QString kMismatch =
    QStringLiteral("Yeni şifreleriniz birbiriyle uyuşmuyor. Lütfen tekrar yazınız.");
const QString kChanged = QStringLiteral("Şifreniz Başarıyla Değiştirildi.");
const QString kQuestion =
    QStringLiteral("Şifre Değiştirme Talebi İşleme Alınıyor. Onaylıyor Musunuz?");

// The change as the screen runs it: the question through the dialog
// service, the store on the session thread; waits for the result.
PasswordChange::Result confirmed(PasswordChange &change, const QString &current,
                                 const QString &newPassword, const QString &repeated)
{
    // Given to confirm as the context for its callbacks; it is destroyed when this function
    // returns, and that includes the timeout path.
    QObject context;
    // Stays empty until the done callback runs; has_value() is the only condition the wait below
    // polls.
    std::optional<PasswordChange::Result> result;
    change.confirm(
        current, newPassword, repeated, &context,
        [](const QString &title, const QString &question) {
            // Routing the question through the global dialog service lets the
            // ScriptedDialogService that init installs answer it and record the request for later
            // checks.
            return dialogs::dialogs().ask(title, question, dialogs::MessageIcon::Question);
        },
        [&result](const PasswordChange::Result &done) { result = done; });
    // qWaitFor keeps the event loop turning for up to ten seconds, so a result posted back from
    // the session thread can be delivered; on timeout only a warning is printed.
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 10000))
        qWarning("the change gave no result");
    // On timeout a default Result comes back, so the outcome comparison fails instead of value()
    // throwing on an empty optional.
    return result.value_or(PasswordChange::Result{});
}

// Puts the message into the form of the "messages" column: an empty message counts as nothing
// told, which is how the NotConfirmed row expects an empty list.
QStringList told(const PasswordChange::Result &result)
{
    return result.message.isEmpty() ? QStringList{} : QStringList{result.message};
}

} // namespace

// Every test runs once per backend row, and init gives it a fresh fixture, scripted dialogs and
// hook record.
class tst_PasswordChange : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Global data rows make each test function repeat per backend; init and the skip macros read
    // the current row.
    void initTestCase_data() { testing::addBackendRows(); }

    // The order matters: the fixture and customer 120.01 are opened before the scripted service is
    // installed. m_storedHook is a member, so it is cleared here or it would carry entries across
    // rows.
    void init()
    {
        m_db = std::make_unique<testing::ErpFixture>(testing::currentBackend());
        m_db->openCustomer(QStringLiteral("120.01"));
        m_dialogs = std::make_unique<dialogs::ScriptedDialogService>();
        m_scope = std::make_unique<dialogs::ScopedDialogService>(*m_dialogs);
        m_storedHook.clear();
    }

    // Teardown runs in reverse order: the scope goes first so the global service no longer points
    // at m_dialogs when it is destroyed.
    void cleanup()
    {
        m_scope.reset();
        m_dialogs.reset();
        m_db.reset();
    }

    // Each row: the three boxes, the answer to the question (if one is
    // asked), what the dealer is told and what is stored afterwards.
    void checksInOrder_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<int>("answer"); // -1: no question expected, 0 No, 1 Yes
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("storedAfter");

        // Five characters and identical in both boxes, so it passes the length and mismatch checks
        // and isolates whichever check a row is about.
        const QString ok = QStringLiteral("yeni1");
        // The current password is wrong here as well, yet TooShort wins: the length rule is
        // checked first and before any question. With answer -1 nothing is scripted, and the asked
        // comparison proves no question was raised.
        QTest::newRow("3 characters: refused before any question")
            << u"yanlış"_s << u"abc"_s << u"xyz"_s << -1 << Outcome::TooShort
            << QStringList{kTooShort} << kStored;
        QTest::newRow("4 characters pass the length rule")
            << kStored << u"abcd"_s << u"abcd"_s << 1 << Outcome::Changed << QStringList{kChanged}
            << u"abcd"_s;
        QTest::newRow("No: nothing stored, no message")
            << kStored << ok << ok << 0 << Outcome::NotConfirmed << QStringList{} << kStored;
        // The new passwords also differ, yet WrongCurrent is reported: the current password is
        // checked after Yes and before the mismatch check.
        QTest::newRow("wrong current password: only after Yes")
            << u"yanlış"_s << ok << u"farklı"_s << 1 << Outcome::WrongCurrent
            << QStringList{kWrongCurrent} << kStored;
        // Only the case of the first letter differs from kStored, and the change is refused, so
        // the comparison is case-sensitive.
        QTest::newRow("current differs in letter case only")
            << u"Şifre"_s << ok << ok << 1 << Outcome::WrongCurrent << QStringList{kWrongCurrent}
            << kStored;
        QTest::newRow("new passwords differ")
            << kStored << ok << u"yeni2"_s << 1 << Outcome::Mismatch << QStringList{kMismatch}
            << kStored;
        // Leading and trailing spaces, a quote, a semicolon, dashes and a percent sign come back
        // unchanged from the column: nothing is trimmed or altered on the way in.
        QTest::newRow("stored exactly as typed")
            << kStored << u" Ğ'; --%ü "_s << u" Ğ'; --%ü "_s << 1 << Outcome::Changed
            << QStringList{kChanged} << u" Ğ'; --%ü "_s;
    }

    void checksInOrder()
    {
        QFETCH(QString, current);
        QFETCH(QString, newPassword);
        QFETCH(QString, repeated);
        QFETCH(int, answer);
        QFETCH(QString, storedAfter);
        // An answer is scripted only when a question is expected; an unused one would fail
        // allAnswersUsed below.
        if (answer >= 0)
            m_dialogs->answerQuestion(answer == 1);

        // The hook from recordStored logs "code password" each time PasswordChange reports a
        // store, and the test compares that log at the end.
        PasswordChange change(*m_db->dm, recordStored());
        const PasswordChange::Result result = confirmed(change, current, newPassword, repeated);
        QTEST(result.outcome, "outcome");

        QTEST(told(result), "messages");
        QVERIFY(m_dialogs->allAnswersUsed());
        // Scans every recorded request for a question, so a question raised on a row expecting
        // none fails as well.
        const bool asked = std::ranges::any_of(m_dialogs->requests(), [](const auto &request) {
            return request.kind == dialogs::ScriptedDialogService::Kind::Question;
        });
        QCOMPARE(asked, answer >= 0);
        if (asked) {
            // The question is the first request; its title and text are fixed strings.
            const auto question = m_dialogs->requests().first();
            QCOMPARE(question.title, u"Onayınız Gerekli"_s);
            QCOMPARE(question.text, kQuestion);
        }
        // Reads the column straight from the database. ID 1 is the opened customer and ID 2 is the
        // fixture's other customer.
        QCOMPARE(m_db->scalar(u"SELECT OZELALAN1 FROM CARI WHERE ID=1"_s).toString(), storedAfter);
        // The other customer is never touched.
        QCOMPARE(m_db->scalar(u"SELECT OZELALAN1 FROM CARI WHERE ID=2"_s).toString(), u"başka"_s);
        // The run compares against what is stored from now on.
        QCOMPARE(m_db->dm->Cari.fieldByName(u"OZELALAN1").toString(), storedAfter);
        // A change calls the hook exactly once with the customer code and the new password. Every
        // row that is not Changed keeps kStored and expects no call.
        QCOMPARE(m_storedHook,
                 storedAfter == kStored ? QStringList{} : QStringList{u"120.01 "_s + storedAfter});
    }

    void failingUpdateShowsTheErrorAndNoSuccess()
    {
        // The trigger aborts every UPDATE on CARI with its own text, so the store fails after Yes
        // is given.
        m_db->exec(u"CREATE TRIGGER NO_CHANGE BEFORE UPDATE ON CARI "
                   "BEGIN SELECT RAISE(ABORT, 'değiştirilemez'); END"_s);
        m_dialogs->answerQuestion(true);

        PasswordChange change(*m_db->dm, recordStored());
        const PasswordChange::Result result = confirmed(change, kStored, u"yeni1"_s, u"yeni1"_s);
        QCOMPARE(result.outcome, Outcome::Failed);

        // One request only, the question: a failure adds no dialog of its own here.
        QCOMPARE(m_dialogs->requests().size(), 1);
        // The database's error text reaches the result's message.
        QVERIFY(result.message.contains(u"değiştirilemez"_s));
        QVERIFY(!told(result).contains(kChanged));
        // A failed store neither calls the hook nor changes the in-memory record.
        QVERIFY(m_storedHook.isEmpty());
        QCOMPARE(m_db->dm->Cari.fieldByName(u"OZELALAN1").toString(), kStored);
    }

    // The dialog itself: fixed geometry, masked boxes, the key path between them, and what a
    // successful confirm leaves behind.
    void dialogEnterMovesAndBoxesEmpty()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        account::TSifreDegistir dialog(*m_db->dm, recordStored());
        QCOMPARE(dialog.windowTitle(), u"Şifre Değiştir"_s);
        // The fixed size, together with minimum equal to maximum, means the dialog cannot be
        // resized.
        QCOMPARE(dialog.size(), QSize(238, 119));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        // Neither a close button nor minimise/maximise buttons may appear in the title bar.
        QVERIFY(
            !(dialog.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        for (QLineEdit *box : {dialog.currentBox(), dialog.newBox(), dialog.repeatBox()})
            QCOMPARE(box->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.currentBox()->accessibleName(), u"Mevcut Şifreniz :"_s);
        QCOMPARE(dialog.newBox()->accessibleName(), u"Yeni Şifre :"_s);
        QCOMPARE(dialog.repeatBox()->accessibleName(), u"Yeni Şifre (Tekrar) :"_s);
        QCOMPARE(dialog.confirmButton()->text(), u"Onayla"_s);
        QCOMPARE(dialog.cancelButton()->text(), u"İptal"_s);

        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.currentBox()->setFocus();
        // Typed keys are Latin-1 only; the stored password has a Turkish letter.
        dialog.currentBox()->setText(kStored);
        // Return, and Enter below, move focus to the next box instead of confirming. After the
        // last box focus only lands on "Onayla", as the checks that follow show.
        QTest::keyClick(dialog.currentBox(), Qt::Key_Return);
        QVERIFY(dialog.newBox()->hasFocus());
        QTest::keyClicks(dialog.newBox(), u"yeni1"_s);
        QTest::keyClick(dialog.newBox(), Qt::Key_Enter);
        QVERIFY(dialog.repeatBox()->hasFocus());
        QTest::keyClicks(dialog.repeatBox(), u"yeni1"_s);
        QTest::keyClick(dialog.repeatBox(), Qt::Key_Return);
        // Focus on "Onayla", nothing pressed yet.
        QVERIFY(dialog.confirmButton()->hasFocus());
        QVERIFY(m_dialogs->requests().isEmpty());
        QVERIFY(dialog.isVisible());

        // The answer is scripted just before the click, because confirming asks the question at
        // once.
        m_dialogs->answerQuestion(true);
        dialog.confirmButton()->click();
        // QTRY because the store finishes on the session thread; the success text is then shown
        // through the dialog service.
        QTRY_COMPARE(m_dialogs->messages(), QStringList{kChanged});
        QVERIFY(!dialog.isVisible());
        // Success accepts the dialog and clears all three boxes.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        for (QLineEdit *box : {dialog.currentBox(), dialog.newBox(), dialog.repeatBox()})
            QVERIFY(box->text().isEmpty());
        QCOMPARE(m_db->scalar(u"SELECT OZELALAN1 FROM CARI WHERE ID=1"_s).toString(), u"yeni1"_s);
    }

    // The database's refusal is the screen's error box, titled "Hata".
    void dialogShowsTheRefusalAsAnError()
    {
        // The same aborting trigger, but seen through the dialog rather than through
        // PasswordChange directly.
        B2B_EMBEDDED_BACKEND_ONLY();
        m_db->exec(u"CREATE TRIGGER NO_CHANGE BEFORE UPDATE ON CARI "
                   "BEGIN SELECT RAISE(ABORT, 'değiştirilemez'); END"_s);
        account::TSifreDegistir dialog(*m_db->dm, recordStored());
        dialog.show();
        dialog.currentBox()->setText(kStored);
        dialog.newBox()->setText(u"yeni1"_s);
        dialog.repeatBox()->setText(u"yeni1"_s);
        m_dialogs->answerQuestion(true);
        dialog.confirmButton()->click();
        // Two requests are expected: the confirmation question and then the error box.
        QTRY_COMPARE(m_dialogs->requests().size(), 2);
        QCOMPARE(m_dialogs->requests().constFirst().title, u"Onayınız Gerekli"_s);
        QCOMPARE(m_dialogs->requests().last().title, u"Hata"_s);
        QVERIFY(m_dialogs->requests().last().text.contains(u"değiştirilemez"_s));
        // After the error the dialog stays open, "Onayla" is usable again and the new password box
        // is cleared.
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.confirmButton()->isEnabled());
        QVERIFY(dialog.newBox()->text().isEmpty());
    }

    // A too-short password is refused before any question, so nothing is scripted; the only
    // request is the warning itself.
    void refusedAttemptStaysOpenWithEmptyBoxes()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        account::TSifreDegistir dialog(*m_db->dm, recordStored());
        dialog.show();
        dialog.currentBox()->setText(kStored);
        dialog.newBox()->setText(u"abc"_s);
        dialog.repeatBox()->setText(u"abc"_s);
        dialog.confirmButton()->click();
        QCOMPARE(m_dialogs->messages(), QStringList{kTooShort});
        QVERIFY(dialog.isVisible());
        for (QLineEdit *box : {dialog.currentBox(), dialog.newBox(), dialog.repeatBox()})
            QVERIFY(box->text().isEmpty());

        // Typed text is cleared on cancel too, and cancelling asks nothing: the request count
        // stays at one.
        dialog.newBox()->setText(u"abcd"_s);
        dialog.cancelButton()->click();
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.newBox()->text().isEmpty());
        QCOMPARE(m_dialogs->requests().size(), 1);
    }

private:
    // The lambda captures this, so it stays valid only while the test object lives; each
    // PasswordChange in these tests is a local that ends sooner.
    PasswordChange::StoredHook recordStored()
    {
        return [this](const QString &code, const QString &password) {
            m_storedHook.append(code + u' ' + password);
        };
    }

    std::unique_ptr<testing::ErpFixture> m_db;
    std::unique_ptr<dialogs::ScriptedDialogService> m_dialogs;
    std::unique_ptr<dialogs::ScopedDialogService> m_scope;
    // Log of the hook's calls as "code password", compared in checksInOrder and expected empty on
    // failure.
    QStringList m_storedHook;
};

QTEST_MAIN(tst_PasswordChange)
#include "tst_passwordchange.moc"
