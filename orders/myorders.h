#pragma once

#include "data/detailfollower.h"
#include "orders/orderreport.h"
#include "orders/quickorder.h"
#include "report/reportfile.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace b2b::data {
class TDM;
}

namespace b2b::orders {

// The my-orders screen's actions without the screen: the listing of the
// customer's open orders with their lines, the notes typed into the grid,
// the line comment, and the order report of the focused order as a file.
class MyOrders {
public:
    explicit MyOrders(data::TDM &dm);

    // Lists the current customer's open orders, of type 20 with neither an
    // invoice nor a dispatch note (DM.GetSiparis), and the lines
    // of the first one (DM.GetSiparisDt, which follows the focused order).
    void show();

    // Reads the focused order's lines on the session thread when the
    // dealer moves to another order; an answer for an order already left
    // is dropped.
    data::DetailFollower &linesFollower() { return m_lines; }

    // A note typed into the grid, written to the order's SIPARIS row
    // (NOTLAR) or the line's SIP_HAR row (ACIKLAMA) by its ID.
    void writeOrderNote(int row, const QVariant &text);
    void writeLineNote(int row, const QVariant &text);

    // --- the line comment dialog -------------------------------------------
    // The focused line's comment, as the dialog starts with it.
    QString lineComment() const;
    enum class CommentResult { Saved, Failed };
    // Writes the box's text (each line followed by CR LF) to the focused
    // line and re-reads the lines. Any failure, whatever its cause, is
    // Failed: the dealer gets one message for all of them.
    CommentResult saveLineComment(const QString &boxText);

    // --- "Tekrar Sipariş Ver" ----------------------------------------------
    // The focused order's number, and its lines as they are ordered again.
    QString focusedOrderNumber() const;
    QList<ReorderLine> focusedOrderLines() const;

    // --- the order report ---------------------------------------------------
    // The focused order with its lines as the report shows them; no order
    // at all (an empty list) gives a report of titles and captions only.
    QList<ReportedOrder> focusedOrder() const;
    // The report of the focused order, as of now.
    report::ReportDocument orderReport() const;

    // "Raporunuz <file> yoluna kaydetti."
    static QString savedMessage(const QString &fileName);

    // The save dialog's caption and filter of "PDF Aktar" or "Excel Aktar".
    struct FileQuestion {
        QString caption;
        QString filter;
    };
    static FileQuestion exportQuestion(report::ReportFile kind);

    // What writing the report gave: the file written, or none and the
    // reason; the message the screen tells either way.
    struct Exported {
        std::optional<QString> fileName;
        QString message;
        bool failed = false;
    };
    // Writes the report to the file the dealer chose (its extension
    // added when missing).
    Exported writeReport(const QString &chosen, report::ReportFile kind) const;

private:
    // The focused order's lines as of now: read at once when the
    // follower's answer has not come yet.
    void ensureFocusedLines() const;

    data::TDM &m_dm;
    data::DetailFollower m_lines;
};

} // namespace b2b::orders
