/*
 * Renders a laid-out ReportDocument onto any paged paint device through QPainter. render gives the
 * device the report's page layout and opens a painter. It derives millimetres-to-pixels from the
 * device's logical DPI and hands each page to one PageDrawer, starting a new device page before
 * every page but the first. PageDrawer keeps state across pages: the last font face and pen it
 * set, and a queue of lines that share one pen. It flushes that queue when the pen changes and at
 * the end of each band.
 */
#include "report/painterrenderer.h"

#include "report/pagebuffers.h"
#include "report/reportfonts.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QVarLengthArray>
#include <optional>

namespace b2b::report {

namespace {

constexpr double kMmPerInch = 25.4;
// Rule and frame widths are in pixels of a 96 dpi screen; usePen turns them into millimetres and
// then into device pixels.
constexpr double kScreenPixelsPerInch = 96.0;

// Draws pages band by band: the fills, then the texts, then the frames and
// rules, the lines of one pen in one go. The painter's font and pen are set
// only when they change: a long report draws hundreds of thousands of texts,
// most in the font and colour of the one before.
class PageDrawer {
public:
    PageDrawer(QPainter &painter, double pixelsPerMm)
        : m_painter(painter)
        , m_pixelsPerMm(pixelsPerMm)
    {
        m_painter.setBrush(Qt::NoBrush);
    }

    void draw(const ReportPage &page)
    {
        for (const PlacedBand &band : page.bands) {
            fill(band.rectMm, band.fill);
            for (const PlacedText &text : band.texts)
                fill(text.rectMm, text.fill);
            // Every text fill goes down before any text, so a neighbour's fill cannot paint over
            // glyphs that run past their own rectangle.
            for (const PlacedText &text : band.texts) {
                if (!text.text.isEmpty())
                    drawText(text);
            }
            addFrame(band.rectMm, band.frame);
            for (const PlacedText &text : band.texts)
                addFrame(text.rectMm, text.frame);
            for (const PlacedRule &rule : band.rules)
                addLine({rule.color, rule.style, rule.widthPixels}, rule.lineMm);
            // Flushed per band so that this band's lines lie over its own fills but under the next
            // band's, and so that the last band's lines are drawn at all.
            drawLines();
        }
    }

private:
    struct Pen {
        QColor color;
        Qt::PenStyle style = Qt::SolidLine;
        double widthPixels = 1;
        bool operator==(const Pen &) const = default;
    };

    QRectF toDevice(const QRectF &mm) const
    {
        return {mm.x() * m_pixelsPerMm, mm.y() * m_pixelsPerMm, mm.width() * m_pixelsPerMm,
                mm.height() * m_pixelsPerMm};
    }

    void usePen(const Pen &pen)
    {
        if (m_pen && *m_pen == pen)
            return;
        QPen painted(pen.color);
        painted.setStyle(pen.style);
        // For example, 1 screen pixel is 25.4 / 96 ≈ 0.265 mm, which is about 12.5 pixels on a
        // 1200 dpi device.
        painted.setWidthF(pen.widthPixels * kMmPerInch / kScreenPixelsPerInch * m_pixelsPerMm);
        m_painter.setPen(painted);
        m_pen = pen;
    }

    void fill(const QRectF &rectMm, const QColor &fill)
    {
        if (fill.isValid())
            m_painter.fillRect(toDevice(rectMm), fill);
    }

    void addFrame(const QRectF &rectMm, const Frame &frame)
    {
        if (frame.sides == Frame::None)
            return;
        const Pen pen{frame.color, frame.style, frame.widthPixels};
        if (frame.sides & Frame::Left)
            addLine(pen, QLineF(rectMm.topLeft(), rectMm.bottomLeft()));
        if (frame.sides & Frame::Top)
            addLine(pen, QLineF(rectMm.topLeft(), rectMm.topRight()));
        if (frame.sides & Frame::Right)
            addLine(pen, QLineF(rectMm.topRight(), rectMm.bottomRight()));
        if (frame.sides & Frame::Bottom)
            addLine(pen, QLineF(rectMm.bottomLeft(), rectMm.bottomRight()));
    }

    void addLine(const Pen &pen, const QLineF &lineMm)
    {
        // A different pen flushes the queued lines first, so every batch is drawn with one pen.
        if (!m_lines.isEmpty() && !(pen == m_linesPen))
            drawLines();
        m_linesPen = pen;
        m_lines.append(QLineF(lineMm.p1() * m_pixelsPerMm, lineMm.p2() * m_pixelsPerMm));
    }

    void drawLines()
    {
        if (m_lines.isEmpty())
            return;
        // The painter's pen is set only at flush time, and usePen skips it when it already
        // matches.
        usePen(m_linesPen);
        m_painter.drawLines(m_lines.constData(), int(m_lines.size()));
        m_lines.clear();
    }

    void drawText(const PlacedText &text)
    {
        const FontFace &face = ReportFonts::face(text.font);
        // Compared by address: ReportFonts::face hands out one lasting object per font on this
        // thread.
        if (&face != m_face) {
            m_painter.setFont(face.font());
            m_face = &face;
        }
        usePen({text.color});
        const QRectF room = text.rectMm.adjusted(kTextPaddingMm, 0, -kTextPaddingMm, 0);
        if (text.wraps) {
            m_painter.drawText(toDevice(room), static_cast<int>(text.alignment) | Qt::TextWordWrap,
                               text.text);
            return;
        }
        // A line of text placed by its own width and the font's ascent and
        // descent: laying it out in its rectangle costs several times more.
        double x = room.left();
        // For a room from 0 to 40 mm and a 12 mm text, right alignment gives x = 28 and centring
        // gives 20 − 6 = 14.
        if (text.alignment & Qt::AlignRight)
            x = room.right() - face.widthMm(text.text);
        else if (text.alignment & Qt::AlignHCenter)
            x = room.center().x() - face.widthMm(text.text) / 2;
        double baseline = room.top() + face.ascentMm();
        // With a 6 mm room, a 3 mm ascent and a 1 mm descent, vertical centring puts the baseline
        // at top + (6 − 4) / 2 + 3 = top + 4.
        if (text.alignment & Qt::AlignBottom)
            baseline = room.bottom() - face.descentMm();
        else if (text.alignment & Qt::AlignVCenter)
            baseline = room.top() + (room.height() - face.ascentMm() - face.descentMm()) / 2
                       + face.ascentMm();
        m_painter.drawText(QPointF(x, baseline) * m_pixelsPerMm, text.text);
    }

    QPainter &m_painter;
    double m_pixelsPerMm;
    const FontFace *m_face = nullptr;
    // Empty until the first text or line, so the first usePen always sets the pen.
    std::optional<Pen> m_pen;
    Pen m_linesPen;
    // Lines queued in device pixels for one drawLines call; 32 fit before the array needs the
    // heap.
    QVarLengthArray<QLineF, 32> m_lines;
};

} // namespace

PainterRenderer::PainterRenderer(const ReportDocument &document)
    : m_document(document)
{}

QPageLayout PainterRenderer::pageLayout() const
{
    return QPageLayout(QPageSize(m_document.page.size), m_document.page.orientation,
                       m_document.page.marginsMm, QPageLayout::Millimeter);
}

bool PainterRenderer::render(QPagedPaintDevice &device) const
{
    device.setPageLayout(pageLayout());
    // A PDF writer's, and a printer's on a system that prints PDF.
    keepPageBuffersInHeap();
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The painter's origin is the top left corner of the printable area.
    const double pixelsPerMm = device.logicalDpiX() / kMmPerInch;
    PageDrawer drawer(painter, pixelsPerMm);
    for (qsizetype index = 0; index < m_document.pages.size(); ++index) {
        // begin opens the first page, so only later pages need newPage.
        if (index > 0)
            device.newPage();
        drawer.draw(m_document.pages.at(index));
    }
    return painter.end();
}

} // namespace b2b::report
