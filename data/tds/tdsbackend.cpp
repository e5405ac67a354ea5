#include "tdsbackend.h"

#include "batchstatement.h"
#include "certificatecheck.h"
#include "data/statements/catalogue.h"
#include "datasource.h"
#include "instanceport.h"
#include "libraryconfig.h"
#include "parametermarkers.h"
#include "parametertypes.h"
#include "platform/boundedsocket.h"
#include "procedurestatement.h"
#include "tdsvalues.h"

#include <chrono>
#include <memory>

namespace b2b::tds {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultPort = 1433;

// The port the relay connects to: the address's own, that of its named
// instance as the server's browser tells it, or SQL Server's default.
int serverPort(const DataSource &source, Clock::time_point deadline)
{
    if (source.port > 0)
        return source.port;
    if (source.instance.isEmpty())
        return kDefaultPort;
    if (const std::optional<int> port =
            InstancePort::lookUp(source.host, source.instance, deadline))
        return *port;
    throw sql::DatabaseError(
        kConnectFailurePrefix
        + QStringLiteral("\"%1\" örneğinin bağlantı noktası sunucudan öğrenilemedi; sunucu "
                         "adresinde bağlantı noktasını da yazınız (adres,port).")
              .arg(source.host + u'\\' + source.instance));
}

bool isEmptyText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString && value.toString().isEmpty();
}

QByteArray rpcName(QStringView parameterName)
{
    return (u'@' + sql::ParameterList::bareName(parameterName)).toUtf8();
}

} // namespace

// One RPC parameter with the storage db-lib reads when the call is sent.
struct TdsBackend::RpcArgument {
    QByteArray name;
    BYTE status = 0;
    RpcValue value;

    // Input/output and return value parameters ask for their value back.
    static RpcArgument of(const sql::Parameter &parameter, const sql::TypeInfo &type)
    {
        const bool output = parameter.spec.direction != sql::ParamDirection::Input;
        return {rpcName(parameter.spec.name), BYTE(output ? DBRPCRETURN : 0),
                toRpcValue(type, parameter.value)};
    }
};

TdsBackend::TdsBackend(const sql::ConnectionProfile &profile, const sql::BackendOptions &options)
    : m_profile(profile)
    , m_options(options)
{
    initialiseLibrary();
}

TdsBackend::~TdsBackend()
{
    close();
}

void TdsBackend::open()
{
    if (m_interrupted)
        close();
    if (m_connection)
        return;
    m_connection = openConnection();
    {
        const std::lock_guard lock(m_socketLock);
        m_socket = dbiordesc(m_connection);
    }
    attachDiagnostics(m_connection, &m_diagnostics);
    applyCommandTimeout();
    // db-lib's default text size would cut long notes and pictures short.
    sql::ExecResult ignored;
    runBatch(statements::text(statements::Id::SessionTextSize), ignored);
}

DBPROCESS *TdsBackend::openConnection()
{
    const std::optional<DataSource> source = DataSource::parse(m_profile.server);
    if (!source) {
        throw sql::DatabaseError(
            kConnectFailurePrefix
            + QStringLiteral("sunucu adresi geçersiz: \"%1\"").arg(m_profile.server));
    }

    std::unique_ptr<LOGINREC, decltype(&dbloginfree)> login(dblogin(), dbloginfree);
    if (!login)
        throw sql::DatabaseError(kConnectFailurePrefix + QStringLiteral("bellek yetersiz."));
    DBSETLUSER(login.get(), m_profile.user.toUtf8().constData());
    DBSETLPWD(login.get(), m_profile.password.toUtf8().constData());
    DBSETLAPP(login.get(), m_options.applicationName.toUtf8().constData());
    if (!m_options.workstation.isEmpty())
        DBSETLHOST(login.get(), m_options.workstation.toUtf8().constData());
    if (m_options.packetSize > 0)
        DBSETLPACKET(login.get(), m_options.packetSize);
    DBSETLCHARSET(login.get(), "UTF-8");
    DBSETLVERSION(login.get(), DBVERSION_74);
    if (!m_profile.database.isEmpty())
        DBSETLDBNAME(login.get(), m_profile.database.toUtf8().constData());

    // An encrypted session goes through a relay of our own, which has
    // settled encryption and checked the certificate on the connection that
    // carries the session before db-lib sends anything (see tlsrelay.h).
    const Clock::time_point deadline =
        Clock::now() + std::chrono::seconds(std::max(1, m_options.loginTimeoutSeconds));
    std::unique_ptr<TlsRelay> relay;
    QString server;
    if (m_options.encryption.mode == sql::EncryptionOptions::Mode::Off) {
        server = LibraryConfig::serverFor(*source);
    } else {
        relay =
            std::make_unique<TlsRelay>(*source, serverPort(*source, deadline), m_options.encryption,
                                       deadline, m_options.loginTimeoutSeconds);
        server = LibraryConfig::relayedServerFor(*source, relay->port());
    }

    // The login time-out is process-wide in db-lib; every connection of this
    // program uses the same installation setting. Command time-outs are set
    // on each connection once it is open.
    dbsetlogintime(m_options.loginTimeoutSeconds);

    m_diagnostics.clear();
    UnattachedReportsScope scope(m_diagnostics);
    DBPROCESS *connection = dbopen(login.get(), server.toUtf8().constData());
    if (relay) {
        relay->loginFinished();
        // The relay ends a login that outlives the time-out, db-lib's own
        // count of it notwithstanding.
        if (relay->loginTimedOut()) {
            if (connection)
                dbclose(connection);
            throw sql::DatabaseError(tlsmessage::timedOut(m_options.loginTimeoutSeconds));
        }
    }
    if (!connection)
        throw m_diagnostics.error(kConnectFailurePrefix, QStringLiteral("sunucu yanıt vermedi."));
    m_relay = std::move(relay);
    return connection;
}

void TdsBackend::setCommandTimeout(int seconds)
{
    m_commandTimeoutSeconds = seconds;
    if (m_connection)
        applyCommandTimeout();
}

void TdsBackend::applyCommandTimeout()
{
    // DBSETTIME holds for this DBPROCESS alone, and dbsettime() no longer
    // changes it, so connections owned by other threads keep their own.
    // db-lib accepts positive limits only: an installation without one
    // keeps the library's default.
    const int seconds =
        m_commandTimeoutSeconds > 0 ? m_commandTimeoutSeconds : m_options.queryTimeoutSeconds;
    if (seconds <= 0)
        return;
    m_diagnostics.clear();
    checkSucceeded(dbsetopt(m_connection, DBSETTIME, QByteArray::number(seconds).constData(), 0)
                   == SUCCEED);
}

void TdsBackend::close()
{
    // The server rolls back whatever the session left open.
    m_inTransaction = false;
    {
        const std::lock_guard lock(m_socketLock);
        m_socket = -1;
        m_interrupted = false;
    }
    if (!m_connection)
        return;
    // dbclose() leaves a procedure call that was being built or sent when
    // the session failed to the process: it is freed here.
    dbrpcinit(m_connection, "", DBRPCRESET);
    dbclose(m_connection);
    m_connection = nullptr;
    m_relay.reset();
}

void TdsBackend::interrupt() noexcept
{
    const std::lock_guard lock(m_socketLock);
    if (m_socket < 0)
        return;
    // The descriptor stays db-lib's and open until dbclose(), so its number
    // cannot be reused meanwhile.
    platform::BoundedSocket::shutdown(m_socket);
    m_interrupted = true;
}

void TdsBackend::beginTransaction()
{
    if (m_inTransaction)
        throw sql::DatabaseError(QStringLiteral("Bu oturumda zaten açık bir işlem var."));
    sql::ExecResult ignored;
    // XACT_ABORT: an error that ends a statement also ends the transaction,
    // so nothing after a failure can be committed by mistake.
    runBatch(statements::text(statements::Id::BeginTransaction), ignored);
    m_inTransaction = true;
}

void TdsBackend::commitTransaction()
{
    sql::ExecResult ignored;
    runBatch(statements::text(statements::Id::CommitTransaction), ignored);
    m_inTransaction = false;
}

void TdsBackend::rollbackTransaction() noexcept
{
    if (!m_inTransaction || !m_connection)
        return;
    m_inTransaction = false;
    try {
        sql::ExecResult ignored;
        runBatch(statements::text(statements::Id::RollbackTransaction), ignored);
    } catch (const sql::DatabaseError &) {
        // The server already ended it (XACT_ABORT after an error, or a lost
        // session): there is nothing left to undo.
    }
}

sql::ExecResult TdsBackend::execute(const QString &statement, const sql::ParameterList &params)
{
    return runStatement(statement, params, nullptr);
}

sql::ExecResult TdsBackend::executeInto(const QString &statement, const sql::ParameterList &params,
                                        sql::RowSink &rows)
{
    return runStatement(statement, params, &rows);
}

sql::ExecResult TdsBackend::runStatement(const QString &statement, const sql::ParameterList &params,
                                         sql::RowSink *rows)
{
    QStringList emptyTextNames;
    QList<sql::Parameter> sent;
    for (const sql::Parameter &parameter : params.items()) {
        if (isEmptyText(parameter.value))
            emptyTextNames.append(sql::ParameterList::bareName(parameter.spec.name).toString());
        else
            sent.append(parameter);
    }
    const QString serverText = toServerParameters(statement, emptyTextNames);

    sql::ExecResult result;
    if (sent.isEmpty())
        runBatch(serverText, result, rows);
    else
        runStatementRpc(serverText, sent, result, rows);
    return result;
}

void TdsBackend::runBatch(const QString &statement, sql::ExecResult &result, sql::RowSink *rows)
{
    if (!m_connection)
        throw sql::DatabaseError(QStringLiteral("Veritabanı bağlantısı açık değil."));
    m_diagnostics.clear();
    dbfreebuf(m_connection);
    checkSucceeded(dbcmd(m_connection, statement.toUtf8().constData()) == SUCCEED, Stage::Building);
    checkSucceeded(dbsqlsend(m_connection) == SUCCEED, Stage::Sending);
    checkSucceeded(dbsqlok(m_connection) == SUCCEED);
    readResults(result, rows);
}

void TdsBackend::runStatementRpc(const QString &statement, const QList<sql::Parameter> &parameters,
                                 sql::ExecResult &result, sql::RowSink *rows)
{
    if (!m_connection)
        throw sql::DatabaseError(QStringLiteral("Veritabanı bağlantısı açık değil."));
    QList<RpcArgument> arguments;
    arguments.reserve(parameters.size() + 2);
    arguments.append({"@stmt", 0, toRpcValue(sql::TypeInfo::longText(), statement)});
    arguments.append(
        {"@params", 0, toRpcValue(sql::TypeInfo::longText(), parameterDeclarations(parameters))});
    for (const sql::Parameter &parameter : parameters)
        arguments.append(RpcArgument::of(parameter, statementParameterType(parameter)));
    sendRpc("sp_executesql", arguments);
    readResults(result, rows);
}

void TdsBackend::sendRpc(const QByteArray &procedure, QList<RpcArgument> &arguments)
{
    m_diagnostics.clear();
    checkSucceeded(dbrpcinit(m_connection, procedure.constData(), 0) == SUCCEED, Stage::Building);
    for (RpcArgument &argument : arguments) {
        const DBINT maxLength = argument.status ? argument.value.outputLength : -1;
        checkSucceeded(dbrpcparam(m_connection, argument.name.constData(), argument.status,
                                  argument.value.type, maxLength, argument.value.length(),
                                  argument.value.bytes())
                           == SUCCEED,
                       Stage::Building);
    }
    checkSucceeded(dbrpcsend(m_connection) == SUCCEED, Stage::Sending);
    checkSucceeded(dbsqlok(m_connection) == SUCCEED);
}

QList<sql::ExecResult> TdsBackend::executeBatch(QList<sql::Call> &calls)
{
    QList<sql::ExecResult> results;
    results.reserve(calls.size());
    qsizetype first = 0;
    while (first < calls.size()) {
        BatchWriter writer;
        qsizetype end = first;
        while (end < calls.size() && writer.append(calls[end]))
            ++end;
        if (end - first == 1) {
            results.append(runCall(calls[first]));
        } else {
            QList<sql::Call> chunk = calls.mid(first, end - first);
            results.append(executeWrittenBatch(writer.batch(), chunk));
            for (qsizetype i = first; i < end; ++i)
                calls[i] = std::move(chunk[i - first]);
        }
        first = end;
    }
    return results;
}

sql::ExecResult TdsBackend::runCall(sql::Call &call)
{
    return call.kind == sql::Call::Kind::Procedure ? callProcedure(call.text, call.params)
                                                   : execute(call.text, call.params);
}

QList<sql::ExecResult> TdsBackend::executeWrittenBatch(const BatchStatement &batch,
                                                       QList<sql::Call> &calls)
{
    if (!m_connection)
        throw sql::DatabaseError(QStringLiteral("Veritabanı bağlantısı açık değil."));
    QList<sql::ExecResult> results(calls.size());
    QList<RpcArgument> arguments;
    arguments.reserve(batch.parameters.size() + 2);
    arguments.append({"@stmt", 0, toRpcValue(sql::TypeInfo::longText(), batch.statement)});
    arguments.append(
        {"@params", 0,
         toRpcValue(sql::TypeInfo::longText(), parameterDeclarations(batch.parameters))});
    for (const sql::Parameter &parameter : batch.parameters)
        arguments.append(RpcArgument::of(parameter, statementParameterType(parameter)));
    sendRpc("sp_executesql", arguments);

    qsizetype index = 0;
    sql::ExecResult *current = results.isEmpty() ? nullptr : &results[0];
    readResultStream(current, [&](const sql::ResultSet &marker) {
        if (!current)
            return;
        readCallEnd(marker, calls[index], *current);
        ++index;
        current = index < results.size() ? &results[index] : nullptr;
    });
    if (index != calls.size()) {
        throw sql::DatabaseError(
            QStringLiteral("Veritabanı toplu isteğin %1 komutundan %2 tanesini yanıtladı.")
                .arg(calls.size())
                .arg(index));
    }
    return results;
}

sql::ExecResult TdsBackend::callProcedure(const QString &name, sql::ParameterList &params)
{
    return runProcedure(name, params, nullptr);
}

sql::ExecResult TdsBackend::callProcedureInto(const QString &name, sql::ParameterList &params,
                                              sql::RowSink &rows)
{
    return runProcedure(name, params, &rows);
}

sql::ExecResult TdsBackend::runProcedure(const QString &name, sql::ParameterList &params,
                                         sql::RowSink *rows)
{
    if (!m_connection)
        throw sql::DatabaseError(QStringLiteral("Veritabanı bağlantısı açık değil."));
    sql::ExecResult result;
    if (hasEmptyTextArgument(params)) {
        // Only a statement can hand the procedure '' (see procedurestatement.h).
        const ProcedureStatement call = procedureStatement(name, params);
        runStatementRpc(call.statement, call.parameters, result, rows);
        readOutputParameters(params, result, call.returnStatusName);
        return result;
    }

    QList<RpcArgument> arguments;
    for (const sql::Parameter &parameter : params.items()) {
        if (parameter.spec.direction != sql::ParamDirection::ReturnValue)
            arguments.append(RpcArgument::of(parameter, parameter.spec.type));
    }
    sendRpc(name.toUtf8(), arguments);
    readResults(result, rows);
    readOutputParameters(params, result, QString());
    return result;
}

void TdsBackend::readResults(sql::ExecResult &result, sql::RowSink *rows)
{
    sql::ExecResult *current = &result;
    readResultStream(current, {}, rows);
}

void TdsBackend::readResultStream(sql::ExecResult *&current,
                                  const std::function<void(const sql::ResultSet &)> &endOfCall,
                                  sql::RowSink *rows)
{
    try {
        for (;;) {
            const RETCODE status = dbresults(m_connection);
            if (status == NO_MORE_RESULTS)
                break;
            checkSucceeded(status == SUCCEED);

            const int columnCount = dbnumcols(m_connection);
            if (columnCount <= 0) {
                if (const DBINT count = DBCOUNT(m_connection); count >= 0 && current)
                    current->rowsAffected = count;
                continue;
            }
            sql::ResultSet set;
            QList<int> types;
            for (int column = 1; column <= columnCount; ++column) {
                set.columns.append(sql::Column{QString::fromUtf8(dbcolname(m_connection, column)),
                                               columnTypeInfo(m_connection, column)});
                types.append(dbcoltype(m_connection, column));
            }
            sql::RowSink *const streamTo = std::exchange(rows, nullptr);
            if (streamTo)
                streamTo->beginRows(set.columns);
            for (STATUS row = dbnextrow(m_connection); row != NO_MORE_ROWS;
                 row = dbnextrow(m_connection)) {
                checkSucceeded(row != FAIL);
                if (row != REG_ROW)
                    continue; // COMPUTE rows are not part of any result the client reads
                if (streamTo) {
                    for (int column = 1; column <= columnCount; ++column) {
                        streamTo->addValue(libraryValue(m_connection, types[column - 1],
                                                        dbdata(m_connection, column),
                                                        dbdatlen(m_connection, column)));
                    }
                    streamTo->endRow();
                    continue;
                }
                QVariantList values;
                values.reserve(columnCount);
                for (int column = 1; column <= columnCount; ++column) {
                    values.append(libraryValue(m_connection, types[column - 1],
                                               dbdata(m_connection, column),
                                               dbdatlen(m_connection, column)));
                }
                set.rows.append(std::move(values));
            }
            if (endOfCall
                && set.columns.first().name.compare(kCallEndColumn, Qt::CaseInsensitive) == 0) {
                endOfCall(set);
                continue;
            }
            if (current)
                current->resultSets.append(std::move(set));
        }
    } catch (...) {
        // Whatever stopped the read (the server, or the rows' receiver),
        // the rest of the answer is dropped so the next command starts clean.
        if (m_connection && !DBDEAD(m_connection))
            dbcancel(m_connection);
        throw;
    }
    // A server error that did not end the batch still fails the operation.
    checkSucceeded(true);
}

void TdsBackend::readOutputParameters(sql::ParameterList &params, sql::ExecResult &result,
                                      const QString &returnStatusName)
{
    const auto setReturnStatus = [&](int status) {
        result.returnStatus = status;
        for (sql::Parameter &parameter : params.items()) {
            if (parameter.spec.direction == sql::ParamDirection::ReturnValue)
                parameter.value = status;
        }
    };
    // A procedure called by RPC reports its status itself; one called
    // through a statement hands it back in a variable.
    if (returnStatusName.isEmpty() && dbhasretstat(m_connection))
        setReturnStatus(dbretstatus(m_connection));
    const int count = dbnumrets(m_connection);
    for (int index = 1; index <= count; ++index) {
        const QString name = QString::fromUtf8(dbretname(m_connection, index));
        const QVariant value =
            libraryValue(m_connection, dbrettype(m_connection, index),
                         dbretdata(m_connection, index), dbretlen(m_connection, index));
        if (!returnStatusName.isEmpty()
            && sql::ParameterList::bareName(name).compare(
                   sql::ParameterList::bareName(returnStatusName), Qt::CaseInsensitive)
                   == 0) {
            if (value.isValid())
                setReturnStatus(value.toInt());
        } else if (sql::Parameter *parameter = params.find(name)) {
            parameter->value = value;
        }
    }
}

void TdsBackend::checkSucceeded(bool succeeded, Stage stage)
{
    if (!succeeded || m_diagnostics.hasError() || (m_connection && DBDEAD(m_connection)))
        fail(stage);
}

void TdsBackend::fail(Stage stage)
{
    if (m_connection && DBDEAD(m_connection)) {
        // The answer never arrived: the server may or may not have done the work.
        const sql::ConnectionLostError error(
            m_diagnostics
                .error(QStringLiteral("Veritabanı bağlantısı koptu: "),
                       QStringLiteral("sunucu yanıt vermiyor."))
                .message());
        close();
        throw error;
    }
    const sql::DatabaseError error =
        m_diagnostics.error(QString(), QStringLiteral("Veritabanı komutu çalıştırılamadı."));
    if (!m_connection)
        throw error;
    switch (stage) {
    case Stage::Building:
        // Nothing went out: dropping the half-built call is enough. A cancel
        // here would send an attention whose answer the next call would read.
        dbrpcinit(m_connection, "", DBRPCRESET);
        dbfreebuf(m_connection);
        break;
    case Stage::Sending:
        // A send that failed half-way (a text the server's code page cannot
        // hold) leaves part of the request in the library's buffer, where
        // the next request would pick it up. Only a new session is clean:
        // closing makes the connection open one before the error is shown.
        close();
        break;
    case Stage::Answered:
        // Drop unread results so the next operation starts clean.
        dbrpcinit(m_connection, "", DBRPCRESET);
        dbcancel(m_connection);
        break;
    }
    throw error;
}

} // namespace b2b::tds
