#include "catalogue/stokincele.h"

#include "app/dialogs/errorreport.h"
#include "catalogue/basketwriter.h"
#include "catalogue/productsearch.h"
#include "data/dataset.h"
#include "data/sql/databaseerror.h"
#include "widgets/designfont.h"
#include "widgets/picturebox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace b2b::catalogue {

namespace {

constexpr QSize kWindowSize(974, 444);
constexpr int kPictureWidth = 420;
constexpr int kCounterDelayMs = 1000;
// The quantity box takes any whole number; whether it can be ordered is
// the basket add's to say, with its own message.
constexpr int kQuantityLimit = 999999;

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
    , m_bindings(detailBindings(mode))
    , m_formats(sourceFormats(mode))
{
    setObjectName(QStringLiteral("StokIncele"));
    setWindowTitle(QStringLiteral("Ürün İncele"));
    setFont(widgets::designFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(kWindowSize);

    m_counterTimer.setSingleShot(true);
    m_counterTimer.setInterval(kCounterDelayMs);
    connect(&m_counterTimer, &QTimer::timeout, this, [this] {
        if (m_refreshBasketCounter)
            m_refreshBasketCounter();
    });

    auto *pictureGroup = new QGroupBox(QStringLiteral("Ürün Resmi"), this);
    pictureGroup->setFixedWidth(kPictureWidth);
    m_picture = new widgets::PictureBox(pictureGroup);
    m_picture->setCutOffered(true);
    auto *pictureLayout = new QVBoxLayout(pictureGroup);
    pictureLayout->addWidget(m_picture);

    auto addValueRow = [this](QGridLayout *grid, int row, const QString &caption) {
        QWidget *group = grid->parentWidget();
        grid->addWidget(makeCaptionLabel(caption, group), row, 0);
        QLabel *value = makeValueLabel(group);
        m_values.insert(caption, value);
        grid->addWidget(value, row, 1);
        return value;
    };

    auto *infoGroup = new QGroupBox(QStringLiteral("Ürün Bilgileri"), this);
    auto *infoLayout = new QGridLayout(infoGroup);
    infoLayout->setColumnStretch(1, 1);
    int row = 0;
    for (const QString &caption :
         {QStringLiteral("Ürün Kodu :"), QStringLiteral("Ürün Adı :"), QStringLiteral("Markası :"),
          QStringLiteral("Fiyatı :"), QStringLiteral("Oem Numarası :")})
        addValueRow(infoLayout, row++, caption)->setWordWrap(true);

    auto *orderGroup = new QGroupBox(QStringLiteral("Sipariş Detayları"), this);
    auto *orderLayout = new QGridLayout(orderGroup);
    addValueRow(orderLayout, 0, QStringLiteral("İskonto Oranı :"));
    addValueRow(orderLayout, 1, QStringLiteral("Net Fiyatı :"));
    orderLayout->addWidget(makeCaptionLabel(QStringLiteral("Sipariş Miktarı :"), orderGroup), 2, 0);
    m_quantity = new QSpinBox(orderGroup);
    m_quantity->setObjectName(QStringLiteral("quantityBox"));
    m_quantity->setRange(-kQuantityLimit, kQuantityLimit);
    m_quantity->setValue(1);
    m_quantity->setMinimumWidth(100);
    QLabel *unit = makeValueLabel(orderGroup);
    m_values.insert(QStringLiteral("Sipariş Miktarı :"), unit);
    auto *quantityRow = new QHBoxLayout;
    quantityRow->addWidget(m_quantity);
    quantityRow->addWidget(unit);
    quantityRow->addStretch(1);
    orderLayout->addLayout(quantityRow, 2, 1);

    // Enter in the quantity box reaches the dialog, which presses the
    // default button: the add.
    m_add = new QPushButton(QStringLiteral("Sepete Ekle"), orderGroup);
    m_add->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("İptal"), orderGroup);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    orderLayout->addLayout(buttons, 0, 2, 3, 1);
    orderLayout->setColumnStretch(1, 1);
    connect(m_add, &QPushButton::clicked, this, &TStokIncele::addToBasket);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *right = new QVBoxLayout;
    right->addWidget(infoGroup, 1);
    right->addWidget(orderGroup);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(pictureGroup);
    layout->addLayout(right, 1);
}

void TStokIncele::prepare()
{
    showRow();
    connect(&m_source, &data::Dataset::currentRowChanged, this, &TStokIncele::showRow,
            Qt::UniqueConnection);
    connect(&m_source, &data::Dataset::opened, this, &TStokIncele::showRow, Qt::UniqueConnection);
    connect(&m_source, &data::Dataset::closed, this, &TStokIncele::showRow, Qt::UniqueConnection);
    loadPicture();
    m_quantity->setFocus();
    m_quantity->selectAll();
}

void TStokIncele::done(int result)
{
    QDialog::done(result);
    m_counterTimer.start();
}

void TStokIncele::showRow()
{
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
    ProductPicture picture;
    try {
        picture = m_loader.viewerPicture(m_mode, m_source, m_adPictureId);
    } catch (const sql::DatabaseError &error) {
        dialogs::reportError(error.message());
    }
    m_picture->setImage(picture.image);
    m_picture->setPlaceholderText(picture.message());
}

void TStokIncele::addToBasket()
{
    AddOutcome outcome = AddOutcome::NotAdded;
    try {
        outcome = BasketWriter(m_dm).addFromViewer(m_mode, m_source, m_quantity->text());
    } catch (const sql::DatabaseError &error) {
        dialogs::reportError(error.message());
    }
    if (outcome != AddOutcome::NotAdded)
        accept();
}

} // namespace b2b::catalogue
