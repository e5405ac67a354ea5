/*
 * Does the my-orders screen's data work on two data-module queries: GetSiparis holds the
 * customer's orders and GetSiparisDt holds the lines of the focused one. show() opens both while
 * the line follower is stopped, then hands the lines back to it. The notes, the line comment, the
 * reorder lines and the report all act on the focused rows of these queries. They read the lines
 * at once when the follower has not opened them yet.
 */
#include "orders/myorders.h"

#include "data/datamodule.h"
#include "data/statements/catalogue.h"
#include "orders/ordersubmission.h"
#include "report/exporterror.h"
#include "report/reportfile.h"

namespace b2b::orders {

namespace {

// Moves to the edited grid row before writing, so the note lands on that row even when another row
// is focused; post() writes it at once.
void writeNote(data::Dataset &dataset, int row, QStringView field, const QVariant &text)
{
    dataset.setRecNo(row);
    dataset.setFieldValue(field, text);
    dataset.post();
}

} // namespace

MyOrders::MyOrders(data::TDM &dm)
    : m_dm(dm)
    , m_lines(dm.ByteData, dm.GetSiparisDt)
{}

void MyOrders::show()
{
    // The lines are read below with the orders; the follower takes over after.
    m_lines.stop();
    data::Query &orders = m_dm.GetSiparis;
    orders.close();
    orders.setSql(statements::text(statements::Id::MyOrders));
    orders.setParam(u"CAR", m_dm.Cari.fieldByName(u"ID").toInt());
    orders.setUpdateTarget(statements::Id::OrderRowUpdate);
    orders.open();
    // Reopened after the orders, so it reads the lines of the order focused once the orders are
    // open.
    m_dm.GetSiparisDt.close();
    m_dm.GetSiparisDt.setUpdateTarget(statements::Id::OrderLineRowUpdate);
    m_dm.GetSiparisDt.open();
    m_lines.follow();
}

void MyOrders::ensureFocusedLines() const
{
    if (m_dm.GetSiparis.isOpen() && !m_dm.GetSiparisDt.isOpen())
        m_dm.GetSiparisDt.open();
}

void MyOrders::writeOrderNote(int row, const QVariant &text)
{
    writeNote(m_dm.GetSiparis, row, u"NOTLAR", text);
}

void MyOrders::writeLineNote(int row, const QVariant &text)
{
    writeNote(m_dm.GetSiparisDt, row, u"ACIKLAMA", text);
}

QString MyOrders::lineComment() const
{
    if (!m_dm.GetSiparisDt.isOpen() || m_dm.GetSiparisDt.isEmpty())
        return {};
    return m_dm.GetSiparisDt.fieldByName(u"ACIKLAMA").toString();
}

MyOrders::CommentResult MyOrders::saveLineComment(const QString &boxText)
{
    data::Query &general = m_dm.General;
    try {
        // The line ID and the focused row are taken before the lines are reopened, since the
        // reopen loses the position.
        const int lineId = m_dm.GetSiparisDt.fieldByName(u"ID").toInt();
        const int focused = m_dm.GetSiparisDt.recNo();
        general.close();
        general.setSql(statements::text(statements::Id::OrderLineComment));
        // The comment is stored as the order note is: each line ended by CR LF.
        general.setParam(u"AC", OrderSubmission::noteText(boxText));
        general.setParam(u"ID", lineId);
        general.execSql();
        m_dm.GetSiparisDt.close();
        m_dm.GetSiparisDt.open();
        // Focus goes back to the same row, clamped to the last row when the re-read gives fewer;
        // for example, row 4 of 3 rows becomes row 2.
        m_dm.GetSiparisDt.setRecNo(std::min(focused, m_dm.GetSiparisDt.recordCount() - 1));
    } catch (const std::exception &) {
        // The order may be locked by the wholesaler's staff, the text too
        // long or the connection gone: the dealer is told to try later.
        return CommentResult::Failed;
    }
    return CommentResult::Saved;
}

QList<ReportedOrder> MyOrders::focusedOrder() const
{
    const data::Query &orders = m_dm.GetSiparis;
    if (!orders.isOpen() || orders.isEmpty())
        return {};
    ensureFocusedLines();
    ReportedOrder order;
    // The header is only the focused order's record; the lines are every row GetSiparisDt holds.
    order.header = report::recordReader(orders.record(orders.recNo()));
    const data::Query &lines = m_dm.GetSiparisDt;
    // The isOpen test in the loop condition gives no lines rather than reading a closed query.
    for (int row = 0; lines.isOpen() && row < lines.recordCount(); ++row)
        order.lines.append(report::recordReader(lines.record(row)));
    return {order};
}

QString MyOrders::focusedOrderNumber() const
{
    const data::Query &orders = m_dm.GetSiparis;
    return orders.isOpen() ? orders.fieldByName(u"FISNO").toString() : QString();
}

QList<ReorderLine> MyOrders::focusedOrderLines() const
{
    ensureFocusedLines();
    QList<ReorderLine> ordered;
    const data::Query &lines = m_dm.GetSiparisDt;
    for (int row = 0; lines.isOpen() && row < lines.recordCount(); ++row) {
        // A line is ordered again by its card ID, name and quantity only; its old price is not
        // carried over.
        ordered.append({lines.value(row, u"KARTID").toLongLong(),
                        lines.value(row, u"STOKADI").toString(),
                        lines.value(row, u"MIKTAR").toDouble()});
    }
    return ordered;
}

report::ReportDocument MyOrders::orderReport() const
{
    // Stamped with the time of each call, so each preview, print or export shows when it was made.
    return buildOrderReport(focusedOrder(), QDateTime::currentDateTime());
}

QString MyOrders::savedMessage(const QString &fileName)
{
    return QStringLiteral("Raporunuz ") + fileName + QStringLiteral(" yoluna kaydetti.");
}

MyOrders::FileQuestion MyOrders::exportQuestion(report::ReportFile kind)
{
    if (kind == report::ReportFile::Pdf)
        return {QStringLiteral("PDF Aktar"), QStringLiteral("Acrobat Dosyası (*.pdf)")};
    return {QStringLiteral("Excel Aktar"), QStringLiteral("Excel Dosyaları (*.xlsx)")};
}

MyOrders::Exported MyOrders::writeReport(const QString &chosen, report::ReportFile kind) const
{
    const QString fileName = report::reportFileName(chosen, kind);
    try {
        report::writeReportFile(orderReport(), fileName, kind);
    } catch (const report::ExportError &error) {
        // An export error gives no file name, the error's own message and failed set; a success
        // leaves failed false.
        return {std::nullopt, error.message(), true};
    }
    return {fileName, savedMessage(fileName)};
}

} // namespace b2b::orders
