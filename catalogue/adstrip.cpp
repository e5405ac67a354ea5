/*
 * Drives the ad strip. The first step reads every ad row on a worker thread over a connection of
 * its own, and the watcher's finished signal opens the cursor on those rows; later timed steps and
 * the two buttons only move the cursor and emit currentChanged. The single-shot timer is re-armed
 * after each timed step and after a good read, so a failed read stops the cycle until start() is
 * called again. The manual buttons wrap around the rows without touching the timer.
 */
#include "catalogue/adstrip.h"

#include "data/datamodule.h"
#include "data/sql/databaseerror.h"
#include "data/statements/catalogue.h"

#include <QtConcurrent/QtConcurrentRun>

namespace b2b::catalogue {

AdReadResult readAdPictures(const data::Connection::BackendFactory &factory,
                            const sql::ConnectionProfile &profile,
                            const sql::BackendOptions &options)
{
    try {
        data::Connection connection(factory);
        connection.setProfile(profile);
        connection.setOptions(options);
        const sql::ExecResult result =
            connection.execute(statements::text(statements::Id::AdPictures), {});
        AdReadResult read;
        if (result.resultSets.isEmpty())
            return read;
        const sql::ResultSet &set = result.resultSets.constFirst();
        const int id = set.columnIndex(u"ID");
        const int product = set.columnIndex(u"STOKID");
        const int picture = set.columnIndex(u"PICTURE");
        // Any missing column turns the whole read into an error with no rows, so the strip is not
        // opened on part of the table.
        if (id < 0 || product < 0 || picture < 0)
            return {{},
                    QStringLiteral("REKLAM_MEDIA tablosunda ID, STOKID ve PICTURE sütunları "
                                   "bulunamadı.")};
        read.rows.reserve(set.rows.size());
        for (const QVariantList &row : set.rows)
            read.rows.append(
                {row.at(id).toInt(), row.at(product).toInt(), row.at(picture).toByteArray()});
        return read;
    } catch (const sql::DatabaseError &error) {
        // Only a DatabaseError becomes the error message of the result.
        return {{}, error.message()};
    }
}

AdStrip::AdStrip(data::TDM &dm, data::Connection::BackendFactory factory, QObject *parent)
    : QObject(parent)
    , m_dm(dm)
    , m_factory(std::move(factory))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kStepIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &AdStrip::start);
    connect(&m_reader, &QFutureWatcher<AdReadResult>::finished, this, &AdStrip::readFinished);
}

AdStrip::~AdStrip()
{
    // The reader owns nothing of ours, but its result must not arrive at a
    // strip that is gone.
    m_reader.disconnect(this);
    // Blocks until a running read ends, so no worker is left running after the strip is gone.
    m_reader.waitForFinished();
}

void AdStrip::start()
{
    if (isReading())
        return;
    step();
}

void AdStrip::step()
{
    if (!m_cursor.isOpen()) {
        m_reading = true;
        m_reader.setFuture(QtConcurrent::run(&readAdPictures, m_factory, m_dm.ByteData.profile(),
                                             m_dm.ByteData.options()));
        return;
    }
    // At the end mark the step wraps to the first row; because next() on the last row only sets
    // the end mark, the last picture stays for two periods.
    if (m_cursor.atEnd())
        m_cursor.first();
    else
        m_cursor.next();
    Q_EMIT currentChanged();
    m_timer.start();
}

void AdStrip::readFinished()
{
    // Cleared before the result is taken, so a later start() can launch a new read when this one
    // failed and left the cursor closed.
    m_reading = false;
    AdReadResult result = m_reader.result();
    if (!result.error.isEmpty()) {
        // No timer: a broken table would otherwise report itself every ten
        // seconds. The next show of the search screen tries again.
        Q_EMIT readFailed(result.error);
        return;
    }
    m_cursor.open(std::move(result.rows));
    Q_EMIT currentChanged();
    m_timer.start();
}

void AdStrip::showPrevious()
{
    if (m_cursor.atStart())
        m_cursor.last();
    else
        m_cursor.prior();
    Q_EMIT currentChanged();
}

void AdStrip::showNext()
{
    if (m_cursor.atEnd())
        m_cursor.first();
    else
        m_cursor.next();
    Q_EMIT currentChanged();
}

std::optional<int> AdStrip::openAdvertisedProduct()
{
    const AdRow *ad = m_cursor.current();
    if (!ad)
        return std::nullopt;
    data::StoredProc &product = m_dm.reklamurun;
    product.close();
    product.params().clearValues();
    product.setParam(u"@carigrupid", m_dm.Cari.fieldByName(u"ID"));
    product.setParam(u"@SFIELD", ad->productId);
    product.open();
    return ad->id;
}

} // namespace b2b::catalogue
