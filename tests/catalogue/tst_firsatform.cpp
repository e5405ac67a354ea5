// The campaign products screen on both backends: the list and its looks,
// the row actions and the windows they open in the mode "FIRSAT", a fresh
// list on every show and a failing query.

#include "catalogue/firsatform.h"
#include "catalogue/producticons.h"
#include "catalogue/productwindows.h"
#include "core/dialogs/dialogservice.h"
#include "tests/catalogue/cataloguefixture.h"
#include "tests/gateway/gatewayrow.h"
#include "widgets/datagrid.h"
#include "widgets/gridfilterproxy.h"
#include "widgets/gridview.h"

#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using namespace b2b;
using catalogue::OpeningMode;
using catalogue::TFirsatForm;

namespace {

// Writes down which window a screen asked for, on which row.
class RecordingWindows final : public catalogue::ProductWindows {
public:
    // One entry per window request. source keeps the address of the dataset the screen passed, so
    // a test can check it is the same object as FirsatUrunleri and not a copy. product holds the
    // row's ID as read at the moment of the call; the advert call stores its picture id there and
    // has no dataset, so source is nullptr.
    struct Call {
        QString window;
        OpeningMode mode;
        const data::Dataset *source;
        int product;
    };

    void openProductViewer(OpeningMode mode, data::Dataset &source) override
    {
        record(u"viewer"_s, mode, source);
    }
    // The advert window takes no dataset, so the entry gets mode Reklam, a null source and the
    // picture id in the product slot.
    void openAdvertisedProduct(int adPictureId) override
    {
        calls.append({u"advert"_s, OpeningMode::Reklam, nullptr, adPictureId});
    }
    // The interface passes no mode here, so the entry is written as Firsat. Returning std::nullopt
    // gives the screen no notice to show, which keeps the dialog requests empty.
    std::optional<PictureNotice> openPictureWindow(const data::Dataset &row) override
    {
        record(u"picture"_s, OpeningMode::Firsat, row);
        return std::nullopt;
    }
    void openProductHistory(OpeningMode mode, const data::Dataset &source) override
    {
        record(u"history"_s, mode, source);
    }

    // Requests in the order they were made; each test expects exactly one after its single action.
    QList<Call> calls;

private:
    // Reads the ID while the call is running, so the entry names the row the screen was on even if
    // the dataset's cursor moves afterwards. Only a pointer to the dataset is kept.
    void record(const QString &window, OpeningMode mode, const data::Dataset &source)
    {
        calls.append({window, mode, &source, source.fieldByName(u"ID").toInt()});
    }
};

} // namespace

// Each test function runs once per backend row added in initTestCase_data.
class tst_FirsatForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { testing::addBackendRows(); }

    // Every test function gets a fresh database case, recorder and host, so no rows, calls or
    // dialog requests carry over from one function to the next.
    void init()
    {
        m_case = std::make_unique<testing::CatalogueCase>();
        m_windows = std::make_unique<RecordingWindows>();
        m_host = std::make_unique<QWidget>();
        // The column width check in campaignList compares against the viewport this size gives.
        m_host->resize(900, 500);
        // The form gets references to the data module and the recorder. The host owns the form
        // through its parent, so m_form is a plain pointer.
        m_form = new TFirsatForm(*m_case->db.dm, *m_windows, m_host.get());
        (new QVBoxLayout(m_host.get()))->addWidget(m_form);
    }

    // The host goes first, deleting the form before the recorder and the database it holds
    // references to.
    void cleanup()
    {
        m_host.reset();
        m_windows.reset();
        m_case.reset();
    }

    void campaignList()
    {
        show();
        widgets::DataGrid *grid = m_form->grid();

        // Only the two products with a campaign price, in lira with VAT.
        QMap<QString, QString> liraPrices;
        // A QMap keyed by product code, so the comparison does not depend on the order the grid
        // shows the rows in.
        for (int row = 0; row < grid->rowCount(); ++row)
            liraPrices.insert(displayed(row, u"KOD"), displayed(row, u"DOVIZLITL"));
        QCOMPARE(liraPrices, (QMap<QString, QString>{{u"FB-100"_s, u"12,00 TL"_s},
                                                     {u"DS-300"_s, u"76,80 TL"_s}}));
        // The summary under the code column counts the listed rows: two campaign products give
        // "2".
        QCOMPARE(grid->summaryText(grid->columnOfField(u"KOD")), u"2"_s);

        // Fitted to their content, the columns still share the width exactly,
        // so the last one, the button, is never cut off.
        int widths = 0;
        // Hidden columns take no space, so only visible widths are added. The sum must equal the
        // viewport width exactly: a narrower sum would leave a gap, and a wider one would push the
        // button column out of view.
        for (int column = 0; column < grid->columnCount(); ++column) {
            if (grid->isColumnVisible(column))
                widths += grid->view()->columnWidth(column);
        }
        QCOMPARE(widths, grid->view()->viewport()->width());

        // Every row is in stock and painted so, in every cell, in bold.
        QVERIFY(grid->view()->font().bold());
        // Every cell of every row is checked, not just the stock column, because the light yellow
        // background and black text apply to the whole row.
        for (int row = 0; row < grid->rowCount(); ++row) {
            QCOMPARE(displayed(row, u"MIKTAR"), u"VAR"_s);
            for (int column = 0; column < grid->columnCount(); ++column) {
                const QModelIndex cell = grid->proxy()->index(row, column);
                QCOMPARE(cell.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 250, 205));
                QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
            }
        }
        // A successful load raises no dialog, neither an error nor a notice.
        QVERIFY(m_case->dialogs.requests().isEmpty());
    }

    void stateIconsAreDrawn()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        const QHash<QString, QIcon> pictures = catalogue::pictureStateIcons();
        const QHash<QString, QIcon> stock = catalogue::stockStateIcons();
        QCOMPARE(QSet<QString>(pictures.keyBegin(), pictures.keyEnd()),
                 (QSet<QString>{u"RESİM VAR"_s, u"RESİM YOK"_s}));
        QCOMPARE(QSet<QString>(stock.keyBegin(), stock.keyEnd()),
                 (QSet<QString>{u"TEDARİK"_s, u"SINIRLI"_s, u"VAR"_s, u"YOK"_s, u"KAMPANYALI"_s}));
        // Each icon must draw a real 16-pixel pixmap. The key is printed on failure, so the
        // missing picture can be named.
        for (const QHash<QString, QIcon> &icons : {pictures, stock}) {
            for (auto icon = icons.begin(); icon != icons.end(); ++icon)
                QVERIFY2(!icon->pixmap(16).isNull(), qPrintable(icon.key()));
        }
        const widgets::DataGrid *grid = m_form->grid();
        // The picture column must use the same state keys as pictureStateIcons, or a state value
        // would have no icon to draw.
        const widgets::GridColumn &pictureColumn =
            grid->columns()[grid->columnOfField(u"RESIMDURUM")];
        QCOMPARE(pictureColumn.kind, widgets::ColumnKind::Picture);
        QCOMPARE(QSet<QString>(pictureColumn.pictures.keyBegin(), pictureColumn.pictures.keyEnd()),
                 QSet<QString>(pictures.keyBegin(), pictures.keyEnd()));
    }

    // The trigger text also serves as the context menu action text, so the menu branch finds the
    // action by comparing with it.
    void rowActions_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("window");
        QTest::newRow("double click") << u"double click"_s << u"viewer"_s;
        QTest::newRow("Sepete Ekle button") << u"Sepete Ekle"_s << u"viewer"_s;
        QTest::newRow("menu: Ürün Görseli") << u"Ürün Görseli"_s << u"picture"_s;
        QTest::newRow("menu: Stok Analizi") << u"Stok Analizi"_s << u"history"_s;
    }

    void rowActions()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        QFETCH(QString, trigger);
        show();
        widgets::DataGrid *grid = m_form->grid();
        widgets::GridView *view = grid->view();
        // After the loop, target is the proxy row showing DS-300 and other is a row showing
        // anything else. With the two campaign rows, that is the single other product.
        int other = -1;
        int target = -1;
        for (int row = 0; row < grid->rowCount(); ++row)
            (displayed(row, u"KOD") == u"DS-300" ? target : other) = row;
        // The action takes the row it is made on, not the one focused before.
        grid->setCurrentSourceRow(grid->sourceRow(other));

        const bool onButton = trigger == u"Sepete Ekle";
        // The button trigger has to land on the button column; the other triggers use column 0.
        const QModelIndex cell = grid->proxy()->index(target, onButton ? buttonColumn() : 0);
        // Scrolling first makes visualRect return a point inside the viewport, which the mouse
        // events need.
        view->scrollTo(cell);
        const QPoint at = view->visualRect(cell).center();
        if (trigger == u"double click") {
            // A double click begins with a click, which the view needs to see.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        } else if (onButton) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        } else {
            // Emitting the signal at the cell's point stands in for a right click. The form is
            // expected to show its menu without blocking, so findChild can reach it while it is
            // still visible.
            Q_EMIT view->customContextMenuRequested(at);
            auto *menu = m_form->findChild<QMenu *>();
            QVERIFY(menu);
            QVERIFY(menu->isVisible());
            const QList<QAction *> actions = menu->actions();
            // The menu holds exactly two actions, and both must be enabled on a row that has
            // stock.
            QCOMPARE(actions.size(), 2);
            for (QAction *action : actions) {
                QVERIFY(action->isEnabled());
                if (action->text() == trigger)
                    action->trigger();
            }
        }

        // Exactly one window request, whatever the trigger was.
        QCOMPARE(m_windows->calls.size(), 1);
        const RecordingWindows::Call call = m_windows->calls.first();
        QTEST(call.window, "window");
        QCOMPARE(call.mode, OpeningMode::Firsat);
        // The screen must pass its own FirsatUrunleri dataset, compared by address.
        QCOMPARE(call.source, &m_case->db.dm->FirsatUrunleri);
        // 12 is the ID of DS-300, the row the action was made on. The other row had been made
        // current beforehand, so this checks that the clicked row was used and not the focused
        // one.
        QCOMPARE(call.product, 12);
    }

    void everyShowReloads_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("errors");
        // Adding a campaign price for stock 11 makes it a third campaign product, so the list must
        // grow from 2 to 3 rows on the next show.
        QTest::newRow("a new campaign price is listed")
            << u"INSERT INTO STK_FIYAT (STOKID, TIP, ADIID, FIYAT, DOVIZID, KDVDAHIL, DEFFIYAT) "
               "VALUES (11, 'S', 2, 3, 1, 0, 1)"_s
            << 3 << QStringList();
        // Dropping the price table makes the load query fail. The grid must end up empty, with a
        // single dialog titled "Hata".
        QTest::newRow("a failing query is reported, the grid is empty")
            << u"DROP TABLE STK_FIYAT"_s << 0 << QStringList{u"Hata"_s};
    }

    void everyShowReloads()
    {
        QFETCH(QString, change);
        show();
        // The first show loads the two fixture products, as in campaignList.
        QCOMPARE(m_form->grid()->rowCount(), 2);
        // Hiding first makes the second show() a new show event, which is what reloads the list.
        m_host->hide();

        m_case->db.exec(change);
        show();

        QTEST(m_form->grid()->rowCount(), "rows");
        QStringList titles;
        // Only the request titles are compared, so the error's wording is free to change.
        for (const dialogs::ScriptedDialogService::Request &request : m_case->dialogs.requests())
            titles.append(request.title);
        QTEST(titles, "errors");
        // The empty-grid text stays the same after a failed load.
        QCOMPARE(m_form->grid()->view()->emptyText(), u"Arama Sonuçları"_s);
    }

private:
    // Waits until the window is exposed, so the show handling and layout have run before a test
    // reads the grid.
    void show()
    {
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }

    // The first column of kind Button, or -1 if there is none.
    int buttonColumn() const
    {
        const QList<widgets::GridColumn> &columns = m_form->grid()->columns();
        for (int column = 0; column < columns.size(); ++column) {
            if (columns[column].kind == widgets::ColumnKind::Button)
                return column;
        }
        return -1;
    }

    // The text as the grid shows it, read through the proxy. row is a proxy row, not a dataset
    // row.
    QString displayed(int row, QStringView field) const
    {
        const widgets::DataGrid *grid = m_form->grid();
        return grid->proxy()->index(row, grid->columnOfField(field)).data().toString();
    }

    std::unique_ptr<testing::CatalogueCase> m_case;
    std::unique_ptr<RecordingWindows> m_windows;
    std::unique_ptr<QWidget> m_host;
    TFirsatForm *m_form = nullptr;
};

QTEST_MAIN(tst_FirsatForm)
#include "tst_firsatform.moc"
