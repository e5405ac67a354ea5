#pragma once

#include <QObject>

namespace b2b::data {
class Connection;
}

namespace b2b::widgets {
class BusyState;
}

namespace b2b::shell {

class TB2BMain;

// The main window's word on a lost session, whatever screen's request lost
// it: while the connection opens a new one, the status bar says "Bağlantı
// yeniden kuruluyor…" with "İptal" (which cancels the request that waits)
// and the screens' area has the wait cursor. The ticker and the button bar
// keep theirs, so "Çıkış" and closing the window stay at hand; the
// connection's worker ends the attempts when the program ends.
class ReconnectStatus : public QObject {
    Q_OBJECT

public:
    ReconnectStatus(data::Connection &connection, TB2BMain &mainWindow);

    widgets::BusyState &busy() const { return *m_busy; }

private:
    data::Connection &m_connection;
    widgets::BusyState *m_busy;
};

} // namespace b2b::shell
