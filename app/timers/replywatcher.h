#pragma once

namespace b2b::data {
class TDM;
}

namespace b2b::timers {

// Watches for the supplier's answers to the dealer's suggestions and
// complaints. The known count is the highest number of answered messages
// seen in this run; only a count above it is news. Answers never become
// unanswered again, so a count that fell (rows written under another title,
// rows removed) and rose again below the known count is not news either.
class ReplyWatcher {
public:
    explicit ReplyWatcher(data::TDM &dm)
        : m_dm(dm)
    {}

    // The answered messages of the customer open in DM.Cari. Throws DatabaseError.
    int countAnswers();

    // Run at the main window's show: the count becomes the known count.
    // Throws DatabaseError (the caller then leaves the poll unstarted).
    void start();

    // One poll: true when the count rose above the known count, which then
    // follows it. Throws DatabaseError.
    bool poll();

    int knownCount() const { return m_known; }

private:
    data::TDM &m_dm;
    int m_known = 0;
};

} // namespace b2b::timers
