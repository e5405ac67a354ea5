/*
 * Builds and runs the product search screen. The constructor nests the criteria group, search box,
 * ad strip and result grid in an embedded QMainWindow so a floating basket panel can dock to it,
 * then wires the buttons in connectActions. Word and criteria searches, and the reads that fill
 * the brand, model and group pickers, all share m_busy, m_searchGate and m_searchRequest. That way
 * only one request of the screen waits at a time, and cancelSearch drops whichever one it is.
 * Answers go to ProductSearch, whose open result set the grid shows and the product windows open
 * on.
 */
#include "catalogue/searchform.h"

#include "app/shell/basketstate.h"
#include "catalogue/adstripview.h"
#include "catalogue/basketpanel.h"
#include "catalogue/producticons.h"
#include "catalogue/productwindows.h"
#include "catalogue/searchresultgrid.h"
#include "catalogue/uppercaseedit.h"
#include "core/codec/sixbit.h"
#include "core/dialogs/errorreport.h"
#include "data/datamodule.h"
#include "data/sql/databaseerror.h"
#include "widgets/busyrequest.h"
#include "widgets/busystate.h"
#include "widgets/datagrid.h"
#include "widgets/gridview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace b2b::catalogue {

namespace {

// Used both as the splitter's first size for the top area and as that area's minimum height.
constexpr int kTopAreaHeight = 217;
constexpr int kAdStripWidth = 433;
// Hidden again after every search, even when the dealer had shown them.
constexpr int kHiddenAfterSearch[] = {5, 8, 10, 11, 12, 13};

// The criteria labels end in a colon; padded to the longest caption and set
// flush right, their colons line up.
QLabel *criteriaLabel(const QString &caption, QWidget *parent)
{
    // leftJustified pads with blanks and never truncates. "OEM Kodu" (8 characters) gets 4 blanks
    // before " :", while "Araç Markası" (12) gets none.
    auto *label = new QLabel(caption.leftJustified(12) + u" :", parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QPushButton *twoLineButton(const QString &caption, QWidget *parent)
{
    // The two blanks of the caption are where it wraps.
    auto *button = new QPushButton(QString(caption).replace(u"  "_s, u"\n"_s), parent);
    button->setAccessibleName(caption);
    // The same minimum height as the word search and basket buttons, so the row of buttons lines
    // up.
    button->setMinimumHeight(44);
    return button;
}

} // namespace

TSearchForm::TSearchForm(data::TDM &dm, ProductWindows &windows, Links links, QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_windows(windows)
    , m_links(std::move(links))
    , m_search(dm)
    , m_basketWriter(dm, m_links.requestBasketCounterRefresh)
    , m_adStrip(dm, m_links.adBackendFactory)
{
    setWindowFlags(Qt::Widget); // no border: it fills the content host
    // The host's background picture must not show through the screen.
    setAutoFillBackground(true);

    // A QMainWindow child with Widget flags is no top-level window; it exists so the basket panel
    // has dock areas.
    m_frame = new QMainWindow(this);
    m_frame->setWindowFlags(Qt::Widget);
    m_frame->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

    auto *splitter = new QSplitter(Qt::Vertical, m_frame);
    splitter->addWidget(createTopArea());
    splitter->addWidget(createResultGroup());
    splitter->setStretchFactor(1, 1);
    // Stretch factor 1 gives the result group all extra height when the screen grows.
    splitter->setSizes({kTopAreaHeight, 400});
    m_frame->setCentralWidget(splitter);

    // The panel starts floating and hidden; only showBasketPanel shows it.
    m_basketPanel = new BasketPanel(dm, m_basketWriter, m_frame);
    m_frame->addDockWidget(Qt::BottomDockWidgetArea, m_basketPanel);
    m_basketPanel->setFloating(true);
    m_basketPanel->hide();

    m_busy = new widgets::BusyState(this);
    // The controls handed to BusyState for while a request waits: both search buttons, the clear
    // button and the three pickers.
    m_busy->setControls({m_wordSearch, m_criteriaSearch, m_clear, m_brand, m_model, m_group});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    layout->addWidget(m_busy->statusLine());

    connectActions();
    resetResultColumns();
}

TSearchForm::~TSearchForm() = default;

QWidget *TSearchForm::createTopArea()
{
    auto *top = new QWidget;
    auto *layout = new QHBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    // The criteria group takes the spare width; the ad view keeps its fixed width.
    layout->addWidget(createCriteriaGroup(), 1);
    m_adView = new AdStripView(m_adStrip, top);
    m_adView->setFixedWidth(kAdStripWidth);
    layout->addWidget(m_adView);
    top->setMinimumHeight(kTopAreaHeight);
    return top;
}

QGroupBox *TSearchForm::createCriteriaGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Arama Kriterleri"));
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);

    // Non-editable pickers make currentText always one of the listed entries, which criteria()
    // passes on as a filter.
    const auto picker = [group] {
        auto *box = new QComboBox(group);
        box->setEditable(false);
        return box;
    };
    m_brand = picker();
    m_model = picker();
    m_group = picker();
    m_productCode = new UpperCaseEdit(false, group);
    m_productName = new UpperCaseEdit(false, group);
    m_secondCode = new UpperCaseEdit(false, group);
    m_makerCode = new UpperCaseEdit(false, group);
    m_oemCode = new UpperCaseEdit(false, group);

    // Three columns of label and field; the model and group pickers take
    // part in the lists but are not offered on the screen.
    const auto place = [&](int row, int column, const QString &caption, QWidget *field) {
        QLabel *label = criteriaLabel(caption, group);
        label->setBuddy(field);
        grid->addWidget(label, row, column * 2);
        grid->addWidget(field, row, column * 2 + 1);
        return label;
    };
    place(0, 0, QStringLiteral("Araç Markası"), m_brand);
    place(0, 1, QStringLiteral("Ürün Kodu"), m_productCode);
    place(0, 2, QStringLiteral("Ürün Adı"), m_productName);
    place(1, 0, QStringLiteral("İkinci Kod"), m_secondCode);
    place(1, 1, QStringLiteral("Üretici Kodu"), m_makerCode);
    place(1, 2, QStringLiteral("OEM Kodu"), m_oemCode);
    m_modelLabel = place(2, 0, QStringLiteral("Araç Modeli"), m_model);
    m_groupLabel = place(2, 1, QStringLiteral("Ürün Grubu"), m_group);
    for (QWidget *hidden :
         {static_cast<QWidget *>(m_model), static_cast<QWidget *>(m_group),
          static_cast<QWidget *>(m_modelLabel), static_cast<QWidget *>(m_groupLabel)}) {
        hidden->setVisible(false);
    }

    // Never put in the layout and kept hidden; criteria() still reads it and clearScreen unchecks
    // it.
    m_campaignOnly = new QCheckBox(QStringLiteral("Kampanyalı"), group);
    m_campaignOnly->setVisible(false);
    m_criteriaSearch = new QPushButton(QStringLiteral("Arama"), group);
    m_criteriaSearch->setObjectName(QStringLiteral("criteriaSearchButton"));
    // The criteria search button spans rows 0 and 1 in column 6. The search group below spans all
    // 7 columns.
    grid->addWidget(m_criteriaSearch, 0, 6, 2, 1);
    grid->addWidget(createSearchGroup(), 3, 0, 1, 7);
    for (int column : {1, 3, 5})
        grid->setColumnStretch(column, 1);
    return group;
}

QGroupBox *TSearchForm::createSearchGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Ürün Ara"));
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(6, 2, 6, 4);

    m_searchBox = new UpperCaseEdit(true, group);
    m_searchBox->setObjectName(QStringLiteral("searchBox"));
    m_searchBox->setFont(boldTahoma(21));
    m_searchBox->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid palette(dark); "
                                              "padding: 2px; }"));
    row->addWidget(m_searchBox, 1);

    m_wordSearch = new QPushButton(QStringLiteral("Arama"), group);
    m_wordSearch->setObjectName(QStringLiteral("wordSearchButton"));
    m_wordSearch->setMinimumHeight(44);
    m_details = twoLineButton(QStringLiteral("Ürün  Detayları"), group);
    m_basket = new QPushButton(QStringLiteral("Sepetim"), group);
    // The basket counter finds the button by this name.
    m_basket->setObjectName(QStringLiteral("basketButton"));
    m_basket->setMinimumHeight(44);
    m_quickOrder = twoLineButton(QStringLiteral("Hızlı  Sipariş"), group);
    m_clear = twoLineButton(QStringLiteral("Ekranı  Temizle"), group);
    for (QPushButton *button : {m_wordSearch, m_details, m_basket, m_quickOrder, m_clear})
        row->addWidget(button);
    return group;
}

QGroupBox *TSearchForm::createResultGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Hassas Arama"));
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 4, 4, 0);

    m_grid = new widgets::DataGrid(group);
    // The grid's columns come from configureSearchResultGrid. The custom menu policy makes the
    // view emit customContextMenuRequested, which connectActions handles.
    configureSearchResultGrid(*m_grid);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_grid, 1);
    layout->addWidget(createLegend());
    return group;
}

QWidget *TSearchForm::createLegend()
{
    auto *legend = new QStatusBar;
    legend->setSizeGripEnabled(false);
    // value() gives an empty icon for a state name the table lacks, so a legend entry then shows
    // no picture.
    const QHash<QString, QIcon> stock = stockStateIcons();

    const std::pair<QString, QIcon> entries[] = {
        {QStringLiteral("Ürün Var"), stock.value(QStringLiteral("VAR"))},
        {QStringLiteral("Ürün Yok"), stock.value(QStringLiteral("YOK"))},
        {QStringLiteral("Sınırlı Sayıda"), stock.value(QStringLiteral("SINIRLI"))},
        {QStringLiteral("Kapmanyalı"), stock.value(QStringLiteral("KAMPANYALI"))},
        {QStringLiteral("Sipariş Üzerine"), stock.value(QStringLiteral("TEDARİK"))},
    };
    for (const auto &[caption, icon] : entries) {
        auto *box = new QCheckBox(caption, legend);
        box->setIcon(icon);
        box->setChecked(true);
        // A legend, not a choice: it shows the states and takes no clicks.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        legend->addWidget(box);
    }
    return legend;
}

void TSearchForm::connectActions()
{
    // Enter in the search box and the button run the same search, and startSearch refuses one
    // while another waits.
    connect(m_searchBox, &UpperCaseEdit::enterPressed, this, &TSearchForm::runWordSearch);
    connect(m_wordSearch, &QPushButton::clicked, this, &TSearchForm::runWordSearch);
    connect(m_criteriaSearch, &QPushButton::clicked, this, &TSearchForm::runCriteriaSearch);
    connect(m_details, &QPushButton::clicked, this, &TSearchForm::openDetails);
    connect(m_basket, &QPushButton::clicked, this, &TSearchForm::showBasketPanel);
    connect(m_clear, &QPushButton::clicked, this, &TSearchForm::clearScreen);
    connect(m_quickOrder, &QPushButton::clicked, this, [this] {
        // With no quick-order link set, the button does nothing.
        if (m_links.openQuickOrder)
            m_links.openQuickOrder();
    });
    // A brand change empties the model and group lists; a model change empties the group list.
    connect(m_brand, &QComboBox::currentIndexChanged, this, &TSearchForm::brandChanged);
    connect(m_model, &QComboBox::currentIndexChanged, this, &TSearchForm::modelChanged);

    connect(m_grid, &widgets::DataGrid::rowDoubleClicked, this, &TSearchForm::openCurrentProduct);
    connect(m_grid, &widgets::DataGrid::buttonClicked, this, [this](int column, int sourceRow) {
        // Only the basket button column opens a product. The clicked row is made current first, so
        // openCurrentProduct acts on it rather than on the previously selected row.
        if (column != kSearchBasketButtonColumn)
            return;
        m_grid->setCurrentSourceRow(sourceRow);
        openCurrentProduct();
    });
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A new menu each time, deleted on close, so the picture entry's enabled state matches the
        // row at that moment. The position is mapped from viewport coordinates.
        QMenu *menu = createResultMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_grid->view()->viewport()->mapToGlobal(pos));
    });

    connect(m_adView, &AdStripView::pictureClicked, this, &TSearchForm::openAdvertisedProduct);
    // Ad strip read failures are shown through the common error report.
    connect(&m_adStrip, &AdStrip::readFailed, this, &dialogs::reportError);
    // A search that lost its session keeps saying "Sorgulanıyor…": the
    // main window's status bar says that the connection is being made
    // again (shell::ReconnectStatus), once for every screen.
    if (m_links.basket) {
        // Only a visible screen updates its button. A hidden one catches up in showEvent through
        // showBasketCount.
        connect(m_links.basket, &shell::BasketState::lineCountChanged, this, [this] {
            if (isVisible())
                showBasketCount();
        });
    }
}

void TSearchForm::showBasketCount()
{
    // Without a basket link the button keeps its "Sepetim" caption.
    if (m_links.basket)
        m_basket->setText(m_links.basket->caption());
}

void TSearchForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows, such as a restored window, come from the window system and redo none of
    // the refresh below.
    if (event->spontaneous())
        return;
    // Watching the host lets eventFilter see another screen added to it.
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    showBasketCount();
    // Every show puts the captions and hidden columns back as after a search.
    resetResultColumns();
    m_basketPanel->hide();
    // Skipped while a request waits, so the pickers stay as the waiting search started with them.
    rebuildPickers();
    m_searchBox->setFocus();
    // The strip keeps itself going once started; a failed read is tried
    // again at the next show.
    if (!m_adStrip.isReading() && !m_adStrip.isStepArmed())
        m_adStrip.start();
}

bool TSearchForm::eventFilter(QObject *watched, QEvent *event)
{
    // Another screen put into the host covers this one without hiding it;
    // the floating panel is a window of its own and would stay on top.
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded
        && static_cast<QChildEvent *>(event)->child() != this) {
        m_basketPanel->hide();
    }
    // Passes every event on; the filter only watches and never consumes one.
    return QWidget::eventFilter(watched, event);
}

void TSearchForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A floating panel is a window of its own; it must not stay over the
    // screen that replaces this one.
    if (!event->spontaneous())
        m_basketPanel->hide();
}

void TSearchForm::runWordSearch()
{
    // The preparation is deferred so that startSearch checks for a waiting search before reading
    // the box at all.
    startSearch([this] { return m_search.prepareWordSearch(m_searchBox->text()); });
}

void TSearchForm::runCriteriaSearch()
{
    startSearch([this] { return m_search.prepareCriteriaSearch(criteria()); });
}

bool TSearchForm::isSearching() const
{
    return m_busy->isBusy();
}

void TSearchForm::startSearch(const std::function<PreparedSearch()> &prepare)
{
    // Enter in the search box while a search waits starts no second one.
    if (isSearching())
        return;
    // search stays empty unless prepare returns normally, and then no request is made.
    std::optional<PreparedSearch> search;
    // A text the code page cannot hold is refused here, before anything is sent.
    dialogs::reportingFailure([&] { search = prepare(); });
    if (!search)
        return;
    // The fetch is copied into the worker's lambda and run with the session. The answer callback
    // holds its own copy of the prepared search, so a later search cannot change what this answer
    // is shown with.
    m_searchRequest = widgets::requestWhileBusy(
        *m_busy,
        {.text = widgets::BusyState::queryingText(),
         .cancel = [this] { cancelSearch(); },
         .gate = &m_searchGate},
        m_dm.ByteData, this,
        [fetch = search->fetch](data::Connection &session) { return fetch.run(session); },
        [this, search = *search](data::Answer<data::Fetched> &answer) {
            searchAnswered(search, answer);
        });
}

void TSearchForm::searchAnswered(const PreparedSearch &search, data::Answer<data::Fetched> &answer)
{
    dialogs::reportingFailure([&] {
        try {
            // Any exception from reading the answer or showing it closes this search's procedure
            // before it is rethrown to reportingFailure.
            showSearchResult(m_search.showResult(search, std::move(answer.value())));
        } catch (...) {
            // As before the search ran: a failed search leaves no rows of the one before.
            search.procedure->close();
            throw;
        }
    });
}

void TSearchForm::cancelSearch()
{
    if (!isSearching())
        return;
    // The order matters: the worker is told to cancel, then the gate is invalidated so an answer
    // already on its way fails isLatest, and only then is the busy state ended.
    m_dm.ByteData.worker().cancel(m_searchRequest);
    m_searchGate.invalidate();
    m_busy->end();
}

SearchCriteria TSearchForm::criteria() const
{
    // The pickers' empty first entry means no filter.
    const auto chosen = [](const QComboBox *picker) {
        // Index 0 is the empty entry and -1 an empty picker. Both give an empty string, meaning no
        // filter.
        return picker->currentIndex() > 0 ? picker->currentText() : QString();
    };
    SearchCriteria criteria;
    criteria.brand = chosen(m_brand);
    criteria.model = chosen(m_model);
    criteria.group = chosen(m_group);
    criteria.makerCode = m_makerCode->text();
    criteria.oemCode = m_oemCode->text();
    criteria.secondCode = m_secondCode->text();
    criteria.campaignOnly = m_campaignOnly->isChecked();
    criteria.productCode = m_productCode->text();
    criteria.productName = m_productName->text();
    return criteria;
}

void TSearchForm::showSearchResult(data::StoredProc &result)
{
    // A result set already bound is not set again; the columns are reset either way.
    if (m_grid->dataset() != &result)
        m_grid->setDataset(&result);
    resetResultColumns();
}

void TSearchForm::resetResultColumns()
{
    const QList<ResultColumn> columns = searchResultColumns();
    // Only columns 2 through the basket button column get their captions back. searchResultColumns
    // must hold at least that many entries, or at() is out of range.
    for (int column = 2; column <= kSearchBasketButtonColumn; ++column)
        m_grid->setColumnCaption(column, columns.at(column).caption);
    for (int column : kHiddenAfterSearch)
        m_grid->setColumnVisible(column, false);
    m_grid->setColumnSummary(kSearchCountColumn, widgets::SummaryKind::Count);
}

void TSearchForm::rebuildPickers()
{
    // A search still waiting keeps the pickers it was started with.
    if (isSearching())
        return;
    // m_brand stays blocked until the function returns, past the inner blocker's restore, so
    // emptying it runs no brandChanged.
    const QSignalBlocker brandBlocker(m_brand);
    for (QComboBox *picker : {m_brand, m_model, m_group}) {
        const QSignalBlocker blocker(picker);
        picker->clear();
        picker->addItem(QString());
    }
    // The brands are appended after the empty entry when the answer arrives.
    readPicker(m_search.brandsRead(),
               [this](const QStringList &brands) { m_brand->addItems(brands); });
}

void TSearchForm::brandChanged(int index)
{
    {
        // Blocking keeps modelChanged from running while the model list is emptied; the group list
        // is emptied here by hand instead.
        const QSignalBlocker blocker(m_model);
        m_model->clear();
        m_model->addItem(QString());
    }
    m_group->clear();
    m_group->addItem(QString());
    // The empty entry (0) or an empty picker (-1) leaves the dependent lists holding only their
    // empty entry.
    if (index <= 0)
        return;
    const QString brand = m_brand->itemText(index);
    // The brand is captured by value for the progress title, since the picker may change before
    // the answer comes.
    readPicker(m_search.modelsRead(brand), [this, brand](const QStringList &models) {
        fillPicker(m_model, models, QStringLiteral("Araç modelleri listeleniyor..."),
                   brand + u" Modelleri listeleniyor.");
    });
}

void TSearchForm::modelChanged(int index)
{
    m_group->clear();
    m_group->addItem(QString());
    if (index <= 0)
        return;
    const QString model = m_model->itemText(index);
    readPicker(m_search.groupsRead(model), [this, model](const QStringList &groups) {
        fillPicker(m_group, groups, QStringLiteral("Ürün grupları listeleniyor..."),
                   model + u" ürün grupları listeleniyor.");
    });
}

// A picker's list is read as the searches are, one request of the screen
// at a time: the pickers and the search buttons wait meanwhile, and
// "İptal" leaves the list empty.
void TSearchForm::readPicker(const data::Fetch &read, std::function<void(const QStringList &)> show)
{
    // The ticket is taken before the request, so cancelSearch's invalidate or a newer request
    // makes this answer stale.
    const data::RequestGate::Ticket ticket = m_searchGate.next();
    m_busy->begin(widgets::BusyState::queryingText(), [this] { cancelSearch(); });
    m_searchRequest = data::request(
        m_dm.ByteData, this, [read](data::Connection &session) { return read.run(session); },
        [this, ticket, show = std::move(show)](data::Answer<data::Fetched> &answer) {
            // A stale answer is dropped without touching the busy state, which cancelSearch has
            // already ended or a newer request now owns.
            if (!m_searchGate.isLatest(ticket))
                return;
            m_busy->end();
            // A cancelled read leaves the picker with only its empty entry.
            if (!answer.isCancelled())
                dialogs::reportingFailure(
                    [&] { show(ProductSearch::pickerValues(answer.value())); });
        });
}

void TSearchForm::fillPicker(QComboBox *picker, const QStringList &values, const QString &text,
                             const QString &title)
{
    // An empty cancel text gives the dialog no cancel button, and minimum duration 0 shows it at
    // once. With no values the range is 0 to 0 and the loop never runs.
    QProgressDialog progress(text, QString(), 0, int(values.size()), this);
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // No currentIndexChanged is emitted while the list is filled.
    const QSignalBlocker blocker(picker);
    for (qsizetype i = 0; i < values.size(); ++i) {
        picker->addItem(values.at(i));
        // A modal progress dialog lets pending events run as it advances, so
        // the window stays live through a long list.
        progress.setValue(int(i + 1));
    }
    progress.hide();
}

void TSearchForm::openDetails()
{
    // With no rows, "Ürün  Detayları" and the menu's "Sepete Ekle" do nothing.
    if (m_grid->rowCount() > 0)
        openCurrentProduct();
}

void TSearchForm::openCurrentProduct()
{
    // The viewer opens only on an open result set; a cleared or never-run search opens nothing.
    if (data::StoredProc *result = m_search.activeResultSet(); result && result->isOpen())
        m_windows.openProductViewer(OpeningMode::Search, *result);
}

bool TSearchForm::hasPictureFile() const
{
    const data::StoredProc *result = m_search.activeResultSet();
    // The picture entry needs a current row whose PROGRAM_ADI field is not null.
    return result && result->isOpen() && !result->isEmpty()
           && !result->fieldByName(u"PROGRAM_ADI").isNull();
}

void TSearchForm::openPicture()
{
    if (!hasPictureFile())
        return;
    // A notice, when openPictureWindow returns one, is shown to the dealer.
    if (const auto notice = m_windows.openPictureWindow(*m_search.activeResultSet()))
        tellPictureNotice(*notice);
}

void TSearchForm::openHistory()
{
    if (data::StoredProc *result = m_search.activeResultSet(); result && result->isOpen())
        m_windows.openProductHistory(OpeningMode::Search, *result);
}

QMenu *TSearchForm::createResultMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    QAction *picture =
        menu->addAction(QStringLiteral("Ürün Görseli"), this, &TSearchForm::openPicture);
    picture->setEnabled(hasPictureFile());
    menu->addAction(QStringLiteral("Sepete Ekle"), this, &TSearchForm::openDetails);
    menu->addAction(QStringLiteral("Stok Analizi"), this, &TSearchForm::openHistory);
    return menu;
}

void TSearchForm::showBasketPanel()
{
    // m_basketPanelPlaced is never reset here, so only the first floating show centres the panel;
    // a docked panel is never moved.
    if (m_basketPanel->isFloating() && !m_basketPanelPlaced) {
        // The first time it floats over the middle of the screen; later it
        // comes back where the dealer left it.
        QRect frame = m_basketPanel->frameGeometry();
        // The panel's outer frame is centred on this screen's centre in global coordinates.
        frame.moveCenter(mapToGlobal(rect().center()));
        m_basketPanel->move(frame.topLeft());
        m_basketPanelPlaced = true;
    }
    m_basketPanel->show();
    m_basketPanel->raise();
}

void TSearchForm::clearScreen()
{
    m_search.clearResults();
    // The empty entries; the change rules empty the dependent lists.
    m_brand->setCurrentIndex(0);
    m_model->setCurrentIndex(0);
    m_group->setCurrentIndex(0);
    for (UpperCaseEdit *field :
         {m_searchBox, m_productCode, m_productName, m_secondCode, m_makerCode, m_oemCode}) {
        field->clear();
    }
    m_campaignOnly->setChecked(false);
}

void TSearchForm::openAdvertisedProduct()
{
    dialogs::reportingFailure([this] {
        // No ad id means there is nothing to open.
        if (const std::optional<int> adId = m_adStrip.openAdvertisedProduct())
            m_windows.openAdvertisedProduct(*adId);
    });
}

} // namespace b2b::catalogue
