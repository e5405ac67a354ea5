#pragma once

#include <QString>

namespace b2b::data {
class TDM;
}

namespace b2b::timers {

// The basket counter: the number of the current customer's basket lines,
// which the "Sepetim" buttons show.
class BasketCounter {
public:
    explicit BasketCounter(data::TDM &dm)
        : m_dm(dm)
    {}

    // Counts the lines of the customer open in DM.Cari. Throws DatabaseError.
    int count();

private:
    data::TDM &m_dm;
};

} // namespace b2b::timers
