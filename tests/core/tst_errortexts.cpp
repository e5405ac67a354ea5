// The Turkish sentences for the system's and db-lib's errors, and the one
// line of a dealer's input or a program's text that a message quotes.
#include "core/dialogs/quotedline.h"
#include "core/locale/errortexts.h"

#include <QTest>
#include <cerrno>

using namespace Qt::StringLiterals;

using namespace b2b;
using locale::ErrorTexts;

// Table-driven tests for two helpers. ErrorTexts maps a system errno or a db-lib error number to a
// fixed Turkish sentence. dialogs::quotedLine cuts a quoted text to its first line and to a length
// limit.
class TestErrorTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fileWriteCause_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("full disk") << ENOSPC << u"Diskte yeterli yer yok."_s;
        QTest::newRow("quota") << EDQUOT << u"Diskte size ayrılan yer doldu."_s;
        // EACCES and EPERM expect the same sentence.
        QTest::newRow("no permission") << EACCES << u"Bu klasöre yazma izniniz yok."_s;
        QTest::newRow("not permitted") << EPERM << u"Bu klasöre yazma izniniz yok."_s;
        QTest::newRow("read-only disk") << EROFS << u"Bu disk salt okunur; üzerine yazılamaz."_s;
        QTest::newRow("file too large") << EFBIG << u"Dosya bu diskin alabileceğinden büyük."_s;
        QTest::newRow("missing folder") << ENOENT << u"Klasör bulunamadı."_s;
        QTest::newRow("folder of that name") << EISDIR << u"Bu adda bir klasör var."_s;
        // A cause without a sentence of its own is still named.
        QTest::newRow("unlisted") << EXDEV << qt_error_string(EXDEV) + u'.';
    }
    void fileWriteCause()
    {
        QFETCH(int, error);
        QFETCH(QString, sentence);
        // The errno overload is checked first. The QString overload must then reach the same
        // sentence from qt_error_string's text. EXDEV is left out of that second check because
        // unknown text comes back unchanged, without the period that the errno overload adds.
        QCOMPARE(ErrorTexts::fileWriteCause(error), sentence);
        // Qt's file classes give the cause only as the system's text.
        if (error != EXDEV)
            QCOMPARE(ErrorTexts::fileWriteCause(qt_error_string(error)), sentence);
    }

    // Text the mapping does not recognise is returned exactly as given.
    void unknownSystemTextStaysAsItIs()
    {
        QCOMPARE(ErrorTexts::fileWriteCause(u"Unknown error"_s), u"Unknown error"_s);
    }

    // In these rows a listed system errno picks the sentence, even over 20009's own one. An
    // unlisted errno such as EXDEV, or zero, leaves the choice to db-lib's number.
    void connectionCause_data()
    {
        QTest::addColumn<int>("libraryError");
        QTest::addColumn<int>("systemError");
        QTest::addColumn<QString>("sentence");
        // db-lib: SYBECONN 20009, SYBETIME 20003, SYBESEOF 20017, SYBEUHST
        // 20013, SYBECNOR 20026 (a column number out of range, not the connection).
        QTest::newRow("refused: the system's cause counts")
            << 20009 << ECONNREFUSED
            << u"Sunucu bağlantıyı kabul etmedi; sunucu çalışmıyor ya da adresi yanlış olabilir."_s;
        QTest::newRow("no route")
            << 20009 << EHOSTUNREACH
            << u"Sunucuya ulaşılamıyor; lütfen ağ bağlantınızı kontrol ediniz."_s;
        QTest::newRow("cannot connect, no system cause")
            << 20009 << 0
            << u"Sunucuya bağlanılamadı; sunucu çalışmıyor ya da adresi yanlış olabilir."_s;
        // EXDEV has no sentence here, so 20017's sentence is expected.
        QTest::newRow("unlisted system cause: db-lib's counts")
            << 20017 << EXDEV << u"Sunucu bağlantıyı beklenmedik biçimde kapattı."_s;
        QTest::newRow("time-out") << 20003 << 0 << u"Sunucu zamanında yanıt vermedi."_s;
        QTest::newRow("reset") << 20004 << ECONNRESET << u"Sunucu bağlantıyı kesti."_s;
        QTest::newRow("unknown host")
            << 20013 << 0 << u"Sunucunun adı bulunamadı; adresi yanlış olabilir."_s;
        // 20026 has no sentence, so the result is an empty QString rather than a generic text.
        QTest::newRow("no sentence") << 20026 << 0 << QString();
    }
    void connectionCause()
    {
        QFETCH(int, libraryError);
        QFETCH(int, systemError);
        QFETCH(QString, sentence);
        QCOMPARE(ErrorTexts::connectionCause(libraryError, systemError), sentence);
    }

    // withOriginal puts the untranslated text in parentheses after the sentence. The
    // 3000-character original must be cut so the whole stays under 180 characters, with the
    // ellipsis kept inside the closing parenthesis.
    void originalFollowsShortened()
    {
        QCOMPARE(
            ErrorTexts::withOriginal(u"Sunucu bağlantıyı kesti."_s,
                                     u"Read from the server failed (Connection reset by peer)"_s),
            u"Sunucu bağlantıyı kesti. (Read from the server failed (Connection reset by peer))"_s);
        // All 3000 characters are 'x', so the check on the ending also shows the cut falls inside
        // the original text.
        const QString shown = ErrorTexts::withOriginal(u"Cümle."_s, QString(3000, u'x'));
        QVERIFY2(shown.size() < 180, qPrintable(shown));
        QVERIFY(shown.endsWith(u"x…)"_s));
    }

    // quotedLine keeps the first line only, without its "\r". If that line is over the limit, it
    // keeps limit-1 characters and adds '…'. For example, 3000 nines with limit 60 give 59 nines
    // and '…', while exactly 60 nines stay whole.
    void quotedLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("short") << u"12,5"_s << 60 << u"12,5"_s;
        QTest::newRow("exactly the limit") << QString(60, u'9') << 60 << QString(60, u'9');
        QTest::newRow("3000 digits") << QString(3000, u'9') << 60 << QString(59, u'9') + u'…';
        // Text after the first line counts as cut and earns the ellipsis even though "12" is
        // short; a line end with nothing after it does not.
        QTest::newRow("second line") << u"12\n34"_s << 60 << u"12…"_s;
        QTest::newRow("carriage return") << u"12\r\n34"_s << 60 << u"12…"_s;
        QTest::newRow("trailing line end") << u"12\r\n"_s << 60 << u"12"_s;
        // Limit 20 leaves room for 19 characters plus '…'. In the next row the 19th unit is the
        // first half of a surrogate pair, so only 18 letters are expected and the result is 19
        // units long.
        QTest::newRow("long first line")
            << QString(100, u'a') + u"\nb"_s << 20 << QString(19, u'a') + u'…';
        // U+1F600 is two UTF-16 units; its first would be cut off alone.
        QTest::newRow("pair at the cut")
            << QString(18, u'a') + QString::fromUcs4(U"\U0001F600") + u"bbb"_s << 20
            << QString(18, u'a') + u'…';
    }
    void quotedLine()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, quoted);
        QCOMPARE(dialogs::quotedLine(text, limit), quoted);
    }
};

QTEST_GUILESS_MAIN(TestErrorTexts)
#include "tst_errortexts.moc"
