#pragma once

#include <QDialog>

namespace b2b::data {
class Dataset;
}

namespace b2b::widgets {
class DataGrid;
}

namespace b2b::account {

// "Fatura Detayları": the lines of one invoice of the statement, read-only,
// with the totals of the amounts in the footer.
class TFatDetay : public QDialog {
    Q_OBJECT

public:
    TFatDetay(data::Dataset &lines, QWidget *parent = nullptr);

    widgets::DataGrid *grid() const { return m_grid; }

private:
    widgets::DataGrid *m_grid;
};

} // namespace b2b::account
