#pragma once

#include "catalogue/adstrip.h"
#include "catalogue/basketwriter.h"
#include "catalogue/productsearch.h"
#include "data/request.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMainWindow;
class QMenu;
class QPushButton;

namespace b2b::data {
class TDM;
}

namespace b2b::shell {
class BasketState;
}

namespace b2b::widgets {
class BusyState;
class DataGrid;
} // namespace b2b::widgets

namespace b2b::catalogue {

class AdStripView;
class BasketPanel;
class ProductWindows;
class UpperCaseEdit;

// The product search screen: the criteria group, the search box, the ad
// strip, the result grid with its row actions and the floating "Sepetim"
// panel. The searches themselves are ProductSearch's; the screen binds what
// they open to the grid and opens the product windows on the current row.
// A search, and the read of a picker's list, runs as a request on the
// session thread: the screen stays live, shows "Sorgulanıyor…" with "İptal"
// when the answer takes a while, and starts no second request until the
// first has answered or been cancelled.
class TSearchForm : public QWidget {
    Q_OBJECT

public:
    struct Links {
        // The number of basket lines, which the screen's own "Sepetim"
        // button shows while the screen is showing.
        const shell::BasketState *basket = nullptr;
        // Arms the main window's basket counter refresh.
        std::function<void()> requestBasketCounterRefresh;
        // Builds the backend of the ad strip's own connection.
        data::Connection::BackendFactory adBackendFactory;
        // Opens "Hızlı Sipariş".
        std::function<void()> openQuickOrder;
    };

    TSearchForm(data::TDM &dm, ProductWindows &windows, Links links, QWidget *parent = nullptr);
    ~TSearchForm() override;

    // The actions, as their buttons and keys run them.
    void runWordSearch();
    void runCriteriaSearch();
    // "İptal" while a search waits: its answer, whenever it comes, is dropped.
    void cancelSearch();
    bool isSearching() const;
    void openDetails();        // "Ürün  Detayları": only with rows
    void openCurrentProduct(); // double click, the row's "Sepete Ekle"
    void openPicture();        // "Ürün Görseli"
    void openHistory();        // "Stok Analizi"
    void showBasketPanel();
    void clearScreen(); // "Ekranı  Temizle"

    // The result grid's context menu for the current row, owned by `parent`.
    QMenu *createResultMenu(QWidget *parent);

    ProductSearch &search() { return m_search; }
    AdStrip &adStrip() { return m_adStrip; }

    UpperCaseEdit *searchBox() const { return m_searchBox; }
    QComboBox *brandPicker() const { return m_brand; }
    QComboBox *modelPicker() const { return m_model; }
    QComboBox *groupPicker() const { return m_group; }
    UpperCaseEdit *productCodeField() const { return m_productCode; }
    UpperCaseEdit *productNameField() const { return m_productName; }
    UpperCaseEdit *secondCodeField() const { return m_secondCode; }
    UpperCaseEdit *makerCodeField() const { return m_makerCode; }
    UpperCaseEdit *oemCodeField() const { return m_oemCode; }
    QCheckBox *campaignBox() const { return m_campaignOnly; }
    QPushButton *criteriaSearchButton() const { return m_criteriaSearch; }
    QPushButton *wordSearchButton() const { return m_wordSearch; }
    QPushButton *detailsButton() const { return m_details; }
    QPushButton *basketButton() const { return m_basket; }
    QPushButton *quickOrderButton() const { return m_quickOrder; }
    QPushButton *clearButton() const { return m_clear; }
    widgets::DataGrid *resultGrid() const { return m_grid; }
    BasketPanel *basketPanel() const { return m_basketPanel; }
    AdStripView *adStripView() const { return m_adView; }
    widgets::BusyState *busyState() const { return m_busy; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createTopArea();
    QGroupBox *createCriteriaGroup();
    QGroupBox *createSearchGroup();
    QGroupBox *createResultGroup();
    QWidget *createLegend();
    void connectActions();

    void startSearch(const std::function<PreparedSearch()> &prepare);
    // The latest search's answer, not cancelled.
    void searchAnswered(const PreparedSearch &search, data::Answer<data::Fetched> &answer);
    void showSearchResult(data::StoredProc &result);
    void resetResultColumns();
    void rebuildPickers();
    void showBasketCount();
    void brandChanged(int index);
    void modelChanged(int index);
    void readPicker(const data::Fetch &read, std::function<void(const QStringList &)> show);
    void fillPicker(QComboBox *picker, const QStringList &values, const QString &text,
                    const QString &title);
    SearchCriteria criteria() const;
    void openAdvertisedProduct();
    bool hasPictureFile() const;

    data::TDM &m_dm;
    ProductWindows &m_windows;
    Links m_links;
    ProductSearch m_search;
    BasketWriter m_basketWriter;
    AdStrip m_adStrip;

    QMainWindow *m_frame = nullptr; // lets the basket panel dock to the screen's edges
    UpperCaseEdit *m_searchBox = nullptr;
    QComboBox *m_brand = nullptr;
    QComboBox *m_model = nullptr;
    QComboBox *m_group = nullptr;
    QLabel *m_modelLabel = nullptr;
    QLabel *m_groupLabel = nullptr;
    UpperCaseEdit *m_productCode = nullptr;
    UpperCaseEdit *m_productName = nullptr;
    UpperCaseEdit *m_secondCode = nullptr;
    UpperCaseEdit *m_makerCode = nullptr;
    UpperCaseEdit *m_oemCode = nullptr;
    QCheckBox *m_campaignOnly = nullptr;
    QPushButton *m_criteriaSearch = nullptr;
    QPushButton *m_wordSearch = nullptr;
    QPushButton *m_details = nullptr;
    QPushButton *m_basket = nullptr;
    QPushButton *m_quickOrder = nullptr;
    QPushButton *m_clear = nullptr;
    AdStripView *m_adView = nullptr;
    widgets::DataGrid *m_grid = nullptr;
    BasketPanel *m_basketPanel = nullptr;
    bool m_basketPanelPlaced = false;
    widgets::BusyState *m_busy = nullptr;
    data::RequestGate m_searchGate;
    data::Worker::Ticket m_searchRequest = 0;
};

} // namespace b2b::catalogue
