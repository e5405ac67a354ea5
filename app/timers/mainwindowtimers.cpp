#include "app/timers/mainwindowtimers.h"

#include "app/alert/desktopalert.h"
#include "app/shell/b2bmain.h"
#include "app/shell/basketstate.h"
#include "app/shell/tickerpanel.h"
#include "app/timers/tickerrefresh.h"
#include "data/datamodule.h"

namespace b2b::timers {

namespace {

constexpr int kBasketCounterDelay = 1000;
constexpr int kFirstAdsRebuild = 1000;
constexpr int kAdsRebuildPeriod = 900000;
constexpr int kFirstTickerRefresh = 1000;
constexpr int kTickerRefreshPeriod = 180000;
constexpr int kReplyPollPeriod = 60000;

} // namespace

MainWindowTimers::MainWindowTimers(data::TDM &dm, shell::TB2BMain &window, QObject *parent)
    : QObject(parent)
    , m_dm(dm)
    , m_window(window)
    , m_basket(dm)
    , m_replies(dm)
{
    m_basketCounter.setInterval(kBasketCounterDelay);
    connect(&m_basketCounter, &QTimer::timeout, this, &MainWindowTimers::refreshBasketCounter);

    m_adsRebuild.setInterval(kFirstAdsRebuild);
    connect(&m_adsRebuild, &QTimer::timeout, this, &MainWindowTimers::rebuildAds);
    m_adsRebuild.start();

    m_ticker.setInterval(kFirstTickerRefresh);
    connect(&m_ticker, &QTimer::timeout, this, &MainWindowTimers::refreshTicker);

    m_replyPoll.setInterval(kReplyPollPeriod);
    connect(&m_replyPoll, &QTimer::timeout, this, &MainWindowTimers::pollReplies);

    connect(&window, &shell::TB2BMain::shown, this, &MainWindowTimers::mainWindowShown);
}

void MainWindowTimers::requestBasketCounterRefresh()
{
    // A request while one is pending joins it rather than pushing it back.
    if (!m_basketCounter.isActive())
        m_basketCounter.start();
}

bool MainWindowTimers::sessionBusy() const
{
    return m_dm.ByteData.worker().isBusy();
}

void MainWindowTimers::refreshBasketCounter()
{
    // Still armed: the count comes a second later.
    if (sessionBusy())
        return;
    m_basketCounter.stop();
    m_window.basket().setLineCount(m_basket.count());
}

void MainWindowTimers::rebuildAds()
{
    if (sessionBusy())
        return;
    m_adsRebuild.setInterval(kAdsRebuildPeriod);
    Q_EMIT adsRebuildDue();
}

void MainWindowTimers::mainWindowShown()
{
    try {
        m_replies.start();
        m_replyPoll.start();
    } catch (const std::exception &) {
        // The alert is a convenience: without a first count there is nothing
        // to compare with, and the dealer is not bothered with why.
    }
    m_ticker.start();
}

void MainWindowTimers::refreshTicker()
{
    if (sessionBusy())
        return;
    // Stopped first: a failing refresh leaves the ticker timer off.
    m_ticker.stop();
    shell::TickerPanel *ticker = m_window.ticker();
    if (const auto text = newTickerText(m_dm, ticker->html()))
        ticker->setHtml(*text);
    m_ticker.setInterval(kTickerRefreshPeriod);
    m_ticker.start();
}

void MainWindowTimers::pollReplies()
{
    if (sessionBusy())
        return;
    // Stopped first: a failing poll stays off for the rest of the run.
    m_replyPoll.stop();
    if (m_replies.poll())
        showReplyAlert();
    m_replyPoll.start();
}

void MainWindowTimers::showReplyAlert()
{
    auto *alert = new alert::DesktopAlert(QStringLiteral("Velora Oto Şikayet-Önerinizi cevapladı."),
                                          QStringLiteral("Görüntülemek için tıklayınız."));
    connect(alert, &alert::DesktopAlert::clicked, this, &MainWindowTimers::replyAlertClicked);
    alert->popUp();
}

} // namespace b2b::timers
