#pragma once

#include "report/reportdocument.h"

#include <QDateTime>
#include <functional>

namespace b2b::report {

// The value of a field of the record a band is filled from; an invalid
// QVariant for NULL or a field the record does not have.
using FieldReader = std::function<QVariant(QStringView field)>;

// A record held by value: the report keeps what it read, whatever the
// dataset it came from does next.
FieldReader recordReader(QVariantMap values);

// A row of a result held by value: its values by the result's column
// names, which every row of the result shares rather than a map per row.
FieldReader rowReader(QStringList names, QVariantList values);

// One band to add and the record its fields are read from.
struct BandEntry {
    QString name;
    FieldReader record{};
};

// Fills a report's bands with records and lays them out on pages, in the
// order they are added: the page header at the top of every page (below the
// title on the first), the page footer at the bottom of every page, and a
// band that no longer fits above the footer on the next page. Texts that do
// not fit their place shrink or wrap as their items say; a wrapped text makes
// its band taller.
class ReportBuilder {
public:
    ReportBuilder(const ReportLayout &layout, const QDateTime &printedAt);

    // The record the page header's and the page footer's fields are read
    // from (whose report, which period); set before the first band.
    void setPageRecord(const FieldReader &record) { m_pageRecord = record; }

    // Adds one band of that name, its fields read from `record`.
    void addBand(QStringView name, const FieldReader &record = {});

    // Adds bands that stay on one page: when they do not all fit on this
    // one, they start the next (unless they are its first bands already).
    void addBandsTogether(const QList<BandEntry> &entries);

    // Bands placed again under the page header of every page that the
    // bands added from now on run onto, as the headings of a group that
    // goes on; none (the default) ends that.
    void setContinuedHeaders(const QList<BandEntry> &bands) { m_continuedHeaders = bands; }

    // The finished document; at least one page, even with nothing added.
    ReportDocument finish();

private:
    PlacedBand fill(const BandLayout &band, const FieldReader &record, double topMm) const;
    void fitTexts(PlacedBand &placed, const BandLayout &band) const;
    void startPage();
    void placePageHeader();
    void placeContinuedHeaders();
    void append(QList<PlacedBand> bands);
    double bodyBottomMm() const;
    void closePage();
    QString expand(const QString &text) const;

    const ReportLayout &m_layout;
    QDateTime m_printedAt;
    ReportDocument m_document;
    FieldReader m_pageRecord;
    QList<BandEntry> m_continuedHeaders;
    double m_nextTopMm = 0;
    bool m_pageOpen = false;
    bool m_headerPlaced = false;
    bool m_pageHasBody = false; // a band other than the page header is on the page
};

// Writes a value as the format asks, in Turkish: Money "1.234,50 TL",
// Number "1.234,50", ShortDate "31.12.2024".
QString formatValue(const QVariant &value, ValueFormat format);

} // namespace b2b::report
