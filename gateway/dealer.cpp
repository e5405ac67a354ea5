/*
 * Looks up a customer row by code with the catalogue's CustomerByCode statement and turns its
 * first row into a Dealer. checkLogin also compares the password column, while readDealer only
 * rereads. Errors from execute() are not caught here and reach the caller.
 */
#include "dealer.h"

#include "data/sql/backend.h"
#include "data/statements/catalogue.h"

namespace b2b::gateway {

namespace {

std::optional<sql::ResultSet> customerRow(sql::Backend &erp, const QString &code)
{
    sql::ParameterList params;
    params.bind(u"CODE", code);
    const sql::ExecResult read =
        erp.execute(statements::text(statements::Id::CustomerByCode), params);
    // No result set, or an empty first set, both mean no such customer; only the first row of the
    // first set is used later.
    if (read.resultSets.isEmpty() || read.resultSets.constFirst().rows.isEmpty())
        return std::nullopt;
    return read.resultSets.constFirst();
}

Dealer dealerOf(const sql::ResultSet &row, const QString &code)
{
    Dealer dealer;
    dealer.id = row.value(0, u"ID").toLongLong();
    dealer.code = row.value(0, u"KOD").toString();
    // loginCode keeps the code as it was passed in, while code is the stored KOD, which may differ
    // from it in case.
    dealer.loginCode = code;
    dealer.name = row.value(0, u"ADI");
    dealer.group1 = row.value(0, u"OZELGRUP1");
    dealer.group5 = row.value(0, u"OZELGRUP5");
    return dealer;
}

} // namespace

LoginCheck checkLogin(sql::Backend &erp, const QString &code, const QString &password)
{
    const std::optional<sql::ResultSet> row = customerRow(erp, code);
    if (!row)
        return {LoginCheck::Outcome::UnknownCustomer, std::nullopt};
    if (!statements::passwordMatches(password, row->value(0, statements::kPasswordColumn)))
        return {LoginCheck::Outcome::WrongPassword, std::nullopt};
    return {LoginCheck::Outcome::LoggedIn, dealerOf(*row, code)};
}

std::optional<Dealer> readDealer(sql::Backend &erp, const QString &code)
{
    const std::optional<sql::ResultSet> row = customerRow(erp, code);
    return row ? std::optional<Dealer>(dealerOf(*row, code)) : std::nullopt;
}

} // namespace b2b::gateway
