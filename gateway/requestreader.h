#pragma once

#include "gateway/rules.h"
#include "tdsserver/requests.h"
#include "tdsserver/statementtext.h"

namespace b2b::gateway {

// The requests of the client's SQL Server backend read back into the calls
// its data layer made (data/tds writes them). Reading is lenient; what is
// run is only what the client's own writers give back exactly from the calls
// read (see SessionHandler), so nothing a reader overlooks can reach the ERP.
// Whatever does not read as one of the backend's forms throws Refused.

// What an sp_executesql RPC carried.
struct ExecuteSql {
    QString statement;    // @stmt
    QString declarations; // @params, empty when none
    QList<tdsserver::ParameterDeclaration> declared;
    // The values bound to the declared variables, in the order declared,
    // each typed as declared (the names without '@').
    QList<ClientValue> values;
};

bool isExecuteSql(const tdsserver::RpcCall &call);
ExecuteSql readExecuteSql(const tdsserver::RpcCall &call);

// Several calls in one request (tds/batchstatement.h): "SET XACT_ABORT ON;" first.
bool isCallBatch(const ExecuteSql &request);
QList<ClientCall> readCallBatch(const ExecuteSql &request);

// A procedure called through a statement because an argument is an empty
// text (tds/procedurestatement.h): "EXEC @RETURN_VALUE = [name] ...".
bool isProcedureStatement(const ExecuteSql &request);
ClientCall readProcedureStatement(const ExecuteSql &request);

// A procedure called by RPC: its name and its arguments.
ClientCall readProcedureRpc(const tdsserver::RpcCall &call);

// The data layer's type of a declaration as the backend writes it
// ("nvarchar(16)", "decimal(18,6)"); nothing for any other.
std::optional<sql::TypeInfo> declaredType(QStringView declaration);

} // namespace b2b::gateway
