#pragma once

#include <QDockWidget>
#include <functional>

class QMenu;

namespace b2b::data {
class TDM;
}

namespace b2b::widgets {
class BusyState;
class DataGrid;
} // namespace b2b::widgets

namespace b2b::catalogue {

class BasketWriter;

// The search screen's "Sepetim" panel: the basket lines in a read-only grid
// with the total under "Tutar", and the commands "Miktar Değiştir" and "Sil"
// on the current line (its two button columns and its context menu). It
// floats over the screen and docks to its edges. Both commands ask the
// dealer, then write as one request on the session thread while the panel
// keeps painting; meanwhile its grid takes no second command.
class BasketPanel : public QDockWidget {
    Q_OBJECT

public:
    static constexpr int kChangeQuantityColumn = 6;
    static constexpr int kDeleteColumn = 7;

    BasketPanel(data::TDM &dm, BasketWriter &writer, QWidget *parent = nullptr);

    widgets::DataGrid *grid() const { return m_grid; }
    widgets::BusyState *busyState() const { return m_busy; }
    // The grid's context menu, owned by `parent`.
    QMenu *createContextMenu(QWidget *parent);

    void changeQuantity();
    void deleteLine();

private:
    void onButtonClicked(int column, int sourceRow);

    data::TDM &m_dm;
    BasketWriter &m_writer;
    widgets::DataGrid *m_grid;
    widgets::BusyState *m_busy = nullptr;
};

} // namespace b2b::catalogue
