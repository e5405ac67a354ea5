#pragma once

#include <QList>
#include <QString>

namespace b2b::demo {

// A column of the customer card view VW_CARI_KART behind ID, KODU and ADI:
// its name, its declared type in the demo DDL's notation, and where the
// demo takes its value from (an expression over the card row C), or nullptr
// for a card field the demo's customers do not fill.
struct CustomerCardColumn {
    const char *name;
    const char *type;
    const char *source;
};

// The card columns in the view's order, from DURUMU_INDEX to
// KARSI_HESAP_ADI. The account statement returns them in this order too.
const QList<CustomerCardColumn> &customerCardColumns();

// CREATE VIEW VW_CARI_KART over the customer table CARI.
QString customerCardViewSql();

} // namespace b2b::demo
