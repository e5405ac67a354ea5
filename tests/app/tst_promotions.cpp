// The promotions: the ads column's scroll chain, the ads with their picture
// cache on both backends, the column's panels and clicks, the banner's size
// rule and window, and the ticker's text that fetches nothing.

#include "app/promotions/adchain.h"
#include "app/promotions/adscolumn.h"
#include "app/promotions/adsource.h"
#include "app/promotions/banner.h"
#include "app/promotions/fbanner.h"
#include "app/shell/tickerpanel.h"
#include "core/dialogs/dialogservice.h"
#include "tests/app/handclock.h"
#include "tests/app/paintrecorder.h"
#include "tests/catalogue/cataloguefixture.h"

#include <QBuffer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using promotions::AdChain;

namespace {

QByteArray pictureBytes(const QColor &colour, QSize size = {40, 30})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class tst_Promotions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { testing::addBackendRows(); }

    void init()
    {
        m_db = std::make_unique<testing::CatalogueFixture>(testing::currentBackend());
        m_db->openCustomer(QStringLiteral("120.01"));
        m_cache = std::make_unique<QTemporaryDir>();
        m_dialogs = std::make_unique<dialogs::ScriptedDialogService>();
        m_scope = std::make_unique<dialogs::ScopedDialogService>(*m_dialogs);
    }

    void cleanup()
    {
        m_scope.reset();
        m_dialogs.reset();
        m_cache.reset();
        m_db.reset();
    }

    // The chain laid out for `count` ads at the top of a column of height 0
    // (tops 270, 540, ...), then `ticks` ticks.
    void chainStep_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QList<int>>("tops");
        QTest::newRow("one pixel up") << 2 << 1 << QList<int>{269, 539};
        // 270 - 418 = -148: 270 lower.
        QTest::newRow("single ad at -148 goes to 122") << 1 << 418 << QList<int>{122};
        // The first panel goes under the last one, which has not moved yet
        // (393 + 270).
        QTest::newRow("first under the unmoved last") << 3 << 418 << QList<int>{663, 122, 392};
        // A later panel goes under its predecessor, which has already moved
        // in this tick (393 + 270).
        QTest::newRow("later under the moved predecessor")
            << 3 << 418 + 270 << QList<int>{393, 663, 122};
        QTest::newRow("no ads") << 0 << 5 << QList<int>{};
    }

    void chainStep()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        QFETCH(int, count);
        QFETCH(int, ticks);
        AdChain chain;
        chain.reset(count, 0);
        for (int tick = 0; tick < ticks; ++tick)
            chain.step();
        QTEST(chain.tops(), "tops");
    }

    void chainStartsBelowTheColumn()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        AdChain chain;
        chain.reset(3, 500);
        QCOMPARE(chain.tops(), QList<int>({770, 1040, 1310}));
        // The first panel reaches the column's bottom edge after 270 ticks.
        for (int tick = 0; tick < 270; ++tick)
            chain.step();
        QCOMPARE(chain.tops().first(), 500);
    }

    void bannerSizeRule_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("window");
        QTest::newRow("larger than the screen")
            << QSize(3000, 2000) << QSize(1920, 1080) << QSize(1920, 480);
        QTest::newRow("fits: own size") << QSize(800, 600) << QSize(1920, 1080) << QSize(800, 600);
        QTest::newRow("half rounds down to even")
            << QSize(15, 60) << QSize(15, 100) << QSize(2, 60);
        QTest::newRow("half rounds up to even") << QSize(21, 84) << QSize(21, 100) << QSize(4, 84);
    }

    void bannerSizeRule()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        QFETCH(QSize, picture);
        QFETCH(QSize, screen);
        QTEST(promotions::bannerSize(picture, screen), "window");
    }

    void adsAreCachedOncePerProduct()
    {
        addAd(10, pictureBytes(Qt::red), u"Fren balatasında %20 indirim"_s);
        addAd(10, pictureBytes(Qt::blue), u"Aynı ürün, ikinci reklam"_s);
        promotions::AdSource source(*m_db->dm, m_cache->path());

        const promotions::AdSet set = source.read();

        QVERIFY(!set.failure);
        QCOMPARE(set.ads.size(), 2);
        QCOMPARE(QDir(m_cache->path()).entryList(QDir::Files), QStringList{u"10.jpg"_s});
        // Both show the picture written first; the second never replaced it.
        for (const promotions::Ad &ad : set.ads)
            QCOMPARE(ad.picture.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(set.ads[1].detail, u"Aynı ürün, ikinci reklam"_s);

        // A changed picture in the database does not reach a cached file.
        m_db->exec(u"DELETE FROM AKS_PARAMETRE"_s);
        addAd(10, pictureBytes(Qt::green), u"Yeni resim"_s);
        QCOMPARE(source.read().ads.first().picture.pixelColor(0, 0), QColor(Qt::red));
    }

    void onlyAdsWithoutStartAndFinish()
    {
        addAd(10, pictureBytes(Qt::red), u"Süresiz"_s);
        m_db->exec(u"INSERT INTO AKS_PARAMETRE (STOKID, DETAIL, START, PIC) "
                   "VALUES (11, 'Süreli', '2024-01-01 00:00:00', NULL)"_s);
        promotions::AdSource source(*m_db->dm, m_cache->path());
        const promotions::AdSet set = source.read();
        QCOMPARE(set.ads.size(), 1);
        QCOMPARE(set.ads.first().detail, u"Süresiz"_s);
    }

    void unloadablePictureStopsTheRebuildThere()
    {
        addAd(10, pictureBytes(Qt::red), u"Bir"_s);
        addAd(11, QByteArray("resim değil"), u"İki"_s);
        addAd(12, pictureBytes(Qt::blue), u"Üç"_s);
        QWidget *host = newColumn();
        testing::HandClock hand(*host);
        promotions::AdsColumn column(host, {*m_db->dm, m_cache->path()}, hand.clock(), [] {});

        column.rebuild();

        QCOMPARE(column.panels().size(), 1);
        QVERIFY(!column.isScrolling());
        QCOMPARE(m_dialogs->requests().size(), 1);
        QCOMPARE(m_dialogs->requests().first().title, u"Hata"_s);
        QVERIFY(m_dialogs->requests().first().text.contains(u"11.jpg"_s));
    }

    void rebuildsLeaveOneSetOfPanels()
    {
        addAd(10, pictureBytes(Qt::red), u"Fren balatasında indirim"_s);
        addAd(11, pictureBytes(Qt::blue), u"Yağ filtresi"_s);
        QWidget *host = newColumn();
        testing::HandClock hand(*host);
        promotions::AdsColumn column(host, {*m_db->dm, m_cache->path()}, hand.clock(), [] {});

        for (int rebuild = 0; rebuild < 3; ++rebuild)
            column.rebuild();

        QCOMPARE(host->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
        QVERIFY(column.isScrolling());
        const QList<QFrame *> panels = column.panels();
        QCOMPARE(panels.first()->geometry(), QRect(24, host->height() + 270, 150, 270));
        QVERIFY(host->findChild<QLabel *>(u"stok10"_s));
        QVERIFY(host->findChild<QLabel *>(u"stok11"_s));
        QCOMPARE(host->findChild<QLabel *>(u"label2"_s)->text(), u"Yağ filtresi"_s);
        QVERIFY(host->findChild<QLabel *>(u"label2"_s)->wordWrap());
        QCOMPARE(host->findChild<QLabel *>(u"label1"_s)->font().pointSize(), 7);
    }

    // One pixel per 20 ms of the clock's time, 50 pixels a second as
    // always; covered by a screen, the chain goes on and the panels stay;
    // with the window hidden nothing moves at all.
    void panelsMoveOnlyWhileSeen()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        addAd(10, pictureBytes(Qt::red), u"Bir"_s);
        QWidget window;
        window.resize(185, 400);
        auto *host = new QWidget(&window);
        host->setGeometry(0, 0, 185, 400);
        testing::HandClock hand(window);
        promotions::AdsColumn column(host, {*m_db->dm, m_cache->path()}, hand.clock(), [] {});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        column.rebuild();
        QTRY_VERIFY(hand.clock().isRunning());
        const int start = column.panels().first()->y();

        for (int frame = 0; frame < 25; ++frame)
            hand.frameAfter(40);
        QCOMPARE(column.panels().first()->y(), start - 50);

        // A screen over the whole column: the chain goes on, the panel stays.
        auto *screen = new QWidget(&window);
        screen->setAutoFillBackground(true);
        screen->setGeometry(window.rect());
        screen->show();
        screen->raise();
        hand.frameAfter(40);
        QCOMPARE(column.chain().tops().first(), start - 52);
        QCOMPARE(column.panels().first()->y(), start - 50);

        // Back in sight, it is where the chain has got to.
        screen->hide();
        hand.frameAfter(40);
        QCOMPARE(column.panels().first()->y(), start - 54);

        // Hidden, nothing moves; shown again, it goes on from there.
        window.hide();
        QTRY_VERIFY(!hand.clock().isRunning());
        hand.frameAfter(400);
        QCOMPARE(column.chain().tops().first(), start - 54);
        window.show();
        QTRY_VERIFY(hand.clock().isRunning());
        hand.frameAfter(40);
        QCOMPARE(column.panels().first()->y(), start - 56);
    }

    // A frame in sight shifts the pixels shown and paints only the lines it
    // uncovers at the bottom, not the whole column with its panels.
    void aFramePaintsOnlyTheUncoveredLines()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        addAd(10, pictureBytes(Qt::red), u"Fren balatasında indirim"_s);
        QWidget window;
        window.resize(185, 400);
        auto *host = new QWidget(&window);
        host->setGeometry(0, 0, 185, 400);
        testing::HandClock hand(window);
        promotions::AdsColumn column(host, {*m_db->dm, m_cache->path()}, hand.clock(), [] {});
        showWithFirstPanelUp(window, column, hand);
        if (QTest::currentTestFailed())
            return;

        testing::PaintRecorder paints(host);
        hand.frameAfter(40);
        QTRY_VERIFY(!paints.painted().isEmpty());
        QTest::qWait(20);
        QCOMPARE(paints.painted().boundingRect(), QRect(0, host->height() - 2, host->width(), 2));
        QCOMPARE(column.panels().first()->y(), host->height() + 270 - 302);
    }

    // The ticker and the ads column move on the same frames: the window is
    // painted and sent to the display once per frame for both.
    void tickerAndAdsShareOneRepaintPerFrame()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        addAd(10, pictureBytes(Qt::red), u"Fren balatasında indirim"_s);
        QWidget window;
        window.resize(585, 452);
        testing::HandClock hand(window);
        auto *ticker = new shell::TickerPanel(hand.clock(), &window);
        ticker->setGeometry(0, 0, 585, 52);
        ticker->setHtml(u"<b>Kampanya</b> başladı"_s);
        ticker->start();
        auto *host = new QWidget(&window);
        host->setGeometry(400, 52, 185, 400);
        promotions::AdsColumn column(host, {*m_db->dm, m_cache->path()}, hand.clock(), [] {});
        showWithFirstPanelUp(window, column, hand);
        if (QTest::currentTestFailed())
            return;

        testing::PaintRecorder tickerPaints(ticker);
        testing::PaintRecorder columnPaints(host);
        testing::RepaintCounter repaints(window);
        for (int frame = 0; frame < 5; ++frame) {
            hand.frameAfter(40);
            QCoreApplication::sendPostedEvents();
        }
        QCOMPARE(repaints.count(), 5);
        QVERIFY(!tickerPaints.painted().isEmpty());
        QVERIFY(!columnPaints.painted().isEmpty());
    }

    // The ad text draws itself once and then shows that picture: it must
    // look exactly like a word-wrapped label with the same text.
    void adTextLooksLikeALabel()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        addAd(10, pictureBytes(Qt::red),
              u"Kış bakım kampanyası: filtre ürünlerinde %10 ek indirim, stoklarla sınırlı"_s);
        QWidget *host = newColumn();
        testing::HandClock hand(*host);
        promotions::AdsColumn column(host, {*m_db->dm, m_cache->path()}, hand.clock(), [] {});
        column.rebuild();
        auto *text = host->findChild<QLabel *>(u"label1"_s);
        QVERIFY(text);

        QLabel label(text->text(), text->parentWidget());
        label.setWordWrap(true);
        label.setAlignment(Qt::AlignTop | Qt::AlignLeft);
        label.setFont(text->font());
        label.setGeometry(text->geometry());

        QCOMPARE(text->grab().toImage(), label.grab().toImage());
        // Drawn anew for another font.
        QFont larger = text->font();
        larger.setPointSize(9);
        text->setFont(larger);
        label.setFont(larger);
        QCOMPARE(text->grab().toImage(), label.grab().toImage());
    }

    void adClickOpensTheProduct_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("opened");
        QTest::newRow("catalogue product") << 10 << 1;
        QTest::newRow("product the catalogue does not return") << 999 << 0;
    }

    void adClickOpensTheProduct()
    {
        QFETCH(int, product);
        addAd(product, pictureBytes(Qt::red), u"Reklam"_s);
        QWidget *host = newColumn();
        testing::HandClock hand(*host);
        int opened = 0;
        promotions::AdsColumn column(host, {*m_db->dm, m_cache->path()}, hand.clock(),
                                     [&opened] { ++opened; });
        column.rebuild();
        host->show();

        QLabel *picture = host->findChild<QLabel *>(u"stok"_s + QString::number(product));
        QVERIFY(picture);
        QTest::mouseClick(picture, Qt::LeftButton);
        QTEST(opened, "opened");
        if (opened)
            QCOMPARE(m_db->dm->reklamurun.fieldByName(u"ID").toInt(), product);
        QCOMPARE(m_dialogs->messages(), QStringList());
    }

    void bannerWindow()
    {
        // Smaller than any screen the tests run on: it keeps its own size.
        m_db->exec(u"INSERT INTO IHC_BANNER (BANNER) VALUES (:B)"_s,
                   bytesParam(pictureBytes(Qt::darkCyan, {400, 300})));
        promotions::TFBanner banner(m_db->dm->ByteData);
        QVERIFY(banner.windowFlags() & Qt::FramelessWindowHint);
        banner.showBanner();
        QVERIFY(banner.isVisible());
        QCOMPARE(banner.size(), QSize(400, 300));
        QCOMPARE(banner.picture()->geometry(), banner.rect());
        QCOMPARE(banner.closeButton()->size(), QSize(75, 57));
        QCOMPARE(banner.closeButton()->geometry().topRight(), banner.rect().topRight());
        // The size rule holds on every resize too.
        banner.resize(700, 500);
        QCOMPARE(banner.size(), QSize(400, 300));
        QCOMPARE(banner.closeButton()->geometry().topRight(), banner.rect().topRight());
        banner.closeButton()->click();
        QVERIFY(!banner.isVisible());
    }

    void tickerFetchesNothing()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        const QString path = m_cache->filePath(u"yerel.png"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pictureBytes(Qt::red));
        file.close();
        const QString html = u"<b>Kampanya</b> <img src=\"file://%1\">"_s.arg(path);
        const QUrl url = QUrl::fromLocalFile(path);

        // An ordinary document would read the file the text names...
        QTextDocument ordinary;
        ordinary.setHtml(html);
        QVERIFY(!ordinary.resource(QTextDocument::ImageResource, url).isNull());
        // ...the ticker's does not.
        shell::SelfContainedDocument ticker;
        ticker.setHtml(html);
        QVERIFY(ticker.resource(QTextDocument::ImageResource, url).isNull());
        QVERIFY(ticker.toPlainText().startsWith(u"Kampanya"_s));
    }

private:
    // Shows `window` and runs frames until the column's first panel has
    // come up from below and fills the column's bottom.
    static void showWithFirstPanelUp(QWidget &window, promotions::AdsColumn &column,
                                     testing::HandClock &hand)
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        column.rebuild();
        QTRY_VERIFY(hand.clock().isRunning());
        for (int frame = 0; frame < 60; ++frame)
            hand.frameAfter(100);
        QTest::qWait(20);
    }

    static sql::ParameterList bytesParam(const QByteArray &bytes)
    {
        sql::ParameterList params;
        params.bind(u"B", bytes);
        return params;
    }

    void addAd(int product, const QByteArray &picture, const QString &detail)
    {
        sql::ParameterList params;
        params.bind(u"S", product);
        params.bind(u"P", picture);
        params.bind(u"D", detail);
        m_db->exec(u"INSERT INTO AKS_PARAMETRE (ISSTOK, STOKID, DETAIL, PIC) "
                   "VALUES (1, :S, :D, :P)"_s,
                   params);
    }

    QWidget *newColumn()
    {
        m_column = std::make_unique<QWidget>();
        m_column->resize(185, 500);
        return m_column.get();
    }

    std::unique_ptr<testing::CatalogueFixture> m_db;
    std::unique_ptr<QTemporaryDir> m_cache;
    std::unique_ptr<dialogs::ScriptedDialogService> m_dialogs;
    std::unique_ptr<dialogs::ScopedDialogService> m_scope;
    std::unique_ptr<QWidget> m_column;
};

QTEST_MAIN(tst_Promotions)
#include "tst_promotions.moc"
