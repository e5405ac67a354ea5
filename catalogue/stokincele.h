#pragma once

#include "catalogue/basketwriter.h"
#include "catalogue/openingmode.h"
#include "catalogue/productdetail.h"
#include "catalogue/quantitybox.h"
#include "core/locale/displayformat.h"

#include <QDialog>
#include <QHash>
#include <QTimer>
#include <functional>

class QGridLayout;
class QGroupBox;
class QLabel;
class QLayout;
class QPushButton;

namespace b2b::data {
class Dataset;
class TDM;
} // namespace b2b::data

namespace b2b::widgets {
class BusyState;
class PictureBox;
} // namespace b2b::widgets

namespace b2b::catalogue {

// "Ürün İncele": one product of a search result, a campaign or an
// advertisement with its picture, prices and discount, and the quantity
// to put into the basket. Opened on the current row of `source` in the
// mode "SEARCH", "FIRSAT" or "REKLAM"; every opening makes a new viewer.
// The opener shows it; it does not run its own event loop. "Sepete Ekle"
// runs as requests on the session thread (BasketWriter::add): the viewer
// keeps painting and takes no second add until the first has answered.
class TStokIncele : public QDialog {
    Q_OBJECT

public:
    // `userSlot` is the slot chosen at login, `adPictureId` the ad picture
    // last clicked (read in "REKLAM" only), `refreshBasketCounter` the main
    // window's basket counter refresh, run once a second after the close.
    TStokIncele(data::TDM &dm, OpeningMode mode, data::Dataset &source, int userSlot,
                int adPictureId, std::function<void()> refreshBasketCounter,
                QWidget *parent = nullptr);

    // Shows the source row and loads its picture; a picture that fails to
    // load is reported and the viewer stays usable for the basket add.
    void prepare();

    widgets::PictureBox *pictureBox() const { return m_picture; }
    QuantityBox *quantityBox() const { return m_quantity; }
    // Shown while the quantity box holds a decimal separator.
    QLabel *wholeNumberHint() const { return m_wholeNumberHint; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The value label beside a caption such as "Fiyatı :" (for
    // "Sipariş Miktarı :" the unit); null for an unknown caption.
    QLabel *valueLabel(const QString &caption) const { return m_values.value(caption); }
    const QTimer *counterTimer() const { return &m_counterTimer; }
    widgets::BusyState *busyState() const { return m_busy; }
    widgets::BusyState *pictureBusyState() const { return m_pictureBusy; }
    // From "Sepete Ekle" until its outcome is shown, the question included.
    bool isAdding() const { return m_adding; }

    void done(int result) override;

private:
    void setUpWindow();
    void setUpCounterTimer();
    QGroupBox *createPictureGroup();
    QGroupBox *createInfoGroup();
    QGroupBox *createOrderGroup();
    QLayout *createQuantityRow(const QString &caption, QWidget *group);
    QLayout *createButtons(QWidget *group);
    // A caption and its value label in `row` of `grid`; returns the value label.
    QLabel *addValueRow(QGridLayout *grid, int row, const QString &caption);

    void showRow();
    void loadPicture();
    void addToBasket();
    void addAnswered(data::Answer<AddResult> &answer);

    data::TDM &m_dm;
    OpeningMode m_mode;
    data::Dataset &m_source;
    int m_adPictureId;
    PictureLoader m_loader;
    std::function<void()> m_refreshBasketCounter;
    BasketWriter m_writer;
    bool m_adding = false;
    // The field each value label shows and the pattern it is written with.
    QList<DetailBinding> m_bindings;
    QHash<QString, locale::DisplayFormat> m_formats;

    widgets::PictureBox *m_picture = nullptr;
    QHash<QString, QLabel *> m_values;
    QuantityBox *m_quantity = nullptr;
    QLabel *m_wholeNumberHint = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_cancel = nullptr;
    widgets::BusyState *m_busy = nullptr;
    widgets::BusyState *m_pictureBusy = nullptr; // while the picture is read
    // Runs the basket counter refresh once, a second after the close.
    QTimer m_counterTimer;
};

} // namespace b2b::catalogue
