#pragma once

#include <QWidget>

class QMenu;

namespace b2b::data {
class TDM;
}

namespace b2b::widgets {
class DataGrid;
}

namespace b2b::catalogue {

class ProductWindows;

// "Fırsat Ürünleri": the products with a campaign price, embedded into the
// main window. Every row opens the detail viewer, the picture window and
// the history in the mode "FIRSAT".
class TFirsatForm : public QWidget {
    Q_OBJECT

public:
    TFirsatForm(data::TDM &dm, ProductWindows &windows, QWidget *parent = nullptr);

    widgets::DataGrid *grid() const { return m_grid; }
    // The menu of a row's cell ("Ürün Görseli", "Stok Analizi") on the
    // current row; owned by this screen until the caller deletes it.
    QMenu *createRowMenu();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reload();
    void fitColumnsToContent();
    void openViewer(int sourceRow);
    void showRowMenu(const QPoint &viewportPos);

    data::TDM &m_dm;
    ProductWindows &m_windows;
    widgets::DataGrid *m_grid;
};

} // namespace b2b::catalogue
