/*
 * Plays the database side of one TDS connection. handle() numbers and logs each message, applies
 * the injected faults, and moves the session from prelogin through login to logged in. It then
 * dispatches to the handlers for batches, RPCs and transaction requests. These run on an SQLite
 * backend opened at login and write TDS tokens into a Response. ServerContext is shared by all
 * sessions: the request counter, counts per connection, the fault plan guarded by a mutex, the
 * log, the catalog and the application locks. Batch text is split into statements. EXEC and nested
 * sp_executesql run through runStatements again, each with its own parameter list. m_variableIndex
 * and m_declaredTypes hold the state of the request being run and are reset at the start of each
 * batch or sp_executesql.
 */
#include "session.h"

#include "data/demo/demoprocedures.h"
#include "data/sql/databaseerror.h"
#include "data/sqlite/dialectadapter.h"
#include "data/sqlite/sqlitebackend.h"
#include "tdsserver/login.h"
#include "tdsserver/response.h"
#include "tdsserver/statementtext.h"
#include "tdsserver/tokenwriter.h"

#include <QFileInfo>
#include <QJsonArray>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace b2b::erpsim {

namespace {

// Sent as the server name in every Response this file builds.
const QString serverName = QStringLiteral("ERPSIM");
// SQL Server's numbers for the errors the simulator reproduces.
constexpr int loginFailed = 18456;
constexpr int cannotOpenDatabase = 4060;
constexpr int procedureNotFound = 2812;
constexpr int undeclaredVariable = 137;
constexpr int parameterNotSupplied = 8178;
constexpr int notAParameter = 8145;
constexpr int incorrectStream = 8009;
constexpr int tooManyParameters = 8003;
constexpr int variableDeclaredTwice = 134;
// SQL Server's limit on the parameters of one RPC.
constexpr qsizetype maxRpcParameters = 2100;
constexpr int loginSeverity = 14;

// Gives the "kind" field of log entries and the request name in protocol error texts. A server
// answer type arriving as a request is named "unknown".
QString kindName(PacketType type)
{
    switch (type) {
    case PacketType::Prelogin:
        return QStringLiteral("prelogin");
    case PacketType::Login7:
        return QStringLiteral("login");
    case PacketType::SqlBatch:
        return QStringLiteral("batch");
    case PacketType::Rpc:
        return QStringLiteral("rpc");
    case PacketType::TransactionManager:
        return QStringLiteral("txn");
    case PacketType::Attention:
        return QStringLiteral("attention");
    case PacketType::TabularResult:
        break;
    }
    return QStringLiteral("unknown");
}

// Invalid and null variants both become JSON null. Every other value is converted by loggedValue.
QJsonValue jsonValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    return loggedValue(value);
}

// For example, an OUTPUT parameter sent as text is answered as bigVarChar with maxTypeLength, and
// ntext as nVarChar.
WireType outputType(const WireType &type)
{
    // Output parameters of the long types come back as their (max) types.
    switch (type.code) {
    case typecode::text:
        return {typecode::bigVarChar, maxTypeLength};
    case typecode::nText:
        return {typecode::nVarChar, maxTypeLength};
    case typecode::image:
        return {typecode::bigVarBinary, maxTypeLength};
    default:
        return type;
    }
}

// Variables by bare name, case folded, to their position in a parameter
// list: a batch of many calls binds thousands of them.
using VariableIndex = QHash<QString, qsizetype>;

// Two spellings of one variable that differ only in letter case give the same key.
QString variableKey(QStringView name)
{
    return sql::ParameterList::bareName(name).toString().toCaseFolded();
}

// Keeps the rule that index maps each key to that variable's position in variables. A known key
// has its value overwritten where it stands; a new key is appended at the end.
void bindVariable(sql::ParameterList &variables, VariableIndex &index, const QString &name,
                  const QVariant &value)
{
    const QString key = variableKey(name);
    if (const auto at = index.constFind(key); at != index.cend()) {
        variables.items()[*at].value = value;
        return;
    }
    // Recorded before the append, while variables.size() is still the position the new item will
    // take.
    index.insert(key, variables.size());
    variables.items().append(
        sql::Parameter{sql::ParamSpec{sql::ParameterList::bareName(name).toString(),
                                      sql::TypeInfo{}, sql::ParamDirection::Input},
                       value, false});
}

} // namespace

// Every session of this server shares the one demo catalog created here.
ServerContext::ServerContext(ServerConfig configuration)
    : config(std::move(configuration))
    , catalog(demo::demoCatalog())
{}

Session::Session(ServerContext &context, int connectionId)
    : m_context(context)
    , m_connectionId(connectionId)
{}

// Each call returns a new overall request number, counting from 1, which fault plans and the log's
// "n" use. The count per connection is kept under its own mutex.
int ServerContext::countRequest(int connectionId)
{
    const int number = ++requestCount;
    std::lock_guard lock(m_countsMutex);
    ++m_requestCounts[connectionId];
    return number;
}

// Returns a copy made under the lock, so callers can read it while connections go on counting.
QHash<int, int> ServerContext::requestCounts() const
{
    std::lock_guard lock(m_countsMutex);
    return m_requestCounts;
}

// Faults may be added from another thread while sessions read them, so this and the three lookups
// below take m_faultsMutex. A failure for a request number that is already planned is replaced by
// the new one.
void ServerContext::addFaults(const FaultPlan &faults)
{
    std::lock_guard lock(m_faultsMutex);
    config.faults.drops.unite(faults.drops);
    config.faults.lostAnswers.unite(faults.lostAnswers);
    config.faults.failures.insert(faults.failures);
}

bool ServerContext::dropsRequest(int number) const
{
    std::lock_guard lock(m_faultsMutex);
    return config.faults.drops.contains(number);
}

bool ServerContext::losesAnswer(int number) const
{
    std::lock_guard lock(m_faultsMutex);
    return config.faults.lostAnswers.contains(number);
}

std::optional<ServerMessage> ServerContext::failureFor(int number) const
{
    std::lock_guard lock(m_faultsMutex);
    const auto failure = config.faults.failures.constFind(number);
    if (failure == config.faults.failures.cend())
        return std::nullopt;
    return *failure;
}

Session::~Session()
{
    // Closing the database connection rolls back an open transaction; only
    // then may a session waiting for one of its locks go on.
    m_backend.reset();
    m_context.locks.releaseAll(m_connectionId);
}

// Writes the "closed" entry that serve() logs with the reason a connection ended.
void Session::logClosed(const QString &reason)
{
    m_context.log.write(
        {{u"connection"_s, m_connectionId}, {u"kind"_s, u"closed"_s}, {u"reason"_s, reason}});
}

void Session::logHandshake(const QString &description)
{
    m_context.log.write({{u"connection"_s, m_connectionId},
                         {u"kind"_s, u"tls"_s},
                         {u"description"_s, description}});
}

// Every message is counted before anything else, dropped and refused ones included, so fault
// numbers match the log's "n". The number is also kept in m_requestNumber, where handleLogin and
// changeTransaction read it.
Session::Reply Session::handle(const Message &message)
{
    const int number = m_context.countRequest(m_connectionId);
    m_requestNumber = number;
    QJsonObject entry{{u"n"_s, number},
                      {u"connection"_s, m_connectionId},
                      {u"kind"_s, kindName(message.type)},
                      {u"encrypted"_s, m_encrypted}};
    Reply reply;
    // A dropped request is logged and answered with nothing; the reply closes the connection
    // before any handler runs.
    if (m_context.dropsRequest(number)) {
        entry.insert(u"fault"_s, u"drop"_s);
        m_context.log.write(entry);
        return Reply{{}, false, true};
    }
    try {
        // Before login, only a first PRELOGIN or a LOGIN7 is accepted. A second PRELOGIN finds
        // m_state at Login, skips both branches and throws.
        const bool expectsLogin = m_state != State::LoggedIn;
        if (message.type == PacketType::Prelogin && m_state == State::Prelogin)
            reply = handlePrelogin(message, entry);
        else if (message.type == PacketType::Login7 && expectsLogin)
            reply = handleLogin(message, entry);
        else if (expectsLogin)
            throw ProtocolError(
                QStringLiteral("%1 request before the login").arg(kindName(message.type)));
        else if (message.type == PacketType::Attention) {
            Response out(serverName);
            out.done(DoneKind::Done, donestatus::attention);
            reply.tokens = out.finish(DoneKind::Done);
        } else if (const std::optional<ServerMessage> failure = m_context.failureFor(number)) {
            entry.insert(u"fault"_s, u"fail"_s);
            reply = injectedFailure(message, *failure);
        } else if (message.type == PacketType::SqlBatch)
            reply = handleBatch(message, entry);
        else if (message.type == PacketType::Rpc)
            reply = handleRpc(message, entry);
        else if (message.type == PacketType::TransactionManager)
            reply = handleTransaction(message, entry);
        else
            throw ProtocolError(
                QStringLiteral("%1 request after the login").arg(kindName(message.type)));
    } catch (const ProtocolError &error) {
        entry.insert(u"error"_s, error.message());
        m_context.log.write(entry);
        if (m_state != State::LoggedIn)
            return Reply{{}, false, true};
        // The message itself arrived whole: the client hears what was wrong and may go on.
        Response out(serverName);
        // An RPC's error ends with DONEPROC and every other request's with DONE, matching how each
        // kind of request ends normally.
        const DoneKind kind = message.type == PacketType::Rpc ? DoneKind::DoneProc : DoneKind::Done;
        out.tokens().error({incorrectStream, 1, 16,
                            QStringLiteral("The incoming tabular data stream (TDS) protocol stream "
                                           "is incorrect: %1")
                                .arg(error.message())});
        out.done(kind, donestatus::error);
        return Reply{out.finish(kind)};
    } catch (const sql::DatabaseError &error) {
        return failedRequest(message, entry, error.message(), error.serverNumber());
    } catch (const std::exception &error) {
        return failedRequest(message, entry, QString::fromUtf8(error.what()), 0);
    } catch (...) {
        return failedRequest(message, entry, QStringLiteral("unknown exception"), 0);
    }
    // Reached only when no exception returned early, so a request that failed is always answered.
    if (m_context.losesAnswer(number)) {
        // The work is done (a commit is committed); the client never hears so.
        entry.insert(u"fault"_s, u"lost answer"_s);
        m_context.log.write(entry);
        return Reply{{}, false, true};
    }
    m_context.log.write(entry);
    return reply;
}

// Whatever went wrong while handling one request costs that request only:
// the client hears an error and the connection goes on serving (before the
// login there is nothing to go on with, so it is closed).
Session::Reply Session::failedRequest(const Message &message, QJsonObject &entry,
                                      const QString &reason, int number)
{
    // Logs the entry with the reason first, since the connection may close next.
    entry.insert(u"error"_s, reason);
    m_context.log.write(entry);
    if (m_state != State::LoggedIn)
        return Reply{{}, false, true};
    Response out(serverName);
    const DoneKind kind = message.type == PacketType::Rpc ? DoneKind::DoneProc : DoneKind::Done;
    // A reason without a server number, such as a plain std::exception, is sent under
    // kUserDefinedError.
    out.tokens().error({number > 0 ? number : kUserDefinedError, 1, 16,
                        QStringLiteral("The request could not be handled: %1").arg(reason)});
    out.done(kind, donestatus::error);
    return Reply{out.finish(kind)};
}

// Works out the encryption answer from the configured offer and the client's request. The
// Downgrade fault turns an "on" answer into "off". An "off" answer asks serve() to encrypt only
// the LOGIN7. "Not supported" starts no TLS. Any other answer encrypts the whole session.
Session::Reply Session::handlePrelogin(const Message &message, QJsonObject &entry)
{
    const PreloginRequest request = parsePrelogin(message.payload);
    quint8 answer = encryptionAnswer(m_context.config.tls.offer, request.encryption);
    if (answer == encryption::on && m_context.config.tls.fault == HandshakeFault::Downgrade)
        answer = encryption::off;
    // The state moves to Login whatever the answer, so a second PRELOGIN is refused as a protocol
    // error.
    entry.insert(u"encryption"_s, request.encryption);
    entry.insert(u"answer"_s, encryptionName(answer));
    m_state = State::Login;
    Reply reply{preloginResponse(answer)};
    if (answer == encryption::off)
        reply.encryption = Encryption::LoginOnly;
    else if (answer != encryption::notSupported)
        reply.encryption = Encryption::Session;
    return reply;
}

// The client's fields are logged before any check, so refused logins show who tried; the password
// is not put into the entry. Refusals send their error and close the connection. The backend and
// the LoggedIn state are set only after the database has opened.
Session::Reply Session::handleLogin(const Message &message, QJsonObject &entry)
{
    const Login7 login = parseLogin7(message.payload);
    entry.insert(u"user"_s, login.userName);
    entry.insert(u"database"_s, login.database);
    entry.insert(u"app"_s, login.appName);
    entry.insert(u"host"_s, login.hostName);
    entry.insert(u"packetSize"_s, qint64(login.packetSize));
    // Logged in hexadecimal.
    entry.insert(u"tdsVersion"_s, QString::number(login.tdsVersion, 16));

    Response out(serverName);
    const ServerConfig &config = m_context.config;
    // m_requestNumber was set by handle(), so a fault planned for the LOGIN7's number fails the
    // login here before the credentials are checked.
    if (const std::optional<ServerMessage> failure = m_context.failureFor(m_requestNumber)) {
        entry.insert(u"fault"_s, u"fail"_s);
        out.tokens().error(*failure);
        out.done(DoneKind::Done, donestatus::error);
        return Reply{out.finish(DoneKind::Done), true, true};
    }
    // An empty configured user skips this check, so every login is accepted.
    if (!config.user.isEmpty()
        && (login.userName != config.user || login.password != config.password)) {
        entry.insert(u"error"_s, u"login refused"_s);
        out.tokens().error({loginFailed, 1, loginSeverity,
                            QStringLiteral("Login failed for user '%1'.").arg(login.userName)});
        out.done(DoneKind::Done, donestatus::error);
        return Reply{out.finish(DoneKind::Done), true, true};
    }

    // The database name comes from the login; if that is empty, from the database file name
    // without its suffixes, so "/data/erp.sqlite" gives "erp".
    m_database = login.database.isEmpty() ? QFileInfo(config.databasePath).completeBaseName()
                                          : login.database;
    auto backend = std::make_unique<sqlite::SqliteBackend>(config.databasePath, m_context.catalog);
    try {
        backend->open();
    } catch (const sql::DatabaseError &error) {
        entry.insert(u"error"_s, error.message());
        out.tokens().error({cannotOpenDatabase, 1, loginSeverity,
                            QStringLiteral("Cannot open database \"%1\" requested by the login. "
                                           "The login failed.")
                                .arg(m_database)});
        out.done(DoneKind::Done, donestatus::error);
        return Reply{out.finish(DoneKind::Done), true, true};
    }
    m_backend = std::move(backend);
    m_state = State::LoggedIn;
    m_packetSize = negotiatedPacketSize(login.packetSize);
    acceptLogin(out.tokens(), m_database, m_packetSize);
    return Reply{out.finish(DoneKind::Done)};
}

Session::Reply Session::injectedFailure(const Message &message, const ServerMessage &failure)
{
    Response out(serverName);
    out.tokens().error(failure);
    const DoneKind kind = message.type == PacketType::Rpc ? DoneKind::DoneProc : DoneKind::Done;
    out.done(kind, donestatus::error);
    return Reply{out.finish(kind)};
}

// Clears the nested calls, variable index and declared types, so nothing declared in an earlier
// request is visible to this batch.
Session::Reply Session::handleBatch(const Message &message, QJsonObject &entry)
{
    const QString text = parseSqlBatch(message.payload);
    entry.insert(u"statement"_s, text);
    Response out(serverName);
    sql::ParameterList variables;
    m_nestedCalls = {};
    m_variableIndex.clear();
    m_declaredTypes.clear();
    try {
        runStatements(out, text, variables, false);
    } catch (const sql::DatabaseError &error) {
        entry.insert(u"error"_s, error.message());
        // The first database error stops the remaining statements. Its error and DONE go after
        // whatever the earlier statements already wrote.
        out.fail(error, DoneKind::Done);
    }
    // A batch with a single nested call keeps the plain entry.
    if (m_nestedCalls.size() > 1)
        entry.insert(u"calls"_s, m_nestedCalls);
    return Reply{out.finish(DoneKind::Done)};
}

// Statements run in order; an exception from one skips the rest and reaches the caller.
void Session::runStatements(Response &out, const QString &text, sql::ParameterList &variables,
                            bool inProcedure)
{
    for (const BatchStatement &statement : splitBatch(text))
        runStatement(out, statement, variables, inProcedure);
}

// `variables` are the statement's parameters; procedure calls write their
// return status and OUTPUT arguments back into them.
void Session::runStatement(Response &out, const BatchStatement &statement,
                           sql::ParameterList &variables, bool inProcedure)
{
    // Statements run inside a procedure or sp_executesql end with DONEINPROC.
    const DoneKind kind = inProcedure ? DoneKind::DoneInProc : DoneKind::Done;
    // Computed before the switch, so BEGIN and COMMIT/ROLLBACK give their DONE status explicitly,
    // reflecting the transaction as it stands after the change.
    const quint16 inTransaction = m_transactionId != 0 ? donestatus::inTransaction : 0;
    switch (statement.kind) {
    case StatementKind::SessionSetting:
        // Text size, date format, ANSI options: the embedded database has no such settings.
        out.done(kind, inTransaction);
        return;
    case StatementKind::UseDatabase: {
        const QString previous = m_database;
        m_database = statement.argument;
        out.tokens().envChange(EnvChange::Database, m_database, previous);
        out.tokens().info({5701, 1, kInformationalSeverity,
                           QStringLiteral("Changed database context to '%1'.").arg(m_database)});
        out.done(kind, inTransaction);
        return;
    }
    case StatementKind::BeginTransaction:
        changeTransaction(out, TransactionRequest::Begin);
        out.done(kind, donestatus::inTransaction);
        return;
    case StatementKind::Commit:
        changeTransaction(out, TransactionRequest::Commit);
        out.done(kind, 0);
        return;
    case StatementKind::Rollback:
        changeTransaction(out, TransactionRequest::Rollback);
        out.done(kind, 0);
        return;
    case StatementKind::Assignment: {
        // SET @n = 1 + 2 runs as SELECT 1 + 2, and the first row's single value, 3, is bound to n.
        const sql::ExecResult result =
            database().execute(QStringLiteral("SELECT ") + statement.expression, variables);
        const QVariantList row = result.resultSets.value(0).rows.value(0);
        // No row, or a row with more than one column, is an error.
        if (row.size() != 1)
            throw sql::DatabaseError(
                QStringLiteral("SET @%1 needs a single value.").arg(statement.argument));
        variables.bind(statement.argument, row.first());
        out.done(kind, inTransaction);
        return;
    }
    case StatementKind::Declare:
        // Sends no answer of its own, as on SQL Server. The index holds
        // every declared variable of the list being run.
        for (const ParameterDeclaration &declaration : statement.declarations) {
            if (m_variableIndex.contains(variableKey(declaration.name))) {
                throw sql::DatabaseError(
                    QStringLiteral("The variable name '%1' has already been declared. Variable "
                                   "names must be unique within a query batch or stored "
                                   "procedure.")
                        .arg(declaration.name),
                    variableDeclaredTwice);
            }
            // Each declared variable starts as a null value and is recorded in the index, so a
            // later DECLARE of the same name in this list is refused with error 134.
            bindVariable(variables, m_variableIndex, declaration.name, QVariant());
            // The declared type is kept only for logging procedures called by EXEC.
            m_declaredTypes.insert(variableKey(declaration.name), declaration.type);
        }
        return;
    case StatementKind::Exec:
        runExec(out, statement, variables);
        return;
    case StatementKind::Query: {
        // @@ROWCOUNT: what the statement before touched or returned, as a
        // constant, since the embedded database has no such function.
        QString text = statement.text;
        // After a query that returned 3 rows, "SELECT @@ROWCOUNT" runs as "SELECT 3".
        text.replace(QStringLiteral("@@ROWCOUNT"), QString::number(m_lastRowCount),
                     Qt::CaseInsensitive);
        const sql::ExecResult result = database().execute(text, variables);
        // Each result set gets its own token set and a DONE carrying its row count.
        for (const sql::ResultSet &set : result.resultSets) {
            out.tokens().resultSet(set, columnWireTypes(set));
            out.done(kind, inTransaction, kSelectCommand, quint64(set.rows.size()));
        }
        // The last result set's row count when there were result sets; otherwise the affected
        // rows, with a negative count stored as 0.
        m_lastRowCount = result.resultSets.isEmpty() ? std::max<qint64>(result.rowsAffected, 0)
                                                     : result.resultSets.last().rows.size();
        // A statement with no result set still ends with one DONE, carrying a row count only when
        // the backend reported one.
        if (result.resultSets.isEmpty()) {
            out.done(kind, inTransaction, 0,
                     result.rowsAffected >= 0 ? std::optional<quint64>(result.rowsAffected)
                                              : std::nullopt);
        }
        return;
    }
    }
}

sqlite::SqliteBackend &Session::database()
{
    // Begun with the write lock (BEGIN IMMEDIATE): the ERP's writers wait on
    // each other's locks, while SQLite would refuse at once the write of a
    // transaction that read first beside another session's write. Not at
    // BEGIN TRANSACTION itself, so that a transaction that only waits for an
    // application lock holds up nobody.
    if (std::exchange(m_databaseTransactionDue, false))
        m_backend->beginTransaction();
    return *m_backend;
}

// Writes the transaction env changes and keeps m_transactionId and the SQLite transaction in step.
// BEGIN only marks the database transaction as due. COMMIT and ROLLBACK end it, release the
// connection's application locks and clear the id.
void Session::changeTransaction(Response &out, TransactionRequest request)
{
    QByteArray descriptor(8, '\0');
    switch (request) {
    case TransactionRequest::Begin:
        // SQLite's transaction waits for the transaction's first statement
        // (database()); its locks (sp_getapplock) come before.
        m_databaseTransactionDue = true;
        // The connection id fills the high 32 bits and the request number the low ones: connection
        // 2, request 7 gives 0x0000000200000007. Ids therefore differ between connections and
        // between requests.
        m_transactionId = quint64(m_connectionId) << 32 | quint32(m_requestNumber);
        qToLittleEndian<quint64>(m_transactionId, descriptor.data());
        // The new value is the 8-byte little-endian descriptor; the old value is empty.
        out.tokens().envChangeBytes(EnvChange::BeginTransaction, descriptor, {});
        return;
    case TransactionRequest::Commit:
    case TransactionRequest::Rollback: {
        const bool commit = request == TransactionRequest::Commit;
        // If no statement ran since BEGIN, SQLite never began a transaction, so there is nothing
        // to commit or roll back; the flag is cleared either way.
        if (!std::exchange(m_databaseTransactionDue, false))
            m_backend->execute(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"), {});
        qToLittleEndian<quint64>(m_transactionId, descriptor.data());
        m_transactionId = 0;
        m_context.locks.releaseAll(m_connectionId);
        out.tokens().envChangeBytes(
            commit ? EnvChange::CommitTransaction : EnvChange::RollbackTransaction, {}, descriptor);
        return;
    }
    case TransactionRequest::Save:
        break;
    }
    // Savepoints are refused with an error, which handleTransaction and runStatement turn into an
    // error answer.
    throw sql::DatabaseError(QStringLiteral("Savepoints are not supported by the simulator."));
}

Session::Reply Session::handleTransaction(const Message &message, QJsonObject &entry)
{
    const TransactionRequest request = parseTransactionRequest(message.payload);
    entry.insert(u"request"_s, request == TransactionRequest::Begin      ? u"begin"_s
                               : request == TransactionRequest::Commit   ? u"commit"_s
                               : request == TransactionRequest::Rollback ? u"rollback"_s
                                                                         : u"save"_s);
    Response out(serverName);
    try {
        changeTransaction(out, request);
        // The status is read after the change, so it reports a transaction after a begin and none
        // after a commit or rollback.
        out.done(DoneKind::Done, m_transactionId != 0 ? donestatus::inTransaction : 0);
    } catch (const sql::DatabaseError &error) {
        entry.insert(u"error"_s, error.message());
        out.fail(error, DoneKind::Done);
    }
    return Reply{out.finish(DoneKind::Done)};
}

// Handles each call of the RPC on its own. A database error in one call writes that call's error,
// with DONEPROC and the procedure name, and the next call still runs. Other exceptions leave this
// function and reach handle(). One call's log fields are merged into the entry; several calls are
// logged as a "calls" array.
Session::Reply Session::handleRpc(const Message &message, QJsonObject &entry)
{
    const QList<RpcCall> calls = parseRpc(message.payload);
    Response out(serverName);
    QJsonArray loggedCalls;
    for (const RpcCall &call : std::as_const(calls)) {
        QJsonObject callEntry;
        // sp_executesql is recognized by its well-known procedure id or by its name in any letter
        // case.
        const bool isExecuteSql = call.procedureId == procid::executeSql
                                  || sqlite::plainProcedureName(call.procedureName)
                                             .compare(u"sp_executesql", Qt::CaseInsensitive)
                                         == 0;
        try {
            // Checked before anything else, so an oversized call never reaches a procedure; the
            // count goes into the log.
            if (call.parameters.size() > maxRpcParameters) {
                callEntry.insert(u"parameterCount"_s, call.parameters.size());
                throw sql::DatabaseError(
                    QStringLiteral("The incoming request has too many parameters. The server "
                                   "supports a maximum of %1 parameters. Reduce the number of "
                                   "parameters and resend the request.")
                        .arg(maxRpcParameters),
                    tooManyParameters);
            }
            if (isExecuteSql) {
                executeSql(out, call, callEntry);
            } else if (call.procedureId != 0) {
                callEntry.insert(u"procedure"_s, QStringLiteral("id %1").arg(call.procedureId));
                throw sql::DatabaseError(QStringLiteral("Could not find stored procedure 'id %1'.")
                                             .arg(call.procedureId),
                                         procedureNotFound);
            } else {
                callProcedure(out, call, callEntry);
            }
        } catch (const sql::DatabaseError &error) {
            callEntry.insert(u"error"_s, error.message());
            out.fail(error, DoneKind::DoneProc, callEntry.value(u"procedure").toString());
        }
        loggedCalls.append(callEntry);
    }
    if (loggedCalls.size() == 1) {
        const QJsonObject only = loggedCalls.first().toObject();
        for (auto it = only.begin(); it != only.end(); ++it)
            entry.insert(it.key(), it.value());
    } else {
        entry.insert(u"calls"_s, loggedCalls);
    }
    return Reply{out.finish(DoneKind::DoneProc)};
}

// An EXEC in a batch: a procedure of the database, sp_getapplock, or a
// nested sp_executesql (how the client sends several calls in one request).
void Session::runExec(Response &out, const BatchStatement &statement, sql::ParameterList &variables)
{
    // Runs one EXEC. A procedure call gets its variables gathered by position; a nested
    // sp_executesql runs with its own variables; sp_getapplock goes to the lock table; other
    // procedures run on the database. OUTPUT values and the return status are then copied back
    // into the request's variables.
    const QList<sqlite::AdaptedStatement> adapted = sqlite::adaptToSqlite(statement.text);
    const sqlite::ProcedureCall *call =
        adapted.size() == 1 && adapted.first().call ? &*adapted.first().call : nullptr;
    // Text that does not adapt to exactly one procedure call runs as it stands.
    if (!call) {
        writeExecResult(out, database().executeWithOutputs(statement.text, variables));
        return;
    }
    QList<qsizetype> positions;
    sql::ParameterList named = callVariables(*call, variables, positions);
    if (call->name.compare(u"sp_executesql", Qt::CaseInsensitive) == 0) {
        runNestedExecuteSql(out, *call, named);
        return;
    }
    logNestedProcedure(*call, named);

    sql::ExecResult result;
    if (call->name.compare(u"sp_getapplock", Qt::CaseInsensitive) == 0) {
        const sql::ParameterList arguments =
            sqlite::procedureArguments(*call, m_context.catalog->parameters(call->name), named);
        result.returnStatus = applicationLock(arguments);
        // The lock's status is bound to the return-status variable, as the database would do for a
        // procedure.
        if (!call->returnStatusVariable.isEmpty())
            named.bind(call->returnStatusVariable, *result.returnStatus);
    } else {
        result = database().executeWithOutputs(statement.text, named);
    }
    // Outputs and the return status go back into the request's variables.
    for (qsizetype i = 0; i < named.size(); ++i) {
        const sql::Parameter &value = named.items()[i];
        // Variables taken from the request are written back at their position. Anything appended
        // later, such as an undeclared return-status variable, is bound by name.
        if (i < positions.size() && positions[i] >= 0)
            variables.items()[positions[i]].value = value.value;
        else
            variables.bind(value.spec.name, value.value);
    }
    writeExecResult(out, result);
}

// The stored position is used only when it is in range and the variable there has the same key.
// Otherwise the list is searched by name, and -1 means not found.
qsizetype Session::variablePosition(const sql::ParameterList &variables, const QString &name) const
{
    // A variable bound by a procedure's answer without a declaration is
    // not in the index, which is why the list is searched then.
    const QString key = variableKey(name);
    const qsizetype position = m_variableIndex.value(key, -1);
    if (position >= 0 && position < variables.size()
        && variableKey(variables.items()[position].spec.name) == key)
        return position;
    if (const sql::Parameter *found = variables.find(name))
        return found - variables.items().constData();
    return -1;
}

// The variables that a call's arguments and return status name, found by
// hash (a batch binds thousands); `positions` gets where each came from in
// `variables`, -1 for one that is not there.
sql::ParameterList Session::callVariables(const sqlite::ProcedureCall &call,
                                          const sql::ParameterList &variables,
                                          QList<qsizetype> &positions) const
{
    sql::ParameterList named;
    // Empty names (constant arguments) and names already taken are skipped, so a variable named
    // twice is copied once. The return-status variable comes first.
    const auto take = [&](const QString &name) {
        if (name.isEmpty() || named.find(name))
            return;
        const qsizetype position = variablePosition(variables, name);
        if (position < 0)
            return;
        named.items().append(variables.items()[position]);
        positions.append(position);
    };
    take(call.returnStatusVariable);
    for (const sqlite::ProcedureArgument &argument : call.arguments)
        take(argument.statementParameter);
    return named;
}

void Session::writeExecResult(Response &out, const sql::ExecResult &result)
{
    const quint16 inTransaction = m_transactionId != 0 ? donestatus::inTransaction : 0;
    // A negative count leaves m_lastRowCount as the previous statement set it.
    if (result.rowsAffected >= 0)
        m_lastRowCount = result.rowsAffected;
    for (const sql::ResultSet &set : result.resultSets) {
        out.tokens().resultSet(set, columnWireTypes(set));
        out.done(DoneKind::DoneInProc, inTransaction, kSelectCommand, quint64(set.rows.size()));
    }
    // A procedure that returned no status is answered with 0.
    out.tokens().returnStatus(result.returnStatus.value_or(0));
    out.done(DoneKind::DoneProc, inTransaction, 0,
             result.rowsAffected >= 0 ? std::optional<quint64>(result.rowsAffected) : std::nullopt);
}

namespace {

// What an sp_executesql RPC was handed: the statement, its declared
// variables, and for each RPC parameter after @params the declaration it
// binds (the RPC parameters are logged into `entry` as they are read).
struct ExecuteSqlArguments {
    QString statement;
    QString declarationText;
    QList<ParameterDeclaration> declarations;
    // Index of the first value parameter in the RPC: 1 without a declaration string, 2 with one.
    qsizetype firstValue = 1;
    QList<qsizetype> declarationOf; // index into declarations, per value parameter
    // The value parameters bound under their declared names, with boundIndex as their index.
    sql::ParameterList bound;
    VariableIndex boundIndex;
};

ExecuteSqlArguments readExecuteSqlArguments(const RpcCall &call, QJsonObject &entry)
{
    const QList<RpcParameter> &parameters = call.parameters;
    // The statement must come first and as a string, otherwise error 214.
    if (parameters.isEmpty() || parameters[0].value.typeId() != QMetaType::QString) {
        throw sql::DatabaseError(QStringLiteral("Procedure expects parameter '@statement' of type "
                                                "'ntext/nchar/nvarchar'."),
                                 214);
    }
    ExecuteSqlArguments arguments;
    arguments.statement = parameters[0].value.toString();
    entry.insert(u"statement"_s, arguments.statement);
    // The second parameter is the declaration text when it is unnamed or named @params.
    if (parameters.size() > 1
        && (parameters[1].name.isEmpty()
            || parameters[1].name.compare(u"@params", Qt::CaseInsensitive) == 0)) {
        arguments.declarationText = parameters[1].value.toString();
        entry.insert(u"params"_s, arguments.declarationText);
        try {
            arguments.declarations = parseParameterDeclarations(arguments.declarationText);
        } catch (const ProtocolError &error) {
            // A declaration text that cannot be parsed is answered as a database error numbered
            // 102.
            throw sql::DatabaseError(error.message(), 102);
        }
        arguments.firstValue = 2;
    }

    // A batch of many calls declares thousands of variables: found by hash.
    VariableIndex declarationIndex;
    for (qsizetype d = 0; d < arguments.declarations.size(); ++d)
        declarationIndex.insert(variableKey(arguments.declarations[d].name), d);
    QJsonArray logged;
    for (qsizetype i = arguments.firstValue; i < parameters.size(); ++i) {
        const RpcParameter &parameter = parameters[i];
        const qsizetype position = i - arguments.firstValue;
        qsizetype declaration = -1;
        // Unnamed values bind by position and named ones by case-folded name. With "@a int, @b
        // nvarchar(10)", an unnamed 5 then @b='x' bind @a and @b.
        if (parameter.name.isEmpty()) {
            if (position < arguments.declarations.size())
                declaration = position;
        } else {
            declaration = declarationIndex.value(variableKey(parameter.name), -1);
        }
        const ParameterDeclaration *declared =
            declaration >= 0 ? &arguments.declarations[declaration] : nullptr;
        logged.append(QJsonObject{{u"name"_s, declared ? declared->name : parameter.name},
                                  {u"type"_s, declared ? declared->type : parameter.type.sqlName()},
                                  {u"value"_s, jsonValue(parameter.value)}});
        // The parameters read so far are logged before the error. An unnamed parameter is named by
        // its 1-based place, for example "3".
        if (!declared) {
            entry.insert(u"parameters"_s, logged);
            throw sql::DatabaseError(
                QStringLiteral("%1 is not a parameter for procedure sp_executesql.")
                    .arg(parameter.name.isEmpty() ? QString::number(i + 1) : parameter.name),
                notAParameter);
        }
        bindVariable(arguments.bound, arguments.boundIndex, declared->name, parameter.value);
        // declarationOf gets one entry per value parameter, since any parameter without a
        // declaration has already thrown.
        arguments.declarationOf.append(declaration);
    }
    entry.insert(u"parameters"_s, logged);
    return arguments;
}

// The statement with its declared variables as data-layer markers, once
// every declared variable has a value.
QString boundStatementText(const QString &statement, const QString &declarationText,
                           const QList<ParameterDeclaration> &declarations,
                           const VariableIndex &bound)
{
    QStringList declaredNames;
    for (const ParameterDeclaration &declaration : declarations) {
        // Every declared variable needs a value, or error 8178 quotes the declarations and the
        // first 100 characters of the statement.
        if (!bound.contains(variableKey(declaration.name))) {
            throw sql::DatabaseError(
                QStringLiteral("The parameterized query '(%1)%2' expects the parameter '%3', which "
                               "was not supplied.")
                    .arg(declarationText, statement.left(100), declaration.name),
                parameterNotSupplied);
        }
        // The first character, the '@', is dropped from each name passed to toDataLayerMarkers.
        declaredNames.append(declaration.name.mid(1));
    }
    QStringList undeclared;
    QString text = toDataLayerMarkers(statement, declaredNames, &undeclared);
    // Only the first undeclared variable the statement uses is reported.
    if (!undeclared.isEmpty()) {
        throw sql::DatabaseError(
            QStringLiteral("Must declare the scalar variable \"%1\".").arg(undeclared.first()),
            undeclaredVariable);
    }
    return text;
}

} // namespace

void Session::executeSql(Response &out, const RpcCall &call, QJsonObject &entry)
{
    entry.insert(u"procedure"_s, u"sp_executesql"_s);
    ExecuteSqlArguments arguments = readExecuteSqlArguments(call, entry);
    const QString text = boundStatementText(arguments.statement, arguments.declarationText,
                                            arguments.declarations, arguments.boundIndex);
    // The statement's own DECLAREs then see the parameters as already declared and are refused
    // with error 134.
    m_variableIndex = arguments.boundIndex;
    m_nestedCalls = {};
    m_declaredTypes.clear();
    for (const ParameterDeclaration &declaration : std::as_const(arguments.declarations))
        m_declaredTypes.insert(declaration.name.mid(1).toCaseFolded(), declaration.type);
    // A request of several calls lists each of them, also when one fails.
    const auto logCalls = [&] {
        if (m_nestedCalls.size() > 1)
            entry.insert(u"calls"_s, m_nestedCalls);
    };
    try {
        // The statements run as inside a procedure, so they end with DONEINPROC, and their SETs
        // and EXEC outputs change arguments.bound.
        runStatements(out, text, arguments.bound, true);
    } catch (...) {
        logCalls();
        throw;
    }
    logCalls();
    out.tokens().returnStatus(0);
    // The variables declared OUTPUT and passed by reference come back with
    // the values the statements left in them.
    for (qsizetype i = arguments.firstValue; i < call.parameters.size(); ++i) {
        const RpcParameter &parameter = call.parameters[i];
        // Every value parameter has an entry in declarationOf, so this lookup always finds a
        // declaration.
        const ParameterDeclaration &declaration =
            arguments.declarations[arguments.declarationOf[i - arguments.firstValue]];
        // A value comes back only when it was declared OUTPUT and also sent by reference.
        if (!declaration.output || !parameter.byReference)
            continue;
        const QVariant value = arguments.bound.value(declaration.name);
        // The ordinal is the parameter's 1-based place in the RPC; its type is the sent type, with
        // long types widened, fitted to the value.
        out.tokens().returnValue(quint16(i + 1), declaration.name,
                                 fittedType(outputType(parameter.type), {value}), value);
    }
    out.done(DoneKind::DoneProc, m_transactionId != 0 ? donestatus::inTransaction : 0);
}

namespace {

// The value an argument of an EXEC gives: the variable it names, or its constant.
QVariant argumentValue(const sqlite::ProcedureArgument &argument,
                       const sql::ParameterList &variables)
{
    // A variable that is not in the list gives an invalid QVariant, which is logged as null.
    return argument.statementParameter.isEmpty() ? argument.literal
                                                 : variables.value(argument.statementParameter);
}

} // namespace

// EXEC sp_executesql N'statement', N'@A int', @A=@c0_A: runs the statement
// with its own variables, as SQL Server runs a nested sp_executesql.
void Session::runNestedExecuteSql(Response &out, const sqlite::ProcedureCall &call,
                                  const sql::ParameterList &variables)
{
    const QList<sqlite::ProcedureArgument> &arguments = call.arguments;
    // The statement must be the first argument, given as an unnamed text constant, otherwise error
    // 214.
    if (arguments.isEmpty() || !arguments[0].parameter.isEmpty()
        || arguments[0].literal.typeId() != QMetaType::QString) {
        throw sql::DatabaseError(QStringLiteral("Procedure expects parameter '@statement' of type "
                                                "'ntext/nchar/nvarchar'."),
                                 214);
    }
    const QString statement = arguments[0].literal.toString();
    QJsonObject logged{{u"procedure"_s, u"sp_executesql"_s}, {u"statement"_s, statement}};
    QString declarationText;
    QList<ParameterDeclaration> declarations;
    qsizetype first = 1;
    // A second unnamed argument is taken as the declaration text.
    if (arguments.size() > 1 && arguments[1].parameter.isEmpty()) {
        declarationText = arguments[1].literal.toString();
        logged.insert(u"params"_s, declarationText);
        try {
            declarations = parseParameterDeclarations(declarationText);
        } catch (const ProtocolError &error) {
            throw sql::DatabaseError(error.message(), 102);
        }
        first = 2;
    }
    sql::ParameterList bound;
    VariableIndex boundIndex;
    QJsonArray loggedParameters;
    for (qsizetype i = first; i < arguments.size(); ++i) {
        const sqlite::ProcedureArgument &argument = arguments[i];
        // Declarations are matched by name regardless of letter case; an argument without a name
        // matches none and is refused.
        const auto declared = std::find_if(
            declarations.cbegin(), declarations.cend(), [&](const ParameterDeclaration &d) {
                return d.name.compare(argument.parameter, Qt::CaseInsensitive) == 0;
            });
        if (declared == declarations.cend()) {
            throw sql::DatabaseError(
                QStringLiteral("%1 is not a parameter for procedure sp_executesql.")
                    .arg(argument.parameter.isEmpty() ? QString::number(i + 1)
                                                      : argument.parameter),
                notAParameter);
        }
        const QVariant value = argumentValue(argument, variables);
        bindVariable(bound, boundIndex, declared->name, value);
        loggedParameters.append(QJsonObject{{u"name"_s, declared->name},
                                            {u"type"_s, declared->type},
                                            {u"value"_s, jsonValue(value)}});
    }
    logged.insert(u"parameters"_s, loggedParameters);
    // Added to the request's log before the statement runs, so a call that fails is still listed.
    m_nestedCalls.append(logged);

    const QString text = boundStatementText(statement, declarationText, declarations, boundIndex);
    // Its statements see its own variables only.
    const VariableIndex outer = std::exchange(m_variableIndex, boundIndex);
    try {
        runStatements(out, text, bound, true);
    } catch (...) {
        m_variableIndex = outer;
        throw;
    }
    m_variableIndex = outer;
    out.tokens().returnStatus(0);
    out.done(DoneKind::DoneProc, m_transactionId != 0 ? donestatus::inTransaction : 0);
}

// Logs a procedure called by an EXEC of the current request with the types
// its variables were declared with, the way a call by RPC is logged.
void Session::logNestedProcedure(const sqlite::ProcedureCall &call,
                                 const sql::ParameterList &variables)
{
    QJsonArray parameters;
    for (const sqlite::ProcedureArgument &argument : call.arguments) {
        const QVariant value = argumentValue(argument, variables);
        // A constant argument ('' for an empty text) has no declared type.
        const QString type =
            argument.statementParameter.isEmpty()
                ? QStringLiteral("constant")
                : m_declaredTypes.value(argument.statementParameter.toCaseFolded());
        QJsonObject item{
            {u"name"_s, argument.parameter}, {u"type"_s, type}, {u"value"_s, jsonValue(value)}};
        if (argument.output)
            item.insert(u"output"_s, true);
        parameters.append(item);
    }
    m_nestedCalls.append(QJsonObject{{u"procedure"_s, call.name}, {u"parameters"_s, parameters}});
}

int Session::applicationLock(const sql::ParameterList &arguments)
{
    // SQL Server answers a call it cannot take with -999.
    constexpr int refused = -999;
    const QString owner = arguments.value(u"@LockOwner").toString();
    const QString mode = arguments.value(u"@LockMode").toString();
    // Refused unless a transaction is open, the owner is empty or "Transaction" in any letter
    // case, and the mode is "Exclusive".
    if (m_transactionId == 0
        || (!owner.isEmpty() && owner.compare(u"Transaction", Qt::CaseInsensitive) != 0)
        || mode.compare(u"Exclusive", Qt::CaseInsensitive) != 0)
        return refused;
    const QVariant timeout = arguments.value(u"@LockTimeout");
    // A missing @LockTimeout is passed as -1.
    return m_context.locks.acquire(arguments.value(u"@Resource").toString(), m_connectionId,
                                   timeout.isValid() ? timeout.toInt() : -1);
}

namespace {

// The arguments of a procedure called by RPC, in the order sent; a
// positional one takes the declared name at its place.
sql::ParameterList rpcProcedureArguments(const QString &name, const RpcCall &call,
                                         const QList<sql::ParamSpec> &parameters)
{
    QList<sql::ParamSpec> declared;
    for (const sql::ParamSpec &spec : parameters) {
        // The return value is left out, so positions match the declared arguments only.
        if (spec.direction != sql::ParamDirection::ReturnValue)
            declared.append(spec);
    }
    QList<sql::ParamSpec> specs;
    for (qsizetype i = 0; i < call.parameters.size(); ++i) {
        const RpcParameter &parameter = call.parameters[i];
        QString parameterName = parameter.name;
        // Position counts every sent parameter, named ones included. For a procedure declaring
        // (@a, @b), an unnamed third argument is refused with error 8144.
        if (parameterName.isEmpty()) {
            if (i >= declared.size()) {
                throw sql::DatabaseError(
                    QStringLiteral("Procedure or function %1 has too many arguments specified.")
                        .arg(name),
                    8144);
            }
            parameterName = declared[i].name;
        }
        specs.append({parameterName, parameter.type.typeInfo(),
                      parameter.byReference ? sql::ParamDirection::InputOutput
                                            : sql::ParamDirection::Input});
    }
    sql::ParameterList arguments(specs);
    // specs was built one per call parameter in order, so item i holds call.parameters[i]'s value.
    for (qsizetype i = 0; i < specs.size(); ++i)
        arguments.items()[i].value = call.parameters[i].value;
    return arguments;
}

} // namespace

void Session::callProcedure(Response &out, const RpcCall &call, QJsonObject &entry)
{
    const QString name = sqlite::plainProcedureName(call.procedureName);
    entry.insert(u"procedure"_s, name);
    QJsonArray logged;
    // The parameters are logged as sent, before the procedure is looked up, so a call to an
    // unknown procedure is still logged in full.
    for (const RpcParameter &parameter : call.parameters) {
        QJsonObject item{{u"name"_s, parameter.name},
                         {u"type"_s, parameter.type.sqlName()},
                         {u"value"_s, jsonValue(parameter.value)}};
        if (parameter.byReference)
            item.insert(u"output"_s, true);
        logged.append(item);
    }
    entry.insert(u"parameters"_s, logged);
    if (!m_context.catalog->hasProcedure(name)) {
        throw sql::DatabaseError(QStringLiteral("Could not find stored procedure '%1'.").arg(name),
                                 procedureNotFound);
    }

    sql::ParameterList params =
        rpcProcedureArguments(name, call, m_context.catalog->parameters(name));
    sql::ExecResult result;
    if (name.compare(u"sp_getapplock", Qt::CaseInsensitive) == 0) {
        // sp_getapplock is answered from the lock table and never touches the database, so it does
        // not start a transaction that is due.
        result.returnStatus = applicationLock(params);
    } else {
        result = database().callProcedure(name, params);
    }
    const quint16 inTransaction = m_transactionId != 0 ? donestatus::inTransaction : 0;
    for (const sql::ResultSet &set : result.resultSets) {
        out.tokens().resultSet(set, columnWireTypes(set));
        out.done(DoneKind::DoneInProc, inTransaction, kSelectCommand, quint64(set.rows.size()));
    }
    out.tokens().returnStatus(result.returnStatus.value_or(0));
    for (qsizetype i = 0; i < call.parameters.size(); ++i) {
        const RpcParameter &parameter = call.parameters[i];
        if (!parameter.byReference)
            continue;
        // params keeps the order of call.parameters, so index i finds this parameter's value. Its
        // declared name is used even when the parameter was sent unnamed.
        const QVariant value = params.items()[i].value;
        const WireType type = fittedType(outputType(parameter.type), {value});
        out.tokens().returnValue(quint16(i + 1), params.items()[i].spec.name, type, value);
    }
    out.done(DoneKind::DoneProc, inTransaction, 0,
             result.rowsAffected >= 0 ? std::optional<quint64>(result.rowsAffected) : std::nullopt);
}

} // namespace b2b::erpsim
