#pragma once

#include "catalogue/adcursor.h"
#include "data/connection.h"

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>
#include <optional>

namespace b2b::data {
class TDM;
}

namespace b2b::catalogue {

// What the background read of the ad pictures gave: the rows, or the
// database's message.
struct AdReadResult {
    QList<AdRow> rows;
    QString error;
};

// Reads every row of REKLAM_MEDIA over a connection of its own, built with
// the given factory and profile, so that the user-interface thread's
// connection is never used from two threads at once. Safe to run on any
// thread; never throws.
AdReadResult readAdPictures(const data::Connection::BackendFactory &factory,
                            const sql::ConnectionProfile &profile,
                            const sql::BackendOptions &options);

// The ad strip of the search screen: a cursor over the ad pictures that
// moves one step every ten seconds, and by hand with "previous" and "next".
// The pictures are read once, off the user-interface thread, when the first
// step finds the cursor closed; every later step only moves the cursor, on
// the user-interface thread.
class AdStrip : public QObject {
    Q_OBJECT

public:
    static constexpr int kStepIntervalMs = 10000;

    // `factory` builds the backend of the strip's own connection; the
    // profile and options are those of `dm.ByteData`.
    AdStrip(data::TDM &dm, data::Connection::BackendFactory factory, QObject *parent = nullptr);
    ~AdStrip() override;

    // The ad job: does one step unless the pictures are still being read.
    void start();
    bool isReading() const { return m_reading; }
    // True while the ten-second timer waits to run the next step.
    bool isStepArmed() const { return m_timer.isActive(); }

    const AdCursor &cursor() const { return m_cursor; }

    // The buttons: "previous" jumps from the start mark to the last picture,
    // "next" from the end mark to the first.
    void showPrevious();
    void showNext();

    // A click on the picture: opens DM.reklamurun on the advertised product
    // and returns the ad's ID, which becomes the current ad picture ID of the
    // detail viewer. Nothing happens without a current ad. Throws
    // DatabaseError.
    std::optional<int> openAdvertisedProduct();

Q_SIGNALS:
    // The cursor moved or was opened: show the current picture.
    void currentChanged();
    // Reading the pictures failed; the strip stays empty.
    void readFailed(const QString &message);

private:
    void step();
    void readFinished();

    data::TDM &m_dm;
    data::Connection::BackendFactory m_factory;
    AdCursor m_cursor;
    QTimer m_timer;
    QFutureWatcher<AdReadResult> m_reader;
    // From the launch of the read until its result is taken on this thread
    // (the future itself reports done before its result arrives here).
    bool m_reading = false;
};

} // namespace b2b::catalogue
