#pragma once

#include "app/promotions/adchain.h"
#include "app/promotions/adsource.h"

#include <QList>
#include <QObject>
#include <functional>

class QFrame;
class QWidget;

namespace b2b::shell {
class FrameClock;
}

namespace b2b::promotions {

// Fills the main window's ads column with the supplier's ad panels and
// moves them up on the window's frame clock, one pixel per step. The
// chain's positions advance on every frame, but panels are moved only while
// the column can be seen: covered by a screen, a frame costs next to
// nothing.
class AdsColumn : public QObject {
    Q_OBJECT

public:
    // `openProduct` shows the product the dealer clicked, loaded into
    // DM.reklamurun.
    AdsColumn(QWidget *column, AdSource source, shell::FrameClock &clock,
              std::function<void()> openProduct, QObject *parent = nullptr);

    // Replaces the panels with the ads read now and starts the scroll; a
    // picture that cannot be loaded ends the rebuild at that ad, reported,
    // with the scroll left as it was. A database error is reported.
    void rebuild();
    // Moves the chain on by `steps` steps.
    void advance(int steps);
    // True while the panels ask the clock for frames.
    bool isScrolling() const;
    // An ad picture was clicked.
    void openAd(int productId);

    QList<QFrame *> panels() const { return m_panels; }
    const AdChain &chain() const { return m_chain; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFrame *createPanel(const Ad &ad, int position, int top);
    bool canBeSeen() const;
    void placePanels();

    QWidget *m_column;
    AdSource m_source;
    shell::FrameClock &m_clock;
    std::function<void()> m_openProduct;
    AdChain m_chain;
    QList<QFrame *> m_panels;
};

} // namespace b2b::promotions
