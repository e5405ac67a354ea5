/*
 * Builds the main window from the top down: ticker, button bar, content host and status bar. Bar
 * buttons open working screens in one of two ways. Embedded screens come from the ScreenFactory
 * into the host and are tracked by QPointer in m_embedded, so a deleted one reads as null. Modal
 * dialogs are made once and kept in m_modal. Work that is only needed to show the window (the
 * font, bar icons and banner) waits for completeAppearance, which setVisible runs before the first
 * show. Confirming "Çıkış" or closing the window emits programEnding, and the first show emits
 * shown.
 */
#include "app/shell/b2bmain.h"

#include "app/shell/bannerpicture.h"
#include "app/shell/barbutton.h"
#include "app/shell/basketstate.h"
#include "app/shell/contenthost.h"
#include "app/shell/pictureview.h"
#include "app/shell/tickerpanel.h"
#include "core/dialogs/dialogservice.h"
#include "platform/capslock.h"
#include "resources/pictures.h"
#include "widgets/designfont.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

namespace b2b::shell {

namespace {

// The three bars have fixed heights, so the content host gets what is left of the height: 684 - 52
// - 72 - 19 = 541 pixels.
constexpr QSize kClientSize(1024, 684);
constexpr int kTickerHeight = 52;
constexpr int kButtonBarHeight = 72;
constexpr int kButtonWidth = 78;
constexpr int kExitButtonWidth = 70;
constexpr int kAdsColumnWidth = 185;
constexpr int kStatusBarHeight = 19;
// These are the two raised panels, 0 and 1. A third panel without a frame stretches after them.
constexpr int kStatusPanelWidths[] = {200, 300};

QLabel *newStatusPanel(QWidget *parent, bool raised)
{
    auto *label = new QLabel(parent);
    if (raised)
        label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label->setContentsMargins(3, 0, 3, 0);
    return label;
}

} // namespace

// m_basket is a child of the window and is deleted with it.
TB2BMain::TB2BMain(const settings::ProgramFolders &folders, platform::CapsLock &capsLock,
                   QWidget *parent)
    : QWidget(parent)
    , m_folders(folders)
    , m_capsLock(capsLock)
    , m_basket(new BasketState(this))
{
    // Registers the pictures before any ":/pictures/" path is used.
    b2b::registerPictures();
    setObjectName(QStringLiteral("B2BMain"));
    resize(kClientSize);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createTicker());
    layout->addWidget(createButtonBar());
    // Stretch 1 gives the content host all the height the fixed bars leave.
    layout->addWidget(createContentHost(), 1);
    layout->addWidget(createStatusBar());

    // The basket's line count shows as the "Sepetim" caption; setCaption refits the button's width
    // to the new text.
    connect(m_basket, &BasketState::lineCountChanged, this,
            [this] { m_basketButton->setCaption(m_basket->caption()); });

    // Ctrl+F11 opens a fresh statement screen, as that bar button does.
    auto *statementKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F11), this);
    connect(statementKey, &QShortcut::activated, this,
            [this] { openFresh(EmbeddedScreen::Statement); });

    // Dealers type product codes in capitals.
    if (const auto capsOn = m_capsLock.isOn(); capsOn.has_value() && !*capsOn)
        m_capsLock.setOn(true);
    m_folders.ensurePictureCache();
}

TB2BMain::~TB2BMain() = default;

// The flag makes the work run only on the first call, so later calls from setVisible do nothing.
void TB2BMain::completeAppearance()
{
    if (m_appearanceComplete)
        return;
    m_appearanceComplete = true;
    // Finding the design font goes through the font database; the bar's
    // captions and widths follow it.
    setFont(widgets::designFont(QStringLiteral("Tahoma"), 8));
    // addBarButton appends to m_barButtons and m_barPictures together, so index i pairs a button
    // with its picture name: "search" gives ":/pictures/search.png".
    for (qsizetype i = 0; i < m_barButtons.size(); ++i)
        m_barButtons[i]->setIcon(
            QIcon(QStringLiteral(":/pictures/") + m_barPictures[i] + QStringLiteral(".png")));
    // May wait here for the banner's background decoding to finish.
    m_background->setPicture(bannerPicture());

    QFont bold = m_demoMark->font();
    bold.setBold(true);
    m_demoMark->setFont(bold);
    m_demoMark->setStyleSheet(QStringLiteral("color: #C00000;"));
}

void TB2BMain::setVisible(bool visible)
{
    // Before the layout is laid out for the show.
    if (visible)
        completeAppearance();
    QWidget::setVisible(visible);
}

QWidget *TB2BMain::createTicker()
{
    m_ticker = new TickerPanel(m_frames, this);
    m_ticker->setFixedHeight(kTickerHeight);
    m_ticker->start();
    return m_ticker;
}

QWidget *TB2BMain::createButtonBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("buttonBar"));
    bar->setFixedHeight(kButtonBarHeight);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Search goes through openSearch, which keeps a search screen that is showing instead of
    // replacing it.
    m_searchButton =
        addBarButton(layout, QStringLiteral("Ürün Arama"), QStringLiteral("search"), kButtonWidth);
    connect(m_searchButton, &QAbstractButton::clicked, this, &TB2BMain::openSearch);

    // Returns the button so that the basket button can be kept. Each click opens a new screen
    // through openFresh, while addModal's buttons reuse one dialog.
    const auto addEmbedding = [&](const QString &caption, const QString &picture,
                                  EmbeddedScreen screen) {
        BarButton *button = addBarButton(layout, caption, picture, kButtonWidth);
        connect(button, &QAbstractButton::clicked, this, [this, screen] { openFresh(screen); });
        return button;
    };
    const auto addModal = [&](const QString &caption, const QString &picture, ModalScreen screen) {
        BarButton *button = addBarButton(layout, caption, picture, kButtonWidth);
        connect(button, &QAbstractButton::clicked, this, [this, screen] { openModal(screen); });
    };

    addEmbedding(QStringLiteral("Kampanya"), QStringLiteral("campaign"), EmbeddedScreen::Campaign);
    m_basketButton =
        addEmbedding(QStringLiteral("Sepetim"), QStringLiteral("basket"), EmbeddedScreen::Basket);
    addEmbedding(QStringLiteral("Cari Hesap Ekstresi"), QStringLiteral("statement"),
                 EmbeddedScreen::Statement);
    addModal(QStringLiteral("Banka Hesap Bilgileri"), QStringLiteral("bank"),
             ModalScreen::BankAccounts);
    addEmbedding(QStringLiteral("Siparişlerim"), QStringLiteral("orders"),
                 EmbeddedScreen::MyOrders);
    addModal(QStringLiteral("Öneri-Şikayet"), QStringLiteral("feedback"), ModalScreen::Feedback);
    addModal(QStringLiteral("VELORA OTO"), QStringLiteral("about"), ModalScreen::About);
    addModal(QStringLiteral("Ayarlar"), QStringLiteral("settings"), ModalScreen::Theme);

    // The stretch pushes the narrower "Çıkış" button to the right edge.
    layout->addStretch(1);
    BarButton *exit =
        addBarButton(layout, QStringLiteral("Çıkış"), QStringLiteral("exit"), kExitButtonWidth);
    connect(exit, &QAbstractButton::clicked, this, &TB2BMain::confirmExit);
    return bar;
}

// The button starts with no icon; completeAppearance later sets one from the picture name recorded
// here.
BarButton *TB2BMain::addBarButton(QLayout *layout, const QString &caption, const QString &picture,
                                  int width)
{
    auto *button = new BarButton(QIcon(), caption, width, layout->parentWidget());
    layout->addWidget(button);
    m_barButtons.append(button);
    m_barPictures.append(picture);
    return button;
}

QWidget *TB2BMain::createContentHost()
{
    m_host = new ContentHost(this);
    m_host->setObjectName(QStringLiteral("contentHost"));
    auto *layout = new QHBoxLayout(m_host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The background takes the width the fixed 185-pixel ads column leaves.
    m_background = new PictureView(m_host);
    layout->addWidget(m_background, 1);

    m_adsColumn = new QWidget(m_host);
    m_adsColumn->setObjectName(QStringLiteral("adsColumn"));
    m_adsColumn->setFixedWidth(kAdsColumnWidth);
    layout->addWidget(m_adsColumn);

    // On each resize of the host, the screens that are showing are fitted to it again so they keep
    // covering it.
    connect(m_host, &ContentHost::resized, this, &TB2BMain::fitScreensToHost);
    return m_host;
}

QStatusBar *TB2BMain::createStatusBar()
{
    m_statusBar = new QStatusBar(this);
    m_statusBar->setFixedHeight(kStatusBarHeight);
    m_statusBar->setSizeGripEnabled(false);
    // Two fixed-width raised panels, then the stretching one, give m_statusPanels the indexes 0, 1
    // and 2.
    for (const int width : kStatusPanelWidths) {
        QLabel *panel = newStatusPanel(m_statusBar, true);
        panel->setFixedWidth(width);
        m_statusBar->addWidget(panel);
        m_statusPanels.append(panel);
    }
    QLabel *rest = newStatusPanel(m_statusBar, false);
    m_statusBar->addWidget(rest, 1);
    m_statusPanels.append(rest);

    // Added as a permanent widget, so it sits at the right end; it stays hidden until
    // setDemoMarkShown(true).
    m_demoMark = newStatusPanel(m_statusBar, true);
    m_demoMark->setText(QStringLiteral("DEMO"));
    m_demoMark->setAccessibleName(m_demoMark->text());
    m_demoMark->setToolTip(QStringLiteral("Örnek veritabanı kullanılıyor; siparişler ERP'ye "
                                          "gönderilmez."));
    m_demoMark->hide();
    m_statusBar->addPermanentWidget(m_demoMark);
    return m_statusBar;
}

void TB2BMain::setDemoMarkShown(bool shown)
{
    m_demoMark->setVisible(shown);
}

void TB2BMain::showInStatusBar(QWidget *widget)
{
    m_statusBar->addWidget(widget);
}

void TB2BMain::setStatusPanel(int panel, const QString &text)
{
    // panel must be 0, 1 or 2; at() does not check the index in release builds.
    m_statusPanels.at(panel)->setText(text);
}

QString TB2BMain::statusPanel(int panel) const
{
    return m_statusPanels.at(panel)->text();
}

QAbstractButton *TB2BMain::basketButton() const
{
    return m_basketButton;
}

void TB2BMain::clickSearchButton()
{
    m_searchButton->click();
}

void TB2BMain::setBackgroundPicture(const QPixmap &picture)
{
    m_background->setPicture(picture);
}

QWidget *TB2BMain::embeddedScreen(EmbeddedScreen screen) const
{
    // find, unlike operator[], adds no entry. A screen that has been deleted reads as null through
    // its QPointer.
    const auto found = m_embedded.find(screen);
    return found != m_embedded.end() ? found->second.data() : nullptr;
}

void TB2BMain::openSearch()
{
    // A showing search screen keeps its results; a hidden one is not
    // brought back but replaced.
    QPointer<QWidget> &search = m_embedded[EmbeddedScreen::Search];
    // search refers to the map entry itself, so the new screen takes the old one's place in
    // m_embedded.
    if (!search || search->isHidden())
        search = m_screens.create(EmbeddedScreen::Search, m_host);
    embed(search);
}

void TB2BMain::openFresh(EmbeddedScreen screen)
{
    // operator[] makes a null entry the first time a kind is asked for.
    QPointer<QWidget> &current = m_embedded[screen];
    if (current && !current->isHidden()) {
        // Deferred: the click that asks for the replacement may come from the
        // old screen itself.
        current->hide();
        current->deleteLater();
    }
    // A new screen is made even when the old one was hidden.
    current = m_screens.create(screen, m_host);
    embed(current);
}

void TB2BMain::embed(QWidget *screen)
{
    // setParent runs only for a screen that is not already a child of the host.
    if (screen->parentWidget() != m_host)
        screen->setParent(m_host);
    // Screens are stacked in the host: neither the background picture nor
    // a screen underneath may show through one.
    screen->setAutoFillBackground(true);
    // Covers the whole host, ads column included; raise puts it above the background and earlier
    // screens.
    screen->setGeometry(m_host->rect());
    screen->show();
    screen->raise();
}

void TB2BMain::fitScreensToHost()
{
    // Hidden screens are skipped; embed sets their geometry again when they are shown.
    for (const auto &[kind, screen] : m_embedded) {
        if (screen && !screen->isHidden())
            screen->setGeometry(m_host->rect());
    }
}

void TB2BMain::openModal(ModalScreen screen)
{
    // Modal windows are made once and reused, like the rest of the program's windows.
    std::unique_ptr<QDialog> &dialog = m_modal[screen];
    if (!dialog)
        dialog = m_screens.create(screen, this);
    // Asked again while it is open (the reply alert over the feedback list):
    // it is brought forward rather than run a second time inside itself.
    if (dialog->isVisible()) {
        dialog->raise();
        dialog->activateWindow();
        return;
    }
    // exec runs a nested event loop until the dialog closes.
    dialog->exec();
}

void TB2BMain::confirmExit()
{
    // The program ends only on a yes; a no leaves the window as it was.
    if (dialogs::dialogs().ask(QStringLiteral("Onay Penceresi"),
                               QStringLiteral("Program Kapatılıyor Onaylıyor musunuz?"),
                               dialogs::MessageIcon::None)) {
        endProgram();
    }
}

void TB2BMain::closeEvent(QCloseEvent *event)
{
    // Leave the keyboard as other programs expect it; "Çıkış" deliberately
    // does not do this.
    if (const auto capsOn = m_capsLock.isOn(); capsOn.value_or(false))
        m_capsLock.setOn(false);
    // Closing the window ends the program without asking, unlike "Çıkış".
    event->accept();
    endProgram();
}

void TB2BMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // shown is emitted only on the first show; later shows just pass through.
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    Q_EMIT shown();
}

void TB2BMain::endProgram()
{
    // The window does not quit on its own; whoever handles programEnding ends the run.
    Q_EMIT programEnding();
}

} // namespace b2b::shell
