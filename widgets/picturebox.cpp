/*
 * A read-only picture control: PictureBox holds the image, mode, placeholder and zoom slider, and
 * the friend PictureArea reads those fields directly. PictureArea turns them into a shown size, a
 * placement and scroll-bar ranges. Changes flow one way. setImage and setMode call refresh, while
 * a zoom or a resize calls refreshKeepingCentre. Either one sets the scroll ranges and m_laidOut,
 * and then repaints. Each paint works out the picture's rectangle again from the scroll values.
 * The context menu copies the picture to the clipboard or saves it through the dialog service. The
 * cut action stays disabled.
 */
#include "widgets/picturebox.h"

#include "core/dialogs/dialogservice.h"
#include "core/dialogs/errorreport.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace b2b::widgets {

// The scrolled area the picture is drawn in. The size the mode gives the
// picture is worked out on the whole area, as if there were no scroll bars,
// so that scroll bars appearing for a zoomed picture do not shrink it again.
class PictureArea final : public QAbstractScrollArea {
public:
    // The constructor touches only the viewport: the box's slider is created after the area, and
    // shownSize reads it.
    explicit PictureArea(PictureBox &box)
        : QAbstractScrollArea(&box)
        , m_box(box)
    {
        // Filling the viewport with the Base colour paints the margins around a centred picture
        // and behind the placeholder.
        viewport()->setBackgroundRole(QPalette::Base);
        viewport()->setAutoFillBackground(true);
    }

    QSize shownSize() const
    {
        if (m_box.m_image.isNull())
            return {};
        // maximumViewportSize is the area without scroll bars, so bars shown for a zoomed picture
        // do not change the base size.
        const QSize area = maximumViewportSize();
        QSize base = area;
        // In Fit an 800×400 picture in a 400×400 area becomes 400×200, and a smaller one keeps its
        // size. In Stretch the base is the whole area.
        if (m_box.m_mode == PictureBox::Mode::Fit) {
            base = m_box.m_image.size();
            if (base.width() > area.width() || base.height() > area.height())
                base.scale(area, Qt::KeepAspectRatio);
        }
        // The zoom is a percentage of the base: 400×200 at 150 gives 600×300. The minimum of 1
        // pixel keeps a tiny zoom from giving an empty size, which placed treats as no picture.
        const double zoom = m_box.m_zoom->value() / 100.0;
        return {std::max(1, qRound(base.width() * zoom)),
                std::max(1, qRound(base.height() * zoom))};
    }

    // A picture smaller than the area is centred in it; a larger one starts
    // where the scroll bars say.
    QRect pictureRect() const { return placed(shownSize(), viewport()->size()); }

    void refresh()
    {
        // Remembered so that refreshKeepingCentre knows the size the current scroll values belong
        // to.
        m_laidOut = shownSize();
        const QSize area = viewport()->size();
        // The range is the part of the picture beyond the visible area: 600 wide in 400 gives
        // 0..200, and a smaller picture gives 0..0. One page is one visible width.
        horizontalScrollBar()->setRange(0, std::max(0, m_laidOut.width() - area.width()));
        horizontalScrollBar()->setPageStep(area.width());
        verticalScrollBar()->setRange(0, std::max(0, m_laidOut.height() - area.height()));
        verticalScrollBar()->setPageStep(area.height());
        viewport()->update();
    }

    // After a zoom or a resize, the point of the picture that was in the
    // middle of the area is in the middle again.
    void refreshKeepingCentre(const QSize &areaBefore)
    {
        // The old placement uses the old laid-out size and old area, with the scroll values as
        // they still are.
        const QRect before = placed(m_laidOut, areaBefore);
        // The fraction of the picture at the area's middle. In a 400-wide area, a 600-wide picture
        // at x = -100 gives (200 + 100) / 600 = 0.5. With no picture before, the middle is taken.
        const double fx =
            before.isEmpty() ? 0.5 : (areaBefore.width() / 2.0 - before.x()) / before.width();
        const double fy =
            before.isEmpty() ? 0.5 : (areaBefore.height() / 2.0 - before.y()) / before.height();
        refresh();
        // The same fraction is put back in the middle: 0.5 × 900 − 200 = 250. The scroll bar
        // clamps the value to its new range.
        horizontalScrollBar()->setValue(qRound(fx * m_laidOut.width() - viewport()->width() / 2.0));
        verticalScrollBar()->setValue(qRound(fy * m_laidOut.height() - viewport()->height() / 2.0));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(viewport());
        if (m_box.m_image.isNull()) {
            painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap,
                             m_box.m_placeholder);
            return;
        }
        // The picture is drawn at any zoom, so smooth scaling avoids blocky pixels.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(pictureRect(), m_box.m_image);
    }

    void resizeEvent(QResizeEvent *event) override { refreshKeepingCentre(event->oldSize()); }

    // placed reads the scroll values at paint time, so a repaint is all scrolling needs.
    void scrollContentsBy(int, int) override { viewport()->update(); }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // Only the left button toggles, and only after setDoubleClickTogglesStretch(true).
        if (event->button() == Qt::LeftButton && m_box.m_doubleClickToggles)
            m_box.toggleStretch();
    }

private:
    QRect placed(const QSize &shown, const QSize &area) const
    {
        if (shown.isEmpty())
            return {};
        // Each axis is handled on its own: 300 wide in 400 gives x = 50, while a wider picture is
        // shifted left by the scroll value.
        const int x = shown.width() < area.width() ? (area.width() - shown.width()) / 2
                                                   : -horizontalScrollBar()->value();
        const int y = shown.height() < area.height() ? (area.height() - shown.height()) / 2
                                                     : -verticalScrollBar()->value();
        return {QPoint(x, y), shown};
    }

    PictureBox &m_box;
    QSize m_laidOut; // the picture's size when the scroll bars were last set
};

PictureBox::PictureBox(QWidget *parent)
    : QWidget(parent)
    , m_area(new PictureArea(*this))
    , m_zoom(new QSlider(Qt::Horizontal, this))
    , m_cut(new QAction(QStringLiteral("Kes"), this))
    , m_copy(new QAction(QStringLiteral("Kopyala"), this))
    , m_save(new QAction(QStringLiteral("Farklı Kaydet..."), this))
{
    m_zoom->setObjectName(QStringLiteral("zoomSlider"));
    // 100 means the size the mode gives; the slider keeps values within 10..400.
    m_zoom->setRange(kMinimumZoom, kMaximumZoom);
    m_zoom->setValue(100);
    m_zoom->setPageStep(10);
    showZoomTip();
    // Before and after are both the current viewport size, because m_laidOut still holds the size
    // at the old zoom.
    connect(m_zoom, &QSlider::valueChanged, this, [this] {
        m_area->refreshKeepingCentre(m_area->viewport()->size());
        showZoomTip();
    });

    // Read-only: the picture is the database's, nothing may take it away.
    m_cut->setEnabled(false);
    // setCutOffered only changes visibility and nothing enables cut, so when listed it stays
    // greyed.
    m_cut->setVisible(false);
    connect(m_copy, &QAction::triggered, this, &PictureBox::copyToClipboard);
    connect(m_save, &QAction::triggered, this, &PictureBox::saveAs);
    // Copy and save start disabled, as there is no picture yet.
    updateActions();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_area, 1);
    layout->addWidget(m_zoom);
}

void PictureBox::setImage(const QImage &image)
{
    m_image = image;
    {
        // Blocked so that the reset does not run refreshKeepingCentre with the old picture's size.
        // The tip is then updated by hand.
        const QSignalBlocker quiet(m_zoom);
        m_zoom->setValue(100);
    }
    showZoomTip();
    // A new picture starts at the top left, so the scroll values are reset before the ranges.
    m_area->horizontalScrollBar()->setValue(0);
    m_area->verticalScrollBar()->setValue(0);
    m_area->refresh();
    updateActions();
}

void PictureBox::setMode(Mode mode)
{
    m_mode = mode;
    // Zoom and scroll values stay. A shrunken range clamps them.
    m_area->refresh();
}

void PictureBox::setPlaceholderText(const QString &text)
{
    m_placeholder = text;
    m_area->viewport()->update();
}

void PictureBox::setCutOffered(bool offered)
{
    m_cut->setVisible(offered);
}

QList<QAction *> PictureBox::contextMenuActions() const
{
    QList<QAction *> actions;
    // Listed in the order cut, copy, save, with cut only when shown.
    if (m_cut->isVisible())
        actions.append(m_cut);
    actions << m_copy << m_save;
    return actions;
}

QRect PictureBox::pictureRect() const
{
    return m_area->pictureRect();
}

QSize PictureBox::areaSize() const
{
    return m_area->viewport()->size();
}

void PictureBox::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addActions(contextMenuActions());
    // exec blocks until the menu closes, and a chosen action runs its slot.
    menu.exec(event->globalPos());
}

void PictureBox::toggleStretch()
{
    // Any mode other than Fit goes back to Fit.
    setMode(m_mode == Mode::Fit ? Mode::Stretch : Mode::Fit);
}

void PictureBox::copyToClipboard()
{
    if (!m_image.isNull())
        QGuiApplication::clipboard()->setImage(m_image);
}

void PictureBox::saveAs()
{
    if (m_image.isNull())
        return;
    // The dialog service returns nothing when the user cancels.
    const std::optional<QString> chosen = dialogs::dialogs().saveFile(
        QStringLiteral("Farklı Kaydet"),
        QStringLiteral("PNG Resmi (*.png);;JPEG Resmi (*.jpg *.jpeg);;BMP Resmi (*.bmp)"),
        QStringLiteral("Resim.png"));
    if (!chosen)
        return;

    // The file name's ending chooses the format; a name without one is
    // saved as PNG, the format that loses nothing.
    QString path = *chosen;
    // Lowercased, so "Foto.PNG" is accepted while the path keeps its own case.
    QString suffix = QFileInfo(path).suffix().toLower();
    // "Resim" is saved as "Resim.png".
    if (suffix.isEmpty()) {
        suffix = QStringLiteral("png");
        path += u".png";
    }
    static const QStringList formats{QStringLiteral("png"), QStringLiteral("jpg"),
                                     QStringLiteral("jpeg"), QStringLiteral("bmp")};
    // A name such as "a.tiff" is refused with an error, and nothing is written.
    if (!formats.contains(suffix)) {
        dialogs::reportError(
            QStringLiteral("Resim yalnızca PNG, JPEG veya BMP dosyası olarak kaydedilebilir."));
        return;
    }
    // The format is given explicitly from the suffix rather than left to the path.
    if (!m_image.save(path, suffix.toLatin1().constData())) {
        dialogs::reportError(QStringLiteral("Resim \"%1\" dosyasına kaydedilemedi.")
                                 .arg(QDir::toNativeSeparators(path)));
    }
}

// The slider has no scale of its own: its tip tells the zoom in figures.
void PictureBox::showZoomTip()
{
    // The % before the placeholder stays in place, so a zoom of 150 shows as "%150".
    m_zoom->setToolTip(QStringLiteral("Yakınlaştırma: %%1").arg(m_zoom->value()));
}

void PictureBox::updateActions()
{
    // Both actions depend only on whether there is a picture.
    m_copy->setEnabled(!m_image.isNull());
    m_save->setEnabled(!m_image.isNull());
}

} // namespace b2b::widgets
