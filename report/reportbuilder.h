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

// Fills a report's bands with records and lays them out on pages, in the
// order they are added: the page header at the top of every page (below the
// title on the first), the page footer at the bottom of every page, and a
// band that no longer fits above the footer on the next page.
class ReportBuilder {
public:
    ReportBuilder(const ReportLayout &layout, const QDateTime &printedAt);

    // Adds one band of that name, its fields read from `record`.
    void addBand(QStringView name, const FieldReader &record = {});

    // The finished document; at least one page, even with nothing added.
    ReportDocument finish();

private:
    PlacedBand fill(const BandLayout &band, const FieldReader &record, double topMm) const;
    void startPage();
    void placePageHeader();
    void place(const BandLayout &band, const FieldReader &record);
    void closePage();
    QString expand(const QString &text) const;

    const ReportLayout &m_layout;
    QDateTime m_printedAt;
    ReportDocument m_document;
    double m_nextTopMm = 0;
    bool m_pageOpen = false;
    bool m_headerPlaced = false;
    bool m_pageHasBody = false; // a band other than the page header is on the page
};

// Writes a value as the format asks, in Turkish: Money "1.234,50 TL",
// Number "1.234,50", ShortDate "31.12.2024".
QString formatValue(const QVariant &value, ValueFormat format);

} // namespace b2b::report
