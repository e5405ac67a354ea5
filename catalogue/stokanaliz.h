#pragma once

#include "catalogue/openingmode.h"

#include <QDialog>

class QGroupBox;
class QPushButton;

namespace b2b::data {
class Dataset;
class TDM;
} // namespace b2b::data

namespace b2b::widgets {
class DataGrid;
}

namespace b2b::catalogue {

// "Ürünle İlgili Geçmiş Hareketlerim": the dealer's own invoiced movements
// of one product. The opener prepares it for its current row and shows it
// application-modal.
class TStokAnaliz : public QDialog {
    Q_OBJECT

public:
    explicit TStokAnaliz(data::TDM &dm, QWidget *parent = nullptr);

    // Loads the history of the product of `source`'s current row. A failing
    // query is reported and leaves the window with an empty grid.
    void prepare(OpeningMode mode, const data::Dataset &source);

    widgets::DataGrid *grid() const { return m_grid; }
    QGroupBox *productGroup() const { return m_productGroup; }
    QPushButton *closeButton() const { return m_closeButton; }

private:
    data::TDM &m_dm;
    QGroupBox *m_productGroup;
    widgets::DataGrid *m_grid;
    QPushButton *m_closeButton;
};

} // namespace b2b::catalogue
