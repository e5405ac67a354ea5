#include "data/detailfollower.h"

#include "data/dataset.h"
#include "data/request.h"

namespace b2b::data {

DetailFollower::DetailFollower(Connection &connection, Dataset &detail, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_detail(&detail)
{
    detail.attachFollower();
    if (Dataset *master = detail.master())
        connect(master, &Dataset::currentRowChanged, this, &DetailFollower::masterMoved);
}

DetailFollower::~DetailFollower()
{
    if (m_detail)
        m_detail->detachFollower();
}

void DetailFollower::refresh()
{
    m_following = true;
    m_detail->close();
    // One read at a time: a move while one is under way is caught up with
    // when its answer comes.
    if (!isReading())
        read();
}

void DetailFollower::stop()
{
    m_following = false;
}

void DetailFollower::masterMoved()
{
    if (m_following)
        refresh();
}

void DetailFollower::read()
{
    const Dataset *master = m_detail->master();
    if (!master || !master->isOpen())
        return;
    const QVariant askedFor = m_detail->masterKey();
    const Fetch fetch = m_detail->fetchRequest();
    m_reading = request(
        m_connection, this, [fetch](Connection &connection) { return fetch.run(connection); },
        [this, askedFor](Answer<Fetched> &answer) {
            m_reading = 0;
            if (!m_detail || !m_following || answer.isCancelled())
                return;
            if (m_detail->masterKey() != askedFor) {
                // The dealer has moved on: these rows belong to a row left behind.
                read();
                return;
            }
            try {
                m_detail->applyFetch(std::move(answer.value()));
            } catch (const sql::DatabaseError &error) {
                Q_EMIT failed(error.message());
            }
        });
}

} // namespace b2b::data
