#pragma once

#include "app/shell/frameclock.h"
#include "app/shell/screenfactory.h"
#include "core/settings/programfolders.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

class QAbstractButton;
class QDialog;
class QLabel;
class QStatusBar;

namespace b2b::platform {
class CapsLock;
}

namespace b2b::shell {

class BarButton;
class BasketState;
class ContentHost;
class PictureView;
class TickerPanel;

// The main window: ticker, button bar, the content host with the embedded
// working screens, and the status bar. It stays for the whole run.
class TB2BMain : public QWidget {
    Q_OBJECT
public:
    // Creating the window switches Caps Lock on and makes sure the picture
    // cache folder exists.
    TB2BMain(const settings::ProgramFolders &folders, platform::CapsLock &capsLock,
             QWidget *parent = nullptr);
    ~TB2BMain() override;

    // The window is made before the login dialog but shown only after it:
    // what only its sight needs (its design font, the bar's pictures, the
    // background banner, the status bar's marks) is given here, once, after
    // the login dialog is on screen, and at the latest before the window
    // shows.
    void completeAppearance();
    void setVisible(bool visible) override;

    const settings::ProgramFolders &folders() const { return m_folders; }

    // Where the subsystems register their screens.
    ScreenFactory &screens() { return m_screens; }

    // Status bar panels 0 (customer code), 1 (customer name), 2 (balance).
    void setStatusPanel(int panel, const QString &text);
    QString statusPanel(int panel) const;
    // The status bar's "DEMO" mark, shown while the embedded demo database is
    // in use so that nobody takes it for the ERP.
    void setDemoMarkShown(bool shown);
    // Places a widget of the window's own (a wait's status line) in the
    // status bar, after the panels.
    void showInStatusBar(QWidget *widget);
    QLabel *demoMark() const { return m_demoMark; }

    // The number of basket lines, which the "Sepetim" button shows.
    BasketState &basket() { return *m_basket; }
    // The "Sepetim" button, whose caption is the basket counter.
    QAbstractButton *basketButton() const;
    // The buttons of the bar, in order from the left, "Çıkış" last.
    QList<QAbstractButton *> barButtons() const { return m_barButtons; }
    void clickSearchButton();

    ContentHost *contentHost() const { return m_host; }
    QWidget *adsColumn() const { return m_adsColumn; }
    TickerPanel *ticker() const { return m_ticker; }
    // The clock everything that moves on the window moves on.
    FrameClock &frameClock() { return m_frames; }
    void setBackgroundPicture(const QPixmap &picture);

    // The embedded screen of that kind, if one exists (showing or not).
    QWidget *embeddedScreen(EmbeddedScreen screen) const;

    void openSearch();
    // Replaces a showing screen of that kind with a new one.
    void openFresh(EmbeddedScreen screen);
    void openModal(ModalScreen screen);
    // "Çıkış": ends the program after the user confirms.
    void confirmExit();

Q_SIGNALS:
    // The user ended the program ("Çıkış" confirmed, or the window closed);
    // the program's entry point ends the event loop on it.
    void programEnding();
    // The window was shown for the first time (after the login): the
    // reply count and the ticker start from here.
    void shown();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *createTicker();
    QWidget *createButtonBar();
    QWidget *createContentHost();
    QStatusBar *createStatusBar();
    BarButton *addBarButton(QLayout *layout, const QString &caption, const QString &picture,
                            int width);
    QStringList m_barPictures; // of each bar button, in order
    void embed(QWidget *screen);
    void fitScreensToHost();
    void endProgram();

    settings::ProgramFolders m_folders;
    platform::CapsLock &m_capsLock;
    ScreenFactory m_screens;
    FrameClock m_frames{*this};
    BasketState *m_basket = nullptr;
    TickerPanel *m_ticker = nullptr;
    ContentHost *m_host = nullptr;
    QWidget *m_adsColumn = nullptr;
    PictureView *m_background = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QList<QLabel *> m_statusPanels;
    QLabel *m_demoMark = nullptr;
    QList<QAbstractButton *> m_barButtons;
    BarButton *m_searchButton = nullptr;
    BarButton *m_basketButton = nullptr;
    std::map<EmbeddedScreen, QPointer<QWidget>> m_embedded;
    std::map<ModalScreen, std::unique_ptr<QDialog>> m_modal;
    bool m_shownBefore = false;
    bool m_appearanceComplete = false;
};

} // namespace b2b::shell
