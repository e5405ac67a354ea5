#pragma once

#include <QList>

namespace b2b::promotions {

// The tops of the ad panels in the ads column, which climb one pixel per
// step in an endless chain: a panel that reaches the turning height goes
// straight under its predecessor in the chain.
class AdChain {
public:
    static constexpr int kPanelHeight = 270;
    // The column sits two pixels inside the content host's bevels, and a
    // panel turns once it is 150 pixels above the column's top.
    static constexpr int kTurningTop = 2 - 150;

    // Every panel below the visible area, one under the other: panel i
    // (from 1) at the column's height + i × the panel height.
    void reset(int count, int columnHeight);
    void clear() { m_tops.clear(); }

    // One step: each panel in order moves up a pixel; one at the turning
    // height goes under its predecessor (the last panel for the first),
    // where panels after it have not moved yet in this step.
    void step();

    const QList<int> &tops() const { return m_tops; }
    int count() const { return int(m_tops.size()); }

private:
    QList<int> m_tops;
};

} // namespace b2b::promotions
