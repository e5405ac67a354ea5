/*
 * Keeps ad panel tops in an endless upward chain, one pixel per step.
 */
#include "app/promotions/adchain.h"

namespace b2b::promotions {

void AdChain::reset(int count, int columnHeight)
{
    m_tops.clear();
    for (int i = 1; i <= count; ++i)
        m_tops.append(columnHeight + i * kPanelHeight);
}

void AdChain::step()
{
    const qsizetype count = m_tops.size();
    for (qsizetype k = 0; k < count; ++k) {
        int &top = m_tops[k];
        --top;
        // Index 0 goes under the last panel, which has not moved yet in this step.
        if (top == kTurningTop)
            top = m_tops[k == 0 ? count - 1 : k - 1] + kPanelHeight;
    }
}

} // namespace b2b::promotions
