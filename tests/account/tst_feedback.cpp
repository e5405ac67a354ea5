// Suggestions and complaints on both backends: the length rules, which rows
// are the dealer's, what a new message writes, the list's refresh timer, and
// that reading an answer never lowers the main window's count.

#include "account/feedback.h"
#include "app/timers/replywatcher.h"
#include "core/dialogs/dialogservice.h"
#include "data/sql/databaseerror.h"
#include "tests/app/erpfixture.h"
#include "tests/gateway/gatewayrow.h"

#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using account::Feedback;

namespace {

// Two messages of the dealer (one answered), one written under its former
// title and one of another customer.
struct Setup {
    // The members are built in declaration order: db, dialogs, then scope. scope is bound to
    // dialogs, so dialogs must be declared before it.
    explicit Setup(const QString &backend)
        : db(backend)
        , scope(dialogs)
    {
        // The customer opened here is the one whose rows carry CARIID 1 under the title 'ÖZGÜR
        // OTO'. The list shows exactly those two rows; the 'ESKİ ÜNVAN' row and CARIID 2 are left
        // out.
        db.openCustomer(QStringLiteral("120.01"));
        db.exec(u"INSERT INTO B2B_ONERI_SIKAYET (CARIID, USERNAME, TARIHSAAT, BASLIK, KONU, "
                "CEVAP, ISNEW) VALUES "
                "(1, 'ÖZGÜR OTO', '2024-05-02 10:00:00', 'Teslimat', 'Geç geldi', "
                "'Özür dileriz', 1), "
                "(1, 'ÖZGÜR OTO', '2024-05-03 11:00:00', 'Fiyat', 'Pahalı', NULL, 0), "
                "(1, 'ESKİ ÜNVAN', '2023-01-01 09:00:00', 'Eski', 'Eski ileti', 'Cevap', 1), "
                "(2, 'BAŞKA OTO', '2024-05-04 12:00:00', 'Başka', 'Başkasının', NULL, 0)"_s);
    }
    testing::ErpFixture db;
    dialogs::ScriptedDialogService dialogs;
    dialogs::ScopedDialogService scope;
};

// The texts are sorted so that comparisons do not depend on the order the query returned the rows
// in.
QStringList columnTexts(data::Query &messages, QStringView field)
{
    QStringList result;
    for (int row = 0; row < messages.recordCount(); ++row)
        result.append(messages.value(row, field).toString());
    result.sort();
    return result;
}

// The list's requests, run here one after the other.
void showList(Feedback &feedback, data::Connection &session)
{
    // Runs the Fetch that listShown returns on the given session right away, then hands its rows
    // to showRows. The whole round trip happens within this call.
    feedback.showRows(feedback.listShown().run(session));
}

void reload(Feedback &feedback, data::Connection &session)
{
    feedback.showRows(feedback.reload().run(session));
}

void send(Feedback &feedback, data::Connection &session, const QString &subject,
          const QString &text, const QDateTime &written)
{
    // The request that send builds is run by the static runSend, and the rows it returns are shown
    // as after any read.
    feedback.showRows(Feedback::runSend(feedback.send(subject, text, written), session));
}

void tick(const QTimer &timer)
{
    // Emits the timer's timeout directly, without waiting its 60-second interval. The const_cast
    // is needed because refreshTimer() returns a const reference.
    QMetaObject::invokeMethod(const_cast<QTimer *>(&timer), "timeout", Qt::DirectConnection);
}

} // namespace

class tst_Feedback : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { testing::addBackendRows(); }

    void init()
    {
        // Setup is built before Feedback, which holds its dm. cleanup resets them in the reverse
        // order.
        m_setup = std::make_unique<Setup>(testing::currentBackend());
        m_feedback = std::make_unique<Feedback>(*m_setup->db.dm);
    }

    void cleanup()
    {
        m_feedback.reset();
        m_setup.reset();
    }

    void lengthRules_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");

        // Twenty characters is the shortest accepted text, so text20 passes and nineteen fails.
        const QString text20 = QString(20, u'm');
        const QString noSubject = QStringLiteral("Lütfen konu başlığı belirleyiniz.");
        const QString shortText = QStringLiteral("Mesajınız en az 20 karakterden oluşmalıdır.");
        // The subject needs at least five characters: "Konu" has four and is refused, "Konu." has
        // five and passes.
        QTest::newRow("subject of 4") << u"Konu"_s << text20 << noSubject;
        QTest::newRow("subject of 5, text of 20") << u"Konu."_s << text20 << QString();
        QTest::newRow("text of 19") << u"Konu."_s << QString(19, u'm') << shortText;
        // "satır bir" plus a newline plus "satır iki" is 9 + 1 + 9 = 19 characters. This is
        // refused, which shows the newline counts as one.
        QTest::newRow("line breaks count") << u"Konu."_s << u"satır bir\nsatır iki"_s << shortText;
        QTest::newRow("line break makes the twentieth")
            << u"Konu."_s << (QString(9, u'm') + u'\n' + QString(10, u'm')) << QString();
        // Blanks and line breaks around a text say nothing.
        QTest::newRow("text of 25 blanks") << u"Konu."_s << QString(25, u' ') << shortText;
        QTest::newRow("text of blanks and empty lines")
            << u"Konu."_s << u" \n\t\n  \r\n            \n      "_s << shortText;
        QTest::newRow("text of 19 between blanks")
            << u"Konu."_s << (u"   "_s + QString(19, u'm') + u"\n\n   "_s) << shortText;
        QTest::newRow("subject of blanks") << QString(8, u' ') << text20 << noSubject;
        QTest::newRow("subject of 4 between blanks") << u"  Konu  "_s << text20 << noSubject;
        // Characters as the dealer sees them: an emoji is one, whatever
        // it takes in code units.
        const QString smile = u"\U0001F600"_s;
        // Two code points, four units, shown as one character. Nineteen of them (76 units) are
        // still short, so the minimum counts visible characters, not code points either.
        const QString thumbsUp = u"\U0001F44D\U0001F3FD"_s; // with a skin tone: one
        QTest::newRow("text of 20 emoji") << u"Konu."_s << smile.repeated(20) << QString();
        QTest::newRow("text of 19 emoji") << u"Konu."_s << smile.repeated(19) << shortText;
        QTest::newRow("text of 19 thumbs with a skin tone")
            << u"Konu."_s << thumbsUp.repeated(19) << shortText;
        QTest::newRow("subject of 4 emoji") << smile.repeated(4) << text20 << noSubject;
        QTest::newRow("subject of 5 emoji") << smile.repeated(5) << text20 << QString();
        // When both texts are too short, the subject's problem is reported, not the text's.
        QTest::newRow("subject first when both are short") << u"K"_s << u"kısa"_s << noSubject;
        QTest::newRow("subject of 200") << QString(200, u'ş') << text20 << QString();
        QTest::newRow("subject of 201")
            << QString(201, u'ş') << text20 << u"Konu başlığı en fazla 200 karakter olabilir."_s;
        QTest::newRow("text of 500") << u"Konu."_s << QString(500, u'ğ') << QString();
        QTest::newRow("text of 501")
            << u"Konu."_s << QString(501, u'ğ') << u"Mesajınız en fazla 500 karakter olabilir."_s;
        QTest::newRow("text of 500 between blanks")
            << u"Konu."_s << (u"  "_s + QString(500, u'ğ') + u"\n"_s) << QString();
        // The columns hold code units: an emoji takes two of them.
        QTest::newRow("text of 250 emoji") << u"Konu."_s << smile.repeated(250) << QString();
        QTest::newRow("text of 251 emoji")
            << u"Konu."_s << smile.repeated(251)
            << u"Mesajınız en fazla 500 karakter olabilir; emojiler ve bazı işaretler birden "
               "fazla karakter yer kaplar."_s;
        // 501 emoji are already over 500 as characters, so the plain limit message is chosen over
        // the emoji one.
        QTest::newRow("text of 501 emoji")
            << u"Konu."_s << smile.repeated(501) << u"Mesajınız en fazla 500 karakter olabilir."_s;
        // 101 emoji are 202 units against the 200 limit but only 101 characters, so the subject
        // gets the emoji wording.
        QTest::newRow("subject of 101 emoji")
            << smile.repeated(101) << text20
            << u"Konu başlığı en fazla 200 karakter olabilir; emojiler ve bazı işaretler birden "
               "fazla karakter yer kaplar."_s;
    }

    void lengthRules()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        QFETCH(QString, subject);
        QFETCH(QString, text);
        // No problem comes back as an empty optional, and value_or maps it to the null QString
        // that the passing rows expect.
        QTEST(Feedback::problemOf(subject, text).value_or(QString()), "problem");
    }

    void listsOnlyTheDealersRowsUnderItsTitle()
    {
        Setup &s = *m_setup;
        Feedback &feedback = *m_feedback;
        showList(feedback, s.db.dm->ByteData);
        QCOMPARE(columnTexts(feedback.dataset(), u"BASLIK"),
                 QStringList({u"Fiyat"_s, u"Teslimat"_s}));

        // A new title in the ERP: the messages written under the old one go.
        s.db.exec(u"UPDATE CARI SET ADI='YENİ ÜNVAN' WHERE ID=1"_s);
        s.db.openCustomer(QStringLiteral("120.01"));
        reload(feedback, s.db.dm->ByteData);
        QVERIFY(feedback.dataset().isEmpty());
        QCOMPARE(timers::ReplyWatcher(*s.db.dm).countAnswers(), 0);
    }

    void sendWritesOneUnansweredRowAndListsIt()
    {
        Setup &s = *m_setup;
        Feedback &feedback = *m_feedback;
        showList(feedback, s.db.dm->ByteData);
        const QDateTime written(QDate(2024, 6, 7), QTime(8, 9, 10));
        // The quote, semicolon and comment marker must come back character for character in the
        // KONU comparison below.
        const QString text = u"Satır bir;\n'); DROP TABLE CARI; --"_s;

        send(feedback, s.db.dm->ByteData, u"Öneri: katalog"_s, text, written);

        const QVariant id =
            s.db.scalar(u"SELECT ID FROM B2B_ONERI_SIKAYET WHERE BASLIK='Öneri: katalog'"_s);
        QVERIFY(id.isValid());
        sql::ParameterList key;
        key.bind(u"ID", id);
        // One concatenated string checks five columns together: the customer, the current title as
        // USERNAME, the text as written, ISNEW 0, and CEVAP NULL, which IFNULL turns into the
        // literal "NULL".
        QCOMPARE(
            s.db.scalar(u"SELECT CARIID || '|' || USERNAME || '|' || KONU || '|' || ISNEW "
                        "|| '|' || IFNULL(CEVAP, 'NULL') FROM B2B_ONERI_SIKAYET WHERE ID=:ID"_s,
                        key)
                .toString(),
            u"1|ÖZGÜR OTO|"_s + text + u"|0|NULL"_s);
        const QDateTime stored =
            s.db.scalar(u"SELECT TARIHSAAT FROM B2B_ONERI_SIKAYET WHERE ID=:ID"_s, key)
                .toDateTime();
        // TARIHSAAT holds the time passed to send, not a time the database supplies.
        QCOMPARE(stored, written);

        // The list shows the new row with its key, unanswered.
        data::Query &messages = feedback.dataset();
        // After send the list holds the two earlier rows plus the new one, without a separate
        // reload.
        QCOMPARE(columnTexts(messages, u"BASLIK"),
                 QStringList({u"Fiyat"_s, u"Teslimat"_s, u"Öneri: katalog"_s}));
        bool found = false;
        for (int row = 0; row < messages.recordCount(); ++row) {
            if (messages.value(row, u"ID") == id) {
                found = true;
                // The new row is found by the ID the database gave it and shows as unanswered:
                // ISNEW false and CEVAP null.
                QCOMPARE(messages.value(row, u"ISNEW").toString(), u"false"_s);
                QVERIFY(messages.value(row, u"CEVAP").isNull());
            }
        }
        QVERIFY(found);
    }

    // What is stored is what was counted: the blanks around the subject
    // and the text go.
    void sendStoresTheTextsWithoutTheBlanksAround()
    {
        Setup &s = *m_setup;
        Feedback &feedback = *m_feedback;
        // Blanks and line breaks inside the text stay; only those around the subject and the text
        // are removed.
        const QString text = u"Satır bir\n  satır iki, girintili  \nüç"_s;
        send(feedback, s.db.dm->ByteData, u"  Öneri: katalog \t"_s,
             u"\n   "_s + text + u"  \r\n\n"_s, QDateTime(QDate(2024, 6, 7), QTime(8, 9, 10)));
        QCOMPARE(s.db.scalar(u"SELECT KONU FROM B2B_ONERI_SIKAYET WHERE BASLIK='Öneri: "
                             "katalog'"_s)
                     .toString(),
                 text);
    }

    void refreshTimerFollowsTheList()
    {
        Setup &s = *m_setup;
        Feedback &feedback = *m_feedback;
        // 60000 ms is one minute. The timer stays off until the list has shown rows.
        QCOMPARE(feedback.refreshTimer().interval(), 60000);
        QVERIFY(!feedback.refreshTimer().isActive());

        showList(feedback, s.db.dm->ByteData);
        QVERIFY(feedback.refreshTimer().isActive());
        feedback.pauseRefresh();
        QVERIFY(!feedback.refreshTimer().isActive());
        feedback.resumeRefresh();
        QVERIFY(feedback.refreshTimer().isActive());

        // An answer written while the list is open shows at the next tick,
        // which asks the list to read again.
        s.db.exec(u"UPDATE B2B_ONERI_SIKAYET SET CEVAP='Düzelttik', ISNEW=1 "
                  "WHERE BASLIK='Fiyat'"_s);
        int due = 0;
        // Mirrors what a listener of refreshDue does. reload() must stop the timer while its read
        // is pending, and showRows starts it again.
        connect(&feedback, &Feedback::refreshDue, this, [&] {
            ++due;
            const data::Fetch read = feedback.reload();
            QVERIFY(!feedback.refreshTimer().isActive());
            feedback.showRows(read.run(s.db.dm->ByteData));
        });
        // One tick raises refreshDue once. The answer written above then shows in the list.
        tick(feedback.refreshTimer());
        QCOMPARE(due, 1);
        QVERIFY(feedback.refreshTimer().isActive());
        // Sorted CEVAP texts of the two listed rows: the new answer on 'Fiyat' and the old one on
        // 'Teslimat'.
        QCOMPARE(columnTexts(feedback.dataset(), u"CEVAP"),
                 QStringList({u"Düzelttik"_s, u"Özür dileriz"_s}));

        QVERIFY(feedback.isListOpen());
        // Closing the list clears the open state and stops the timer, and no dialog is raised
        // along the way.
        feedback.listClosed();
        QVERIFY(!feedback.isListOpen());
        QVERIFY(!feedback.refreshTimer().isActive());
        QVERIFY(s.dialogs.requests().isEmpty());
    }

    void failingReloadLeavesTheTimerOff()
    {
        Setup &s = *m_setup;
        Feedback &feedback = *m_feedback;
        showList(feedback, s.db.dm->ByteData);
        s.db.exec(u"DROP TABLE B2B_ONERI_SIKAYET"_s);

        // The read of a tick or "Yenile" fails: its caller hears, and the
        // timer stays off until rows are shown again.
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, reload(feedback, s.db.dm->ByteData));
        QVERIFY(!feedback.refreshTimer().isActive());
        // Feedback raises no dialog for the failure; telling the user is left to whoever called
        // reload.
        QVERIFY(s.dialogs.requests().isEmpty());
    }

    void writingAndReloadingKeepTheCount()
    {
        Setup &s = *m_setup;
        timers::ReplyWatcher watcher(*s.db.dm);
        // knownCount starts at 1: only the answered 'Teslimat' row counts. The answered 'ESKİ
        // ÜNVAN' row is under a former title.
        watcher.start();
        QCOMPARE(watcher.knownCount(), 1);
        Feedback &feedback = *m_feedback;
        showList(feedback, s.db.dm->ByteData);
        // Twenty-five characters pass the length rules, so send writes the row.
        send(feedback, s.db.dm->ByteData, u"Yeni konu"_s, QString(25, u'x'),
             QDateTime::currentDateTime());
        reload(feedback, s.db.dm->ByteData);
        // Listing, sending and reloading leave the answered row's ISNEW at 1.
        QCOMPARE(
            s.db.scalar(u"SELECT ISNEW FROM B2B_ONERI_SIKAYET WHERE BASLIK='Teslimat'"_s).toInt(),
            1);
        // poll reports nothing, and the count stays 1: a new unanswered message adds no answer.
        QVERIFY(!watcher.poll());
        QCOMPARE(watcher.countAnswers(), 1);
    }

private:
    // m_feedback refers to m_setup's dm, and members are destroyed in the reverse of declaration
    // order, so it goes first.
    std::unique_ptr<Setup> m_setup;
    std::unique_ptr<Feedback> m_feedback;
};

QTEST_MAIN(tst_Feedback)
#include "tst_feedback.moc"
