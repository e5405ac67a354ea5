#include "app/promotions/adscolumn.h"

#include "app/shell/frameclock.h"
#include "core/dialogs/errorreport.h"
#include "data/sql/databaseerror.h"

#include <QEvent>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace b2b::promotions {

namespace {

constexpr int kPanelWidth = 150;
constexpr int kPanelLeft = 24;
constexpr int kPictureHeight = 125;
constexpr int kTextPointSize = 7;
const QString kPictureNamePrefix = QStringLiteral("stok");
const char *const kProductProperty = "productId";

// An ad's word-wrapped text, laid out and drawn once: the scroll paints a
// line of it on most frames, and laying the text out anew each time would
// cost more than the rest of the frame together.
class AdText : public QLabel {
public:
    AdText(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(Qt::AlignTop | Qt::AlignLeft);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal ratio = devicePixelRatioF();
        if (m_drawn.isNull() || m_drawn.deviceIndependentSize() != QSizeF(size())
            || m_drawn.devicePixelRatio() != ratio || m_drawnText != text()) {
            m_drawn = QPixmap(size() * ratio);
            m_drawn.setDevicePixelRatio(ratio);
            m_drawn.fill(Qt::transparent);
            QPainter painter(&m_drawn);
            painter.setFont(font());
            style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextWordWrap,
                                  palette(), isEnabled(), text(), foregroundRole());
            m_drawnText = text();
        }
        QPainter(this).drawPixmap(0, 0, m_drawn);
    }

    void changeEvent(QEvent *event) override
    {
        // A new font, theme or colour draws the text differently.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange
            || event->type() == QEvent::StyleChange || event->type() == QEvent::EnabledChange) {
            m_drawn = QPixmap();
        }
        QLabel::changeEvent(event);
    }

private:
    QPixmap m_drawn;
    QString m_drawnText;
};

} // namespace

AdsColumn::AdsColumn(QWidget *column, AdSource source, shell::FrameClock &clock,
                     std::function<void()> openProduct, QObject *parent)
    : QObject(parent)
    , m_column(column)
    , m_source(std::move(source))
    , m_clock(clock)
    , m_openProduct(std::move(openProduct))
{
    // Out of sight the panels stay where they are; the first frame in sight
    // puts them where the chain has got to.
    connect(&m_clock, &shell::FrameClock::advanced, this, &AdsColumn::advance);
    // Only a column that paints its own background can have its pixels
    // shifted by a frame; a see-through one is painted whole, with the
    // panels and the host beneath, on every frame.
    m_column->setAutoFillBackground(true);
}

void AdsColumn::rebuild()
{
    qDeleteAll(m_panels);
    m_panels.clear();
    m_chain.clear();

    AdSet set;
    try {
        set = m_source.read();
    } catch (const sql::DatabaseError &error) {
        m_clock.setMoving(this, false); // nothing left to move
        dialogs::reportError(error.message());
        return;
    }
    m_chain.reset(int(set.ads.size()), m_column->height());
    for (qsizetype i = 0; i < set.ads.size(); ++i)
        m_panels.append(createPanel(set.ads[i], int(i) + 1, m_chain.tops()[i]));
    if (set.failure) {
        // The panels made so far stay and take part in the chain.
        m_chain.reset(int(m_panels.size()), m_column->height());
        dialogs::reportError(*set.failure);
        return;
    }
    m_clock.setMoving(this, !m_panels.isEmpty());
}

bool AdsColumn::isScrolling() const
{
    return m_clock.isMoving(this);
}

QFrame *AdsColumn::createPanel(const Ad &ad, int position, int top)
{
    auto *panel = new QFrame(m_column);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setGeometry(kPanelLeft, top, kPanelWidth, AdChain::kPanelHeight);

    auto *picture = new QLabel(panel);
    picture->setObjectName(kPictureNamePrefix + QString::number(ad.productId));
    picture->setGeometry(0, 0, kPanelWidth, kPictureHeight);
    // Stretched once here rather than at every paint of the scroll.
    picture->setPixmap(QPixmap::fromImage(ad.picture.scaled(
        kPanelWidth, kPictureHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    picture->setFocusPolicy(Qt::NoFocus);
    picture->setCursor(Qt::PointingHandCursor);
    picture->setProperty(kProductProperty, ad.productId);
    picture->setAccessibleName(ad.detail);
    picture->installEventFilter(this);

    auto *text = new AdText(ad.detail, panel);
    text->setObjectName(QStringLiteral("label") + QString::number(position));
    QFont font = text->font();
    font.setPointSize(kTextPointSize);
    text->setFont(font);
    text->setGeometry(0, kPictureHeight, kPanelWidth, AdChain::kPanelHeight - kPictureHeight);
    panel->show();
    return panel;
}

void AdsColumn::advance(int steps)
{
    if (!isScrolling())
        return;
    for (int step = 0; step < steps; ++step)
        m_chain.step();
    if (!m_panels.isEmpty() && canBeSeen())
        placePanels();
}

bool AdsColumn::canBeSeen() const
{
    const QWidget *window = m_column->window();
    return m_column->isVisible() && !window->isMinimized() && !m_column->visibleRegion().isEmpty();
}

void AdsColumn::placePanels()
{
    const QList<int> &tops = m_chain.tops();
    const qsizetype count = std::min(m_panels.size(), tops.size());
    // Most frames move every panel by the same distance (all but the one
    // that wraps round to the bottom): the column's pixels are then shifted as
    // they are and only the uncovered line is painted. Whatever is not in
    // its place after that is moved on its own.
    QHash<int, int> panelsBy;
    for (qsizetype k = 0; k < count; ++k)
        ++panelsBy[tops[k] - m_panels[k]->y()];
    int step = 0;
    for (auto it = panelsBy.cbegin(); it != panelsBy.cend(); ++it) {
        if (it.value() > panelsBy.value(step))
            step = it.key();
    }
    if (step != 0)
        m_column->scroll(0, step);
    for (qsizetype k = 0; k < count; ++k) {
        if (m_panels[k]->pos() != QPoint(kPanelLeft, tops[k]))
            m_panels[k]->move(kPanelLeft, tops[k]);
    }
}

bool AdsColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const QVariant product = watched->property(kProductProperty);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (product.isValid() && mouse->button() == Qt::LeftButton) {
            openAd(product.toInt());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void AdsColumn::openAd(int productId)
{
    try {
        if (m_source.loadProduct(productId))
            m_openProduct();
    } catch (const sql::DatabaseError &error) {
        dialogs::reportError(error.message());
    }
}

} // namespace b2b::promotions
