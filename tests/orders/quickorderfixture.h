#pragma once

// The catalogue fixture with products whose codes are written in the ways
// dealers meet them, for the quick order's cases. Beside FB-100 (OEM 7736),
// YF-200, DS-300 and RS-400 (no price):
//   20 "0 986 494 524"  OEM "7701-208-265", second OEM "55 12", maker "BSH/0986"
//   21 "İŞ-100"         22 "ISI 7"
//   23 "AMB-1" and 24 "AMB 2" with OEM "amb.1": "AMB1" names both

#include "data/datamodule.h"
#include "orders/quickorder.h"
#include "tests/catalogue/cataloguefixture.h"

#include <QTest>
#include <exception>

namespace b2b::testing {

using namespace Qt::StringLiterals;

inline void addCodedProducts(CatalogueFixture &db)
{
    db.exec(u"INSERT INTO STOK (ID, KOD, ADI, OZELALAN1, OZELALAN6, OZELALAN2, KDVID) VALUES "
            "(20, '0 986 494 524', 'FREN MERKEZİ', '7701-208-265', '55 12', 'BSH/0986', 1), "
            "(21, 'İŞ-100', 'İŞ LAMBASI', NULL, NULL, NULL, 1), "
            "(22, 'ISI 7', 'ISI MÜŞÜRÜ', NULL, NULL, NULL, 1), "
            "(23, 'AMB-1', 'AMBLEM', NULL, NULL, NULL, 1), "
            "(24, 'AMB 2', 'AMBLEM KÜÇÜK', 'amb.1', NULL, NULL, 1)"_s);
    db.exec(u"INSERT INTO STK_FIYAT (STOKID, TIP, ADIID, FIYAT, DOVIZID, KDVDAHIL, DEFFIYAT) "
            "VALUES (20, 'S', 1, 100, 1, 1, 1), (21, 'S', 1, 7, 1, 1, 1), "
            "(22, 'S', 1, 8, 1, 1, 1), (23, 'S', 1, 9, 1, 1, 1), (24, 'S', 1, 11, 1, 1, 1)"_s);
}

inline QStringList questions(const dialogs::ScriptedDialogService &dialogs)
{
    QStringList texts;
    for (const dialogs::ScriptedDialogService::Request &request : dialogs.requests()) {
        if (request.kind == dialogs::ScriptedDialogService::Kind::Question)
            texts.append(request.text);
    }
    return texts;
}

// Waits with the event loop running for the answer `done` takes; a
// database error is thrown here, as the request threw it.
template <typename Start> void waitForAnswer(const char *what, Start start)
{
    bool answered = false;
    std::exception_ptr error;
    start([&](auto &answer) {
        answered = true;
        try {
            if (!answer.isCancelled())
                answer.value();
        } catch (...) {
            error = std::current_exception();
        }
    });
    if (!QTest::qWaitFor([&] { return answered; }, 10000))
        qWarning("%s gave no answer", what);
    if (error)
        std::rethrow_exception(error);
}

// A list read as the screen reads it: one request on the session thread.
inline void loadList(orders::QuickOrder &order, const QString &text)
{
    QObject context;
    waitForAnswer("the read", [&](auto done) {
        order.load(orders::readQuickList(text), &context, std::move(done));
    });
}

inline void loadOrder(orders::QuickOrder &order, const QList<orders::ReorderLine> &lines)
{
    QObject context;
    waitForAnswer("the read", [&](auto done) { order.loadOrder(lines, &context, done); });
}

// An add as the screen runs it: its requests on the session thread, the
// question through the dialog service in between.
inline orders::QuickAddSummary addToBasket(orders::QuickOrder &order)
{
    QObject context;
    orders::QuickAddSummary summary;
    waitForAnswer("the add", [&](auto done) {
        order.addToBasket(
            &context,
            [](const QString &question) {
                return dialogs::dialogs().ask(u"Onay"_s, question, dialogs::MessageIcon::Question);
            },
            [&summary, done](data::Answer<orders::QuickAddSummary> &answer) {
                if (!answer.isCancelled() && !answer.failed())
                    summary = answer.value();
                done(answer);
            });
    });
    return summary;
}

struct QuickCase : CatalogueCase {
    QuickCase() { addCodedProducts(db); }

    orders::QuickOrder read(const QString &text)
    {
        orders::QuickOrder order(*db.dm);
        loadList(order, text);
        return order;
    }

    QList<QVariantMap> basket()
    {
        QList<QVariantMap> lines;
        sqlite::SqliteBackend reader(db.path(), demo::demoCatalog());
        reader.open();
        const sql::ExecResult result = reader.exec(
            u"SELECT STOKID, MIKTAR, FIYAT, ISKONTO1, ISKONTO2 FROM AKS_BASKET ORDER BY STOKID"_s,
            {});
        const sql::ResultSet &set = result.resultSets.constFirst();
        for (const QVariantList &row : set.rows) {
            QVariantMap line;
            for (int column = 0; column < set.columns.size(); ++column)
                line.insert(set.columns[column].name, row.value(column));
            lines.append(line);
        }
        return lines;
    }
};

} // namespace b2b::testing
