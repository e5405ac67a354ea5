// Message boxes with texts of any length: a server's error of thousands of
// characters or a pasted number of thousands of digits still gives a box
// that fits on the screen, with the whole text behind its details button.

#include "widgets/messageboxtext.h"
#include "widgets/widgetdialogservice.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;

using namespace b2b;
using widgets::MessageBoxText;

namespace {

// A server's error of `size` characters, in words.
QString longServerError(qsizetype size)
{
    QString text = u"Msg 50000, Level 16: "_s;
    while (text.size() < size)
        text += u"stok kartı kilitli "_s;
    return text.first(size);
}

const QChar kWrapHere(0x200B);

QString lines(int count)
{
    QStringList lines;
    for (int line = 1; line <= count; ++line)
        lines.append(u"Satır %1"_s.arg(line));
    return lines.join(u'\n');
}

// Runs `inspect` on the message box the next call opens, then closes it
// with `button` (its caption).
void whenTheBoxOpens(const std::function<void(QMessageBox &)> &inspect, const QString &button)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, inspect, button] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->deleteLater();
        poll->stop();
        inspect(*box);
        for (QAbstractButton *candidate : box->buttons()) {
            if (candidate->text() == button)
                candidate->click();
        }
    });
    poll->start(10);
}

// The button the box adds for its details, beside the ones the service adds.
QPushButton *detailsButton(QMessageBox &box)
{
    const QStringList own{u"Tamam"_s, u"Evet"_s, u"Hayır"_s};
    for (QPushButton *button : box.findChildren<QPushButton *>()) {
        if (!own.contains(button->text()))
            return button;
    }
    return nullptr;
}

// Fails the running test when the box reaches past the screen's free area.
bool fitsOnScreen(const QMessageBox &box)
{
    const QRect available = box.screen()->availableGeometry();
    const bool fits = available.contains(box.frameGeometry());
    if (!fits)
        qWarning() << "box" << box.frameGeometry() << "screen" << available;
    return fits;
}

} // namespace

class tst_MessageBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shownPart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("shownStart");
        QTest::newRow("short") << u"Sipariş gönderildi."_s << true << u"Sipariş gönderildi."_s;
        QTest::newRow("twelve lines") << lines(12) << true << lines(12);
        QTest::newRow("thirteen lines") << lines(13) << false << lines(12);
        QTest::newRow("3000-character server error")
            << longServerError(3000) << false << u"Msg 50000, Level 16: stok kartı"_s;
        QTest::newRow("3000 digits") << QString(3000, u'9') << false << QString(100, u'9');
        QTest::newRow("long path, fits")
            << u"/home/bayi/"_s + QString(200, u'a') << true << QString();
    }
    void shownPart()
    {
        QFETCH(QString, text);
        QFETCH(bool, whole);
        QFETCH(QString, shownStart);
        const MessageBoxText fitted = MessageBoxText::of(text);
        // The places to wrap at are zero-width spaces, which show nothing.
        QString visible = fitted.shown;
        visible.remove(kWrapHere);
        if (whole) {
            QCOMPARE(visible, text);
            QVERIFY(fitted.details.isEmpty());
        } else {
            QCOMPARE(fitted.details, text);
            QVERIFY2(visible.startsWith(shownStart), qPrintable(visible));
            QVERIFY(visible.endsWith(u'…'));
            QVERIFY2(visible.size() <= 12 * 70 + 12, qPrintable(visible));
            // Cut at a line end or between words where there are any.
            QVERIFY2(text.startsWith(visible.chopped(1) + u'\n')
                         || text.startsWith(visible.chopped(1) + u' ') || !text.contains(u' '),
                     qPrintable(visible));
        }
        for (const QString &run : fitted.shown.split(QRegularExpression(u"[\\s\\x{200B}]"_s)))
            QVERIFY2(run.size() <= 40, qPrintable(run));
    }

    void boxStaysOnScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("question");
        QTest::newRow("3000-character server error") << longServerError(3000) << false;
        QTest::newRow("3000 digits") << QString(3000, u'9') << false;
        QTest::newRow("300 lines") << lines(300) << false;
        QTest::newRow("question of 3000 characters") << longServerError(3000) << true;
    }
    void boxStaysOnScreen()
    {
        QFETCH(QString, text);
        QFETCH(bool, question);
        widgets::WidgetDialogService dialogs;
        bool inspected = false;
        whenTheBoxOpens(
            [&](QMessageBox &box) {
                inspected = true;
                QVERIFY(fitsOnScreen(box));
                // The whole text is behind the details button, and the box
                // still fits with the details open.
                QPushButton *details = detailsButton(box);
                QVERIFY(details);
                details->click();
                QApplication::processEvents();
                QTextEdit *detailText = box.findChild<QTextEdit *>();
                QVERIFY(detailText && detailText->isVisible());
                QCOMPARE(detailText->toPlainText(), text);
                QVERIFY(fitsOnScreen(box));
            },
            question ? u"Hayır"_s : u"Tamam"_s);
        if (question)
            QCOMPARE(dialogs.ask(u"Soru"_s, text, dialogs::MessageIcon::Question), false);
        else
            dialogs.message(u"Hata"_s, text, dialogs::MessageIcon::Error);
        QVERIFY(inspected);
    }

    // A short text is shown whole, with no details button.
    void shortTextHasNoDetails()
    {
        widgets::WidgetDialogService dialogs;
        bool inspected = false;
        whenTheBoxOpens(
            [&](QMessageBox &box) {
                inspected = true;
                QCOMPARE(box.text(), u"Sipariş <b>gönderildi</b>."_s);
                QCOMPARE(box.textFormat(), Qt::PlainText);
                QVERIFY(!detailsButton(box));
            },
            u"Tamam"_s);
        dialogs.message(u"Bilgi"_s, u"Sipariş <b>gönderildi</b>."_s,
                        dialogs::MessageIcon::Information);
        QVERIFY(inspected);
    }
};

QTEST_MAIN(tst_MessageBox)
#include "tst_messagebox.moc"
