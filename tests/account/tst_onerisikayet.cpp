// The feedback list and the message dialog: the window, both dialog modes,
// writing a message, a refused message kept as typed, reading an answer
// (which changes nothing), an empty list, and the reply alert opening the
// list from the main window.

#include "account/accountfeature.h"
#include "account/onerisikayet.h"
#include "account/soyaz.h"
#include "app/shell/b2bmain.h"
#include "app/shell/feature.h"
#include "app/timers/mainwindowtimers.h"
#include "core/dialogs/dialogservice.h"
#include "platform/capslock.h"
#include "tests/app/erpfixture.h"
#include "tests/data/heldsession.h"
#include "tests/gateway/gatewayrow.h"
#include "widgets/busystate.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

using namespace b2b;
using account::TOneriSikayet;
using account::TSO_Yaz;

namespace {

// A CapsLock for the main window that reports the state as unknown and whose setOn reports false,
// so the test window never touches the real key.
class NoCapsLock final : public platform::CapsLock {
public:
    std::optional<bool> isOn() const override { return std::nullopt; }
    bool setOn(bool) override { return false; }
};

// Runs `step` once the next modal dialog is up, from inside its loop.
void whenModal(std::function<void(QWidget *)> step)
{
    // The zero-delay timer is queued now and fires inside the next modal dialog's exec loop. The
    // step therefore runs while the dialog is up. A failing QVERIFY here returns only from this
    // lambda.
    QTimer::singleShot(0, qApp, [step = std::move(step)] {
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        step(modal);
    });
}

} // namespace

class tst_OneriSikayet : public QObject {
    Q_OBJECT

    // The answers of the list's requests are in.
    void settle() { QVERIFY(test::waitForEarlierAnswers(m_db->dm->ByteData)); }

private Q_SLOTS:
    void initTestCase_data() { testing::addBackendRows(); }

    void init()
    {
        // No feedback rows are inserted, so each test starts with an empty list for customer
        // 120.01.
        m_db = std::make_unique<testing::ErpFixture>(testing::currentBackend());
        m_db->openCustomer(QStringLiteral("120.01"));
        m_dialogs = std::make_unique<dialogs::ScriptedDialogService>();
        m_scope = std::make_unique<dialogs::ScopedDialogService>(*m_dialogs);
        m_list = std::make_unique<TOneriSikayet>(*m_db->dm);
    }

    void cleanup()
    {
        // The list goes first because it was built over m_db's dm, and m_db is reset last.
        m_list.reset();
        m_scope.reset();
        m_dialogs.reset();
        m_db.reset();
    }

    void windowAndColumns()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        QCOMPARE(m_list->windowTitle(), u"Öneri ve Şikayet"_s);
        QCOMPARE(m_list->size(), QSize(944, 376));
        QCOMPARE(m_list->minimumSize(), m_list->maximumSize());
        QVERIFY(!(m_list->windowFlags() & Qt::WindowMinMaxButtonsHint));
        QStringList buttons;
        for (QPushButton *button :
             {m_list->newButton(), m_list->answerButton(), m_list->refreshButton()}) {
            // Each toolbar button is 29 pixels high, at least 110 wide, and has an icon.
            QCOMPARE(button->height(), 29);
            QVERIFY(button->width() >= 110);
            QVERIFY(!button->icon().isNull());
            // The caption is read whole, not cut by its picture.
            QVERIFY2(button->sizeHint().width() <= button->width(), qPrintable(button->text()));
            buttons.append(button->text());
        }
        QCOMPARE(buttons, QStringList({u"Yeni İleti"_s, u"Cevap Görüntüle"_s, u"Yenile"_s}));

        const widgets::DataGrid *grid = m_list->grid();
        QStringList shown;
        for (int column = 0; column < grid->columnCount(); ++column)
            shown.append(
                u"%1 %2"_s.arg(grid->columnTitle(column)).arg(grid->columns()[column].width));
        QCOMPARE(shown, QStringList({u"Tarih 0"_s, u"Konu Başlığı 250"_s, u"Konu İçeriği 250"_s,
                                     u"Yetkilinin Cevabı 250"_s, u"Durum 52"_s}));
        QVERIFY(grid->isFooterVisible());
    }

    void dialogModes()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        // The list keeps one message dialog, prepared for either reading or writing before it is
        // shown.
        TSO_Yaz *dialog = m_list->messageDialog();
        QCOMPARE(dialog->windowTitle(), u"Şikayet - Öneri"_s);
        QVERIFY(
            !(dialog->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        QCOMPARE(dialog->messageGroup()->title(), u"İletiniz"_s);
        QCOMPARE(dialog->answerGroup()->title(), u"Yetkilinin Cevabı"_s);
        QCOMPARE(dialog->confirmButton()->text(), u"Onayla"_s);
        QCOMPARE(dialog->cancelButton()->text(), u"Vazgeç"_s);

        // Read mode is 830 wide, with the subject disabled and both the text and the answer
        // read-only.
        dialog->prepareRead(u"Başlık"_s, u"İleti"_s, u"Cevap"_s);
        QCOMPARE(dialog->size(), QSize(830, 373));
        QVERIFY(!dialog->subjectBox()->isEnabled());
        QVERIFY(dialog->textBox()->isReadOnly());
        QVERIFY(dialog->answerBox()->isReadOnly());
        QCOMPARE(dialog->answerBox()->toPlainText(), u"Cevap"_s);

        // Write mode narrows the dialog to 410 and clears the subject and text for editing. The
        // answer box keeps its old text.
        dialog->prepareWrite();
        QCOMPARE(dialog->size(), QSize(410, 373));
        QVERIFY(dialog->subjectBox()->isEnabled());
        QVERIFY(!dialog->textBox()->isReadOnly());
        QVERIFY(dialog->subject().isEmpty());
        QVERIFY(dialog->text().isEmpty());
        // Kept, out of sight.
        QCOMPARE(dialog->answerBox()->toPlainText(), u"Cevap"_s);
        // The answer group starts at or past the dialog's right edge, so at 410 wide it lies
        // outside the visible area.
        QVERIFY(dialog->answerGroup()->geometry().left() >= dialog->width());
    }

    void writingAMessage()
    {
        m_list->show();
        settle();
        QCOMPARE(m_list->grid()->rowCount(), 0);
        QVERIFY(m_list->feedback().refreshTimer().isActive());

        bool timerStoppedWhileOpen = false;
        // First attempt: the four-character subject "Kısa" is refused, and the dialog stays open
        // with what was typed. The second attempt passes, since "Eksik ürün" is ten characters and
        // the text has twenty-two.
        whenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TSO_Yaz *>(modal);
            QVERIFY(dialog);
            // Read inside the dialog's loop: the refresh timer must be stopped while the message
            // is being written.
            timerStoppedWhileOpen = !m_list->feedback().refreshTimer().isActive();
            dialog->subjectBox()->setText(u"Kısa"_s);
            dialog->textBox()->setPlainText(u"Siparişim eksik geldi."_s);
            dialog->confirmButton()->click();
            // Refused: still open with the texts as typed.
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->subject(), u"Kısa"_s);
            dialog->subjectBox()->setText(u"Eksik ürün"_s);
            dialog->confirmButton()->click();
        });
        // The click blocks in the dialog's loop until the queued step confirms it.
        m_list->newButton()->click();
        settle();

        QVERIFY(timerStoppedWhileOpen);
        // Only the refusal went through the scripted dialogs; the accepted message raised nothing.
        QCOMPARE(m_dialogs->messages(), QStringList{u"Lütfen konu başlığı belirleyiniz."_s});
        // The new message is both listed and stored, unanswered, for customer 1. The timer runs
        // again once the dialog is gone.
        QCOMPARE(m_list->grid()->rowCount(), 1);
        QCOMPARE(m_list->grid()->value(0, u"BASLIK").toString(), u"Eksik ürün"_s);
        QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM B2B_ONERI_SIKAYET WHERE CARIID=1 AND "
                              "KONU='Siparişim eksik geldi.' AND ISNEW=0"_s)
                     .toInt(),
                 1);
        QVERIFY(m_list->feedback().refreshTimer().isActive());
    }

    void cancelledMessageWritesNothing()
    {
        m_list->show();
        settle();
        // Both texts would pass the length rules, so nothing is written only because the dialog
        // was cancelled.
        whenModal([](QWidget *modal) {
            auto *dialog = qobject_cast<TSO_Yaz *>(modal);
            dialog->subjectBox()->setText(u"Eksik ürün"_s);
            dialog->textBox()->setPlainText(QString(30, u'x'));
            dialog->cancelButton()->click();
        });
        m_list->newButton()->click();
        settle();
        QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM B2B_ONERI_SIKAYET"_s).toInt(), 0);
        QVERIFY(m_list->feedback().refreshTimer().isActive());
    }

    void readingAnUnansweredMessage()
    {
        m_db->exec(u"INSERT INTO B2B_ONERI_SIKAYET (CARIID, USERNAME, TARIHSAAT, BASLIK, KONU, "
                   "CEVAP, ISNEW) VALUES (1, 'ÖZGÜR OTO', '2024-05-03 11:00:00', 'Fiyat', "
                   "'Pahalı', NULL, 0)"_s);
        m_list->show();
        settle();
        // The single row is unanswered, so its ISNEW reads as false.
        QCOMPARE(m_list->grid()->value(0, u"ISNEW").toString(), u"false"_s);

        // Stale text is left in the shared dialog's answer box before it is opened for this row.
        m_list->messageDialog()->answerBox()->setPlainText(u"önceki cevap"_s);
        QString answer = u"not read"_s;
        whenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TSO_Yaz *>(modal);
            // The dialog is in read mode, 830 wide, filled from the selected row.
            QCOMPARE(dialog->width(), 830);
            QCOMPARE(dialog->subject(), u"Fiyat"_s);
            QCOMPARE(dialog->text(), u"Pahalı"_s);
            answer = dialog->answerBox()->toPlainText();
            dialog->confirmButton()->click();
        });
        m_list->answerButton()->click();
        // The stale text was replaced, not kept: a NULL answer shows as empty.
        QCOMPARE(answer, QString());
        // Even after its confirm button, the dialog in read mode ends with a Rejected result.
        QCOMPARE(m_list->messageDialog()->result(), int(QDialog::Rejected));
        QVERIFY(m_dialogs->requests().isEmpty());
    }

    void readingAnAnswerChangesNothing()
    {
        m_db->exec(u"INSERT INTO B2B_ONERI_SIKAYET (CARIID, USERNAME, TARIHSAAT, BASLIK, KONU, "
                   "CEVAP, ISNEW) VALUES (1, 'ÖZGÜR OTO', '2024-05-02 10:00:00', 'Teslimat', "
                   "'Geç geldi', 'Özür dileriz', 1)"_s);
        m_list->show();
        settle();
        QString answer;
        whenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TSO_Yaz *>(modal);
            answer = dialog->answerBox()->toPlainText();
            dialog->cancelButton()->click();
        });
        m_list->answerButton()->click();
        QCOMPARE(answer, u"Özür dileriz"_s);
        // Opening the answer leaves ISNEW at 1; reading marks nothing.
        QCOMPARE(m_db->scalar(u"SELECT ISNEW FROM B2B_ONERI_SIKAYET"_s).toInt(), 1);
    }

    void answerOnAnEmptyListDoesNothing()
    {
        m_list->show();
        settle();
        bool opened = false;
        // If the answer button opened a message dialog, its loop would run this timer, which
        // records the fact and closes the dialog. Otherwise qWait lets the timer fire against no
        // modal widget.
        QTimer::singleShot(0, qApp, [&] {
            if (QWidget *modal = QApplication::activeModalWidget();
                qobject_cast<TSO_Yaz *>(modal)) {
                opened = true;
                modal->close();
            }
        });
        m_list->answerButton()->click();
        QTest::qWait(10);
        QVERIFY(!opened);
    }

    // The list reads with the screen live and busy, and rows that come
    // after the list was closed are not shown.
    void theListReadsWithTheScreenLive()
    {
        // The same unanswered row is inserted twice: once before the list opens, and again after
        // it has been closed.
        const QString insert =
            u"INSERT INTO B2B_ONERI_SIKAYET (CARIID, USERNAME, TARIHSAAT, BASLIK, KONU, "
            "CEVAP, ISNEW) VALUES (1, 'ÖZGÜR OTO', '2024-05-03 11:00:00', 'Fiyat', "
            "'Pahalı', NULL, 0)"_s;
        m_db->exec(insert);
        {
            // While held lives, the list's read on ByteData cannot finish. isHolding is awaited so
            // the hold is in place before show.
            test::HeldSession held(m_db->dm->ByteData);
            QTRY_VERIFY(held.isHolding());
            m_list->show();
            widgets::BusyState &busy = m_list->busyState();
            QVERIFY(busy.isBusy());
            // Every toolbar button stays disabled for as long as the read runs.
            for (QPushButton *button :
                 {m_list->newButton(), m_list->answerButton(), m_list->refreshButton()})
                QVERIFY2(!button->isEnabled(), qPrintable(button->text()));
            QTRY_VERIFY(busy.statusLine()->isVisible());
            QCOMPARE(busy.statusLabel()->text(), u"Sorgulanıyor…"_s);
            QCOMPARE(m_list->cursor().shape(), Qt::WaitCursor);
            QCOMPARE(m_list->grid()->rowCount(), 0);
        }
        // With the hold released, the read completes: one row, buttons enabled, and the timer on.
        settle();
        QVERIFY(!m_list->busyState().isBusy());
        QCOMPARE(m_list->grid()->rowCount(), 1);
        QVERIFY(m_list->refreshButton()->isEnabled());
        QVERIFY(m_list->feedback().refreshTimer().isActive());

        {
            test::HeldSession held(m_db->dm->ByteData);
            QTRY_VERIFY(held.isHolding());
            // The refresh read is started and the list closed before that read can finish. A
            // second row is then inserted.
            m_list->refreshButton()->click();
            m_list->reject();
            m_db->exec(insert);
        }
        settle();
        // The answer that arrived after close is not shown: the grid keeps its one row, and the
        // timer stays off as close left it.
        QCOMPARE(m_list->grid()->rowCount(), 1);
        QVERIFY(!m_list->feedback().refreshTimer().isActive());
        QVERIFY(m_dialogs->requests().isEmpty());
    }

    void closingTheListStopsTheTimer()
    {
        m_list->show();
        settle();
        QVERIFY(m_list->feedback().refreshTimer().isActive());
        m_list->reject();
        QVERIFY(!m_list->feedback().refreshTimer().isActive());
    }

    // A refresh tick that fails is told on the screen as the general error.
    void failingRefreshTickIsShownAsAnError()
    {
        m_list->show();
        settle();
        m_db->exec(u"DROP TABLE B2B_ONERI_SIKAYET"_s);
        // The refresh timer's timeout is emitted directly, after the table was dropped, so the
        // tick's read fails.
        QMetaObject::invokeMethod(const_cast<QTimer *>(&m_list->feedback().refreshTimer()),
                                  "timeout", Qt::DirectConnection);
        settle();
        // That failure reaches the screen as exactly one "Hata" dialog, and the timer stays off.
        QCOMPARE(m_dialogs->requests().size(), 1);
        QCOMPARE(m_dialogs->requests().constFirst().title, u"Hata"_s);
        QVERIFY(!m_list->feedback().refreshTimer().isActive());
    }

    void replyAlertOpensTheList()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        // The program folders live in a temporary directory, with the user folder under it.
        QTemporaryDir dir;
        NoCapsLock caps;
        shell::TB2BMain window(settings::ProgramFolders(dir.path(), dir.filePath(u"user"_s)), caps);
        timers::MainWindowTimers timers(*m_db->dm, window);
        // Designated initializers fill the registration. The user slot, backend factory and
        // stored-password entries are left empty.
        account::registerAccount({.mainWindow = window,
                                  .dm = *m_db->dm,
                                  .timers = timers,
                                  .userSlot = {},
                                  .backendFactory = {},
                                  .passwordStored = {}});

        QString opened;
        whenModal([&](QWidget *modal) {
            opened = modal->windowTitle();
            // A second click while the list is open brings it forward only.
            Q_EMIT timers.replyAlertClicked();
            static_cast<QDialog *>(modal)->reject();
        });
        // The emit blocks in the list's dialog loop until the queued step rejects it. opened then
        // holds the dialog's window title.
        Q_EMIT timers.replyAlertClicked();
        QCOMPARE(opened, u"Öneri ve Şikayet"_s);
    }

private:
    // Destroyed in the reverse of this order, which is the same order cleanup uses.
    std::unique_ptr<testing::ErpFixture> m_db;
    std::unique_ptr<dialogs::ScriptedDialogService> m_dialogs;
    std::unique_ptr<dialogs::ScopedDialogService> m_scope;
    std::unique_ptr<TOneriSikayet> m_list;
};

QTEST_MAIN(tst_OneriSikayet)
#include "tst_onerisikayet.moc"
