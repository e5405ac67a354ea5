/*
 * Builds the "Ürün İncele" dialog and drives its two asynchronous jobs. The constructor places the
 * picture group on the left and the info and order groups on the right, recording each caption's
 * value label in m_values. prepare() fills those labels from the source's current row, keeps them
 * following row changes, starts the picture read and focuses the quantity. The picture read and
 * the basket add each have their own BusyState, so a slow picture never blocks the add. Every
 * close passes through done(), which starts a one-shot timer that runs the basket counter refresh
 * a second later.
 */
#include "catalogue/stokincele.h"

#include "catalogue/basketwriter.h"
#include "catalogue/productsearch.h"
#include "catalogue/quantity.h"
#include "core/dialogs/dialogservice.h"
#include "core/dialogs/errorreport.h"
#include "data/datamodule.h"
#include "data/dataset.h"
#include "data/sql/databaseerror.h"
#include "widgets/busyrequest.h"
#include "widgets/busystate.h"
#include "widgets/designfont.h"
#include "widgets/picturebox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace b2b::catalogue {

namespace {

constexpr QSize kWindowSize(974, 444);
constexpr int kPictureWidth = 420;
// The delay between the close and the basket counter refresh.
constexpr int kCounterDelayMs = 1000;

// The patterns the source datasets give their price fields: a search
// result (and the advertised product, which has its shape) its grid's,
// the campaign products their lira price's.
QHash<QString, locale::DisplayFormat> sourceFormats(OpeningMode mode)
{
    QHash<QString, locale::DisplayFormat> formats;
    switch (mode) {
    case OpeningMode::Search:
    case OpeningMode::Reklam:
        for (const auto &[field, pattern] : searchFieldFormats())
            formats.insert(field, locale::DisplayFormat(pattern));
        break;
    case OpeningMode::Firsat:
        formats.insert(QStringLiteral("DOVIZLITL"),
                       locale::DisplayFormat(QStringLiteral("#.00 TL")));
        break;
    // No patterns here, so showRow writes each field with a default-constructed DisplayFormat
    // taken from QHash::value.
    case OpeningMode::Sepet:
        break;
    }
    return formats;
}

QLabel *makeCaptionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(16);
    font.setBold(true);
    font.setUnderline(true);
    label->setFont(font);
    return label;
}

// Bold 15-pixel text in the palette's link colour, selectable with the mouse so a code or price
// can be copied.
QLabel *makeValueLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(15);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
    label->setPalette(palette);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// `source` is held by reference and read again on every row change, so it has to outlive the
// viewer. The bindings and formats are fixed here from the mode.
TStokIncele::TStokIncele(data::TDM &dm, OpeningMode mode, data::Dataset &source, int userSlot,
                         int adPictureId, std::function<void()> refreshBasketCounter,
                         QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_dm(dm)
    , m_mode(mode)
    , m_source(source)
    , m_adPictureId(adPictureId)
    , m_loader(dm, userSlot)
    , m_refreshBasketCounter(std::move(refreshBasketCounter))
    , m_writer(dm)
    , m_bindings(detailBindings(mode))
    , m_formats(sourceFormats(mode))
{
    setUpWindow();
    setUpCounterTimer();
    // Made in reading order, which is also the order Tab walks.
    QGroupBox *picture = createPictureGroup();
    auto *right = new QVBoxLayout;
    right->addWidget(createInfoGroup(), 1);
    right->addWidget(createOrderGroup());
    // The controls that would start a second add, and "İptal", which
    // would close the viewer on an add that goes on: disabled together, so
    // that Enter finds no button to press while the add waits.
    m_busy = new widgets::BusyState(this);
    // This has to come after createOrderGroup(), which is what creates these three controls.
    m_busy->setControls({m_add, m_quantity, m_cancel});
    right->addWidget(m_busy->statusLine());
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(right, 1);
}

void TStokIncele::setUpWindow()
{
    setObjectName(QStringLiteral("StokIncele"));
    setWindowTitle(QStringLiteral("Ürün İncele"));
    setFont(widgets::designFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(kWindowSize);
}

void TStokIncele::setUpCounterTimer()
{
    // Single-shot, so each close runs one refresh; a start while the timer is pending only
    // postpones it.
    m_counterTimer.setSingleShot(true);
    m_counterTimer.setInterval(kCounterDelayMs);
    connect(&m_counterTimer, &QTimer::timeout, this, [this] {
        // The refresh may be empty when the opener passes none.
        if (m_refreshBasketCounter)
            m_refreshBasketCounter();
    });
}

QGroupBox *TStokIncele::createPictureGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Ürün Resmi"), this);
    group->setFixedWidth(kPictureWidth);
    m_picture = new widgets::PictureBox(group);
    m_picture->setCutOffered(true);
    // The picture's own wait: the quantity and "Sepete Ekle" stay usable
    // while it is read.
    m_pictureBusy = new widgets::BusyState(group);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(m_picture);
    layout->addWidget(m_pictureBusy->statusLine());
    return group;
}

QGroupBox *TStokIncele::createInfoGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Ürün Bilgileri"), this);
    auto *layout = new QGridLayout(group);
    // Column 1 takes the spare width, and every info value wraps, so a long name grows downward
    // instead of pushing the group wider.
    layout->setColumnStretch(1, 1);
    int row = 0;
    for (const QString &caption :
         {QStringLiteral("Ürün Kodu :"), QStringLiteral("Ürün Adı :"), QStringLiteral("Markası :"),
          QStringLiteral("Fiyatı :"), QStringLiteral("Oem Numarası :")})
        addValueRow(layout, row++, caption)->setWordWrap(true);
    return group;
}

QGroupBox *TStokIncele::createOrderGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Sipariş Detayları"), this);
    auto *layout = new QGridLayout(group);
    // Captions sit in column 0 and values in column 1; the buttons fill column 2 across all three
    // rows.
    addValueRow(layout, 0, QStringLiteral("İskonto Oranı :"));
    addValueRow(layout, 1, QStringLiteral("Net Fiyatı :"));
    const QString quantityCaption = QStringLiteral("Sipariş Miktarı :");
    layout->addWidget(makeCaptionLabel(quantityCaption, group), 2, 0);
    layout->addLayout(createQuantityRow(quantityCaption, group), 2, 1);
    layout->addLayout(createButtons(group), 0, 2, 3, 1);
    layout->setColumnStretch(1, 1);
    return group;
}

QLayout *TStokIncele::createQuantityRow(const QString &caption, QWidget *group)
{
    m_quantity = new QuantityBox(kQuantityLimit, group);
    m_quantity->setObjectName(QStringLiteral("quantityBox"));
    m_quantity->setAccessibleName(caption);
    m_quantity->setValue(1);
    m_quantity->setMinimumWidth(100);
    QLabel *unit = makeValueLabel(group);
    // Stored under the quantity caption, so valueLabel("Sipariş Miktarı :") returns this unit
    // label, while the caption text also becomes the box's accessible name.
    m_values.insert(caption, unit);
    // A fraction in the box is never cut off or joined to the number; the
    // box says why at once, before the add refuses it.
    m_wholeNumberHint = new QLabel(QString::fromUtf16(kWholeNumberMessage), group);
    m_wholeNumberHint->setObjectName(QStringLiteral("wholeNumberHint"));
    QPalette palette = m_wholeNumberHint->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    m_wholeNumberHint->setPalette(palette);
    m_wholeNumberHint->hide();
    connect(m_quantity, &QuantityBox::textChanged, m_wholeNumberHint,
            [hint = m_wholeNumberHint](const QString &text) {
                // Checked on every text change, so the hint appears and disappears as the dealer
                // types.
                hint->setVisible(readsAsFraction(text));
            });
    auto *row = new QHBoxLayout;
    row->addWidget(m_quantity);
    row->addWidget(unit);
    row->addWidget(m_wholeNumberHint);
    row->addStretch(1);
    return row;
}

QLayout *TStokIncele::createButtons(QWidget *group)
{
    // Enter in the quantity box reaches the dialog, which presses the
    // default button: the add.
    m_add = new QPushButton(QStringLiteral("Sepete Ekle"), group);
    m_add->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("İptal"), group);
    connect(m_add, &QPushButton::clicked, this, &TStokIncele::addToBasket);
    // Both reject() here and accept() after an add end in done(), which starts the counter timer.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    return buttons;
}

QLabel *TStokIncele::addValueRow(QGridLayout *grid, int row, const QString &caption)
{
    // The layout was built on its group box, so its parent widget is that box; the labels become
    // the box's children.
    QWidget *group = grid->parentWidget();
    grid->addWidget(makeCaptionLabel(caption, group), row, 0);
    QLabel *value = makeValueLabel(group);
    m_values.insert(caption, value);
    grid->addWidget(value, row, 1);
    return value;
}

void TStokIncele::prepare()
{
    showRow();
    // With UniqueConnection a second prepare() adds no duplicate connections. Opening or closing
    // the dataset also rewrites the labels.
    connect(&m_source, &data::Dataset::currentRowChanged, this, &TStokIncele::showRow,
            Qt::UniqueConnection);
    connect(&m_source, &data::Dataset::opened, this, &TStokIncele::showRow, Qt::UniqueConnection);
    connect(&m_source, &data::Dataset::closed, this, &TStokIncele::showRow, Qt::UniqueConnection);
    loadPicture();
    m_quantity->setFocus();
    // With the default 1 selected, the first digit typed replaces it.
    m_quantity->selectAll();
}

void TStokIncele::done(int result)
{
    QDialog::done(result);
    m_counterTimer.start();
}

void TStokIncele::showRow()
{
    // Every binding's caption must have been created by addValueRow or createQuantityRow, or the
    // label is null. A binding without a field blanks its label.
    for (const DetailBinding &binding : std::as_const(m_bindings)) {
        QLabel *label = m_values.value(binding.caption);
        label->setText(
            binding.field.isEmpty()
                ? QString()
                : m_formats.value(binding.field).format(m_source.fieldByName(binding.field)));
    }
}

void TStokIncele::loadPicture()
{
    widgets::requestWhileBusy(
        *m_pictureBusy, {widgets::BusyState::queryingText()}, m_dm.ByteData, this,
        [read = m_loader.viewerRead(m_mode, m_source, m_adPictureId)](data::Connection &session) {
            return PictureLoader::runRead(read, session);
        },
        [this](data::Answer<ProductPicture> &answer) {
            // The viewer was closed meanwhile: nothing to show or tell.
            if (!isVisible())
                return;
            // On a database error this stays a default ProductPicture, so the box is still given
            // its image and message after the report.
            ProductPicture picture;
            try {
                picture = answer.value();
            } catch (const sql::DatabaseError &error) {
                dialogs::reportError(error.message());
            }
            m_picture->setImage(picture.image);
            m_picture->setPlaceholderText(picture.message());
        });
}

void TStokIncele::addToBasket()
{
    // A queued second press adds nothing.
    if (m_adding)
        return;
    // prepareAdd checks the mode, row and quantity text. With no add and an empty refusal, the
    // press ends silently.
    const AddStart start = m_writer.prepareAdd(m_mode, m_source, m_quantity->text());
    if (!start.add) {
        if (!start.refusal.isEmpty())
            dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), start.refusal);
        return;
    }
    // Set before the request starts, so a press queued behind this one returns at once.
    m_adding = true;
    m_busy->begin(widgets::BusyState::sendingText());
    m_writer.add(*start.add, this,
                 widgets::askBetweenRequests(*m_busy, widgets::BusyState::sendingText()),
                 [this](data::Answer<AddResult> &answer) { addAnswered(answer); });
}

void TStokIncele::addAnswered(data::Answer<AddResult> &answer)
{
    // Done before any early return, so a cancelled or failing add still unlocks the controls and
    // accepts the next press.
    m_busy->end();
    m_adding = false;
    if (answer.isCancelled())
        return;
    std::optional<AddResult> result;
    // If value() throws, the failure is reported and result stays empty.
    dialogs::reportingFailure([&] { result = answer.value(); });
    if (!result)
        return;
    if (!result->refusal.isEmpty())
        dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), result->refusal);
    // A viewer closed while the add ran has had its close already.
    if (result->outcome != AddOutcome::NotAdded && isVisible())
        accept();
}

} // namespace b2b::catalogue
