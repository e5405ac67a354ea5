/*
 * Shows the connection's reconnect attempts in the main window. A busy state over the content
 * host, with its line in the status bar, begins on reconnecting and ends on reconnectEnded.
 */
#include "app/shell/reconnectstatus.h"

#include "app/shell/b2bmain.h"
#include "app/shell/contenthost.h"
#include "data/connection.h"
#include "widgets/busystate.h"

namespace b2b::shell {

ReconnectStatus::ReconnectStatus(data::Connection &connection, TB2BMain &mainWindow)
    : m_connection(connection)
    , m_busy(new widgets::BusyState(mainWindow.contentHost()))
{
    mainWindow.showInStatusBar(m_busy->statusLine());
    // Both are said on the session thread and heard here queued, in order.
    connect(&connection, &data::Connection::reconnecting, this, [this] {
        m_busy->begin(widgets::BusyState::reconnectingText(), [this] {
            data::Worker &worker = m_connection.worker();
            // Cancel stops the request the worker is running, which is the one waiting on the lost
            // session.
            worker.cancel(worker.running());
        });
    });
    connect(&connection, &data::Connection::reconnectEnded, m_busy, &widgets::BusyState::end);
}

} // namespace b2b::shell
