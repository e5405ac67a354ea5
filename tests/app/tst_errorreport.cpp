/*
 * Checks the application's top-level error handling and its translations. An exception thrown
 * while an object handles an event is turned into one "Hata" error dialog that carries the
 * exception's message, and the program goes on delivering events afterwards. FailingAction plays
 * the part of any action by throwing from its handler for a User event. A scripted dialog service
 * records each dialog request instead of showing it. main builds a B2BApplication before qExec
 * because both the error reporting and the Turkish strings of Qt's own dialogs depend on it.
 */
#include "app/shell/b2bapplication.h"
#include "core/dialogs/dialogservice.h"
#include "data/sql/databaseerror.h"

#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

using namespace b2b;

namespace {

// An object whose event handling fails the way an action can fail.
class FailingAction : public QObject {
public:
    // The function is moved in, so each data row's lambda is owned by the action made from it.
    explicit FailingAction(std::function<void()> fail)
        : m_fail(std::move(fail))
    {}

    bool event(QEvent *event) override
    {
        // Only User events run the failure; every other event takes the normal QObject path, so
        // the object still works as usual.
        if (event->type() != QEvent::User)
            return QObject::event(event);
        m_fail();
        // Returning true marks the event as handled, so the false from sendEvent in the test can
        // only come from the application after it caught the exception.
        return true;
    }

private:
    std::function<void()> m_fail;
};

} // namespace

// Registers the function type so that QTest data columns can carry it.
Q_DECLARE_METATYPE(std::function<void()>)

class TestErrorReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheErrorAndGoesOn_data()
    {
        QTest::addColumn<std::function<void()>>("fail");
        QTest::addColumn<QString>("text");
        QTest::newRow("database") << std::function<void()>([] {
            // Only the message is expected in the dialog; the number stays out of the text.
            throw sql::DatabaseError(QStringLiteral("Geçersiz nesne adı 'CARI'."), 208);
        }) << QStringLiteral("Geçersiz nesne adı 'CARI'.");
        QTest::newRow("standard library")
            << std::function<void()>([] { throw std::runtime_error("Dönüşüm hatası"); })
            << QStringLiteral("Dönüşüm hatası");
    }
    void showsTheErrorAndGoesOn()
    {
        QFETCH(std::function<void()>, fail);
        QFETCH(QString, text);
        // While `installed` lives, dialog requests go to `scripted` and can be read back from
        // requests().
        dialogs::ScriptedDialogService scripted;
        dialogs::ScopedDialogService installed(scripted);

        FailingAction action(fail);
        QEvent event(QEvent::User);
        // sendEvent returns false: the exception did not escape, and the event counts as
        // unhandled.
        QCOMPARE(QCoreApplication::sendEvent(&action, &event), false);

        QCOMPARE(scripted.requests().size(), 1);
        const auto request = scripted.requests().constFirst();
        // Both a database error and a standard library exception give the same title and Error
        // icon, with the exception's own message as the text.
        QCOMPARE(request.title, QStringLiteral("Hata"));
        QCOMPARE(request.text, text);
        QCOMPARE(request.icon, dialogs::MessageIcon::Error);

        // The program goes on: the next event is delivered as usual.
        FailingAction quiet([] {});
        QEvent next(QEvent::User);
        // A later event is delivered normally and raises no second dialog, so no error state
        // lingers after the report.
        QCOMPARE(QCoreApplication::sendEvent(&quiet, &next), true);
        QCOMPARE(scripted.requests().size(), 1);
    }

    // Qt's own dialogs (the file dialog, a message box's details button)
    // speak Turkish from the start.
    void qtSpeaksTurkish_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("turkish");
        QTest::newRow("details button")
            << u"QMessageBox"_s << u"Show Details..."_s << u"Ayrıntıları Göster..."_s;
        QTest::newRow("file dialog") << u"QFileDialog"_s << u"Look in:"_s << u"Arama konumu:"_s;
        QTest::newRow("new folder") << u"QFileDialog"_s << u"New Folder"_s << u"Yeni Klasör"_s;
    }
    void qtSpeaksTurkish()
    {
        QFETCH(QString, context);
        QFETCH(QString, english);
        QFETCH(QString, turkish);
        // translate takes char pointers; Latin-1 is enough because every context and English
        // source in the rows is plain ASCII.
        QCOMPARE(QCoreApplication::translate(context.toLatin1().constData(),
                                             english.toLatin1().constData()),
                 turkish);
    }
};

int main(int argc, char *argv[])
{
    // The application has to exist before qExec runs; a plain QTEST_MAIN would not create this
    // class.
    shell::B2BApplication app(argc, argv);
    TestErrorReport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorreport.moc"
