#include "orders/myorders.h"

#include "app/dialogs/dialogservice.h"
#include "data/datamodule.h"
#include "report/exporterror.h"
#include "report/pdfexporter.h"
#include "report/xlsxexporter.h"

#include <QGuiApplication>

namespace b2b::orders {

namespace {

// A row of a dataset as a record of its own, so the report keeps what it
// read whatever the dataset does next.
report::FieldReader snapshot(const data::Dataset &dataset, int row)
{
    QVariantMap values;
    for (int column = 0; column < dataset.fields().size(); ++column)
        values.insert(dataset.fields()[column].name, dataset.value(row, column));
    return [values](QStringView field) { return values.value(field.toString()); };
}

void writeNote(data::Dataset &dataset, int row, QStringView field, const QVariant &text)
{
    dataset.setRecNo(row);
    dataset.setFieldValue(field, text);
    dataset.post();
}

// A memo's text as it is stored: every line followed by CR LF, nothing for
// an empty box.
QString linesWithCrLf(const QString &boxText)
{
    if (boxText.isEmpty())
        return {};
    QString text = boxText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.split(u'\n').join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool endsWith(const QString &name, QStringView extension)
{
    return name.endsWith(extension, Qt::CaseInsensitive);
}

} // namespace

QString MyOrders::listStatement()
{
    return QStringLiteral(
        "select * from SIPARIS where CARIID=:CAR AND TIP=20 AND FATURAID=-1 AND IRSALIYEID=-1");
}

MyOrders::MyOrders(data::TDM &dm)
    : m_dm(dm)
{}

void MyOrders::show()
{
    data::Query &orders = m_dm.GetSiparis;
    orders.close();
    orders.setSql(listStatement());
    orders.setParam(u"CAR", m_dm.Cari.fieldByName(u"ID").toInt());
    orders.setUpdateTarget(QStringLiteral("SIPARIS"), QStringLiteral("ID"),
                           {QStringLiteral("NOTLAR")});
    orders.open();
    m_dm.GetSiparisDt.close();
    m_dm.GetSiparisDt.setUpdateTarget(QStringLiteral("SIP_HAR"), QStringLiteral("ID"),
                                      {QStringLiteral("ACIKLAMA")});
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
        const int lineId = m_dm.GetSiparisDt.fieldByName(u"ID").toInt();
        const int focused = m_dm.GetSiparisDt.recNo();
        general.close();
        general.setSql(QStringLiteral("UPDATE SIP_HAR SET ACIKLAMA=:AC WHERE ID=:ID"));
        general.setParam(u"AC", linesWithCrLf(boxText));
        general.setParam(u"ID", lineId);
        general.execSql();
        m_dm.GetSiparisDt.close();
        m_dm.GetSiparisDt.open();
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
    ReportedOrder order;
    order.header = snapshot(orders, orders.recNo());
    const data::Query &lines = m_dm.GetSiparisDt;
    for (int row = 0; lines.isOpen() && row < lines.recordCount(); ++row)
        order.lines.append(snapshot(lines, row));
    return {order};
}

report::ReportDocument MyOrders::orderReport() const
{
    return buildOrderReport(focusedOrder(), QDateTime::currentDateTime());
}

QString MyOrders::pdfFileName(const QString &chosen)
{
    return endsWith(chosen, u".pdf") ? chosen : chosen + QStringLiteral(".pdf");
}

QString MyOrders::workbookFileName(const QString &chosen)
{
    if (endsWith(chosen, u".xlsx"))
        return chosen;
    if (endsWith(chosen, u".xls"))
        return chosen + u'x';
    return chosen + QStringLiteral(".xlsx");
}

QString MyOrders::savedMessage(const QString &fileName)
{
    return QStringLiteral("Raporunuz ") + fileName + QStringLiteral(" yoluna kaydetti.");
}

std::optional<QString> MyOrders::exportPdf()
{
    return exportReport(QStringLiteral("PDF Aktar"), QStringLiteral("Acrobat Dosyası (*.pdf)"),
                        &pdfFileName, &report::writePdf);
}

std::optional<QString> MyOrders::exportWorkbook()
{
    return exportReport(QStringLiteral("Excel Aktar"), QStringLiteral("Excel Dosyaları (*.xlsx)"),
                        &workbookFileName, &report::writeXlsx);
}

std::optional<QString> MyOrders::exportReport(const QString &caption, const QString &filter,
                                              FileNamer fileNameOf, Writer write)
{
    const std::optional<QString> chosen = dialogs::dialogs().saveFile(caption, filter);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    const QString fileName = fileNameOf(*chosen);
    try {
        write(orderReport(), fileName);
    } catch (const report::ExportError &error) {
        dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), error.message(),
                                   dialogs::MessageIcon::Error);
        return std::nullopt;
    }
    dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), savedMessage(fileName));
    return fileName;
}

} // namespace b2b::orders
