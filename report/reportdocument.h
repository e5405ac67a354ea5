#pragma once

#include "report/reportlayout.h"

#include <QDateTime>
#include <QVariant>

namespace b2b::report {

// The laid-out report: pages of placed bands, every position in millimetres
// from the top left corner of the page's printable area. Writers only draw
// or copy what is here.

struct PlacedText {
    QRectF rectMm{};
    QString text{};   // as shown
    QVariant value{}; // the field's value, for writers that keep numbers as numbers
    ValueFormat format = ValueFormat::Plain;
    ReportFont font{};
    Qt::Alignment alignment{};
    QColor color{};
    QColor fill{};
    Frame frame{};
    bool wraps = false; // drawn on as many lines as its place takes
    int column = -1;    // in the workbook table
};

struct PlacedRule {
    QLineF lineMm{};
    double widthPixels = 1;
    Qt::PenStyle style = Qt::SolidLine;
    QColor color{};
};

struct PlacedBand {
    QString name{};
    BandKind kind = BandKind::Detail;
    // Placed again at the top of a page, over the rest of its group: the
    // workbook has it once.
    bool repeated = false;
    QRectF rectMm{};
    QColor fill{};
    Frame frame{};
    QList<PlacedText> texts{};
    QList<PlacedRule> rules{};

    // No text to show (only fills and rules, or texts that are all empty).
    bool hasNoText() const;
};

struct ReportPage {
    QList<PlacedBand> bands{};
};

struct ReportDocument {
    QString title{};
    PageSetup page{};
    QList<ReportPage> pages{};
    WorkbookTable workbook{};
    QDateTime printedAt{};
};

} // namespace b2b::report
