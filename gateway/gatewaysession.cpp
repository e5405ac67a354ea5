/*
 * Answers one client connection's TDS messages in order: PRELOGIN, then LOGIN7, then requests,
 * with handle() dispatching on the state and the packet type. A login either matches the
 * configured client user or is checked as a dealer against the ERP on a connection opened for this
 * session, and it builds the Rules that admit every later statement. Batches and RPCs run on that
 * connection and come back as result sets and DONE tokens carrying the in-transaction bit; a
 * Refused throw becomes one fixed error and a log entry. The shared GatewayContext holds the
 * config, the log, the login limits and the per-dealer session counts.
 */
#include "gatewaysession.h"

#include "data/sql/databaseerror.h"
#include "data/statements/gatewaymessages.h"
#include "data/statements/lookup.h"
#include "data/tds/batchstatement.h"
#include "data/tds/parametertypes.h"
#include "data/tds/procedurestatement.h"
#include "gateway/requestreader.h"
#include "tdsserver/login.h"
#include "tdsserver/requests.h"
#include "tdsserver/response.h"

#include <QtEndian>

using namespace Qt::StringLiterals;

namespace b2b::gateway {

namespace {

using tdsserver::DoneKind;
using tdsserver::Response;
namespace donestatus = tdsserver::donestatus;

const QString kServerName = u"B2BGATEWAY"_s;
constexpr int kLoginSeverity = 14;
// The error number sent when a dealer login fails on the ERP, together with the DatabaseError's
// own message.
constexpr int kErpUnavailable = 4060;

// The gateway's answer to a refused request: the same sentence whatever the reason.
tdsserver::ServerMessage refusedMessage()
{
    // Number, state 1, severity 16 and one fixed text, so the client cannot tell one refusal
    // reason from another; the reason goes only to the log.
    return {statements::kRefusedNumber, 1, 16, statements::kRefusedText.toString()};
}

DoneKind answerKind(const tdsserver::Message &message)
{
    // An RPC is answered with DONEPROC; a batch, or any other type, with DONE.
    return message.type == tdsserver::PacketType::Rpc ? DoneKind::DoneProc : DoneKind::Done;
}

// What a request asked, for the log: its text, never its values.
QString requestText(const tdsserver::Message &message)
{
    // A payload that fails to parse is logged as hex, so the log still gets a digest of what
    // arrived.
    try {
        if (message.type == tdsserver::PacketType::SqlBatch)
            return tdsserver::parseSqlBatch(message.payload);
        if (message.type == tdsserver::PacketType::Rpc) {
            QStringList texts;
            for (const tdsserver::RpcCall &call : tdsserver::parseRpc(message.payload)) {
                const bool executeSql = isExecuteSql(call);
                // For sp_executesql the first parameter's text is logged, and for any other
                // procedure its name; several calls are joined with newlines.
                texts.append(executeSql && !call.parameters.isEmpty()
                                 ? call.parameters.constFirst().value.toString()
                                 : call.procedureName);
            }
            return texts.join(u'\n');
        }
    } catch (const tdsserver::ProtocolError &) {
    }
    return QString::fromLatin1(message.payload.toHex());
}

void writeResultSets(Response &out, const sql::ExecResult &result, DoneKind kind, quint16 status)
{
    for (const sql::ResultSet &set : result.resultSets) {
        // Each result set is followed by its own DONE with its row count.
        out.tokens().resultSet(set, tdsserver::columnWireTypes(set));
        out.done(kind, status, tdsserver::kSelectCommand, quint64(set.rows.size()));
    }
}

std::optional<quint64> rowCount(const sql::ExecResult &result)
{
    // A negative rowsAffected means no count, so the DONE carries none.
    return result.rowsAffected >= 0 ? std::optional<quint64>(result.rowsAffected) : std::nullopt;
}

// The end marker of one call of a batch, as tds::readCallEnd reads it.
sql::ResultSet callEnd(qsizetype index, const sql::Call &call, const sql::ExecResult &result)
{
    sql::ResultSet marker;
    marker.columns = {{tds::kCallEndColumn.toString(), sql::TypeInfo::integer()},
                      {tds::kCallRowsColumn.toString(), sql::TypeInfo::integer()}};
    // A rowsAffected below 0 is written as 0; only procedure calls add the return status and each
    // InputOutput parameter's value as further columns.
    QVariantList row{int(index), int(std::max<qint64>(result.rowsAffected, 0))};
    if (call.kind == sql::Call::Kind::Procedure) {
        marker.columns.append({tds::kReturnStatusColumn.toString(), sql::TypeInfo::integer()});
        row.append(result.returnStatus ? QVariant(*result.returnStatus) : QVariant());
        for (const sql::Parameter &parameter : call.params.items()) {
            if (parameter.spec.direction != sql::ParamDirection::InputOutput)
                continue;
            marker.columns.append({sql::ParameterList::bareName(parameter.spec.name).toString(),
                                   tds::statementParameterType(parameter)});
            row.append(parameter.value);
        }
    }
    marker.rows.append(row);
    return marker;
}

} // namespace

GatewayContext::GatewayContext(GatewayConfig configuration, ErpFactory erpFactory)
    : config(std::move(configuration))
    , erp(std::move(erpFactory))
    , loginLimits(config.failedLoginsAllowed, config.failedLoginWindow, config.loginPause)
    , dealerSessions(config.sessionsPerDealer)
{}

GatewaySession::GatewaySession(GatewayContext &context, QString peer)
    : m_context(context)
    , m_peer(std::move(peer))
{}

GatewaySession::~GatewaySession()
{
    // The ERP rolls back what a session leaves open; the log says so.
    if (m_transactionId != 0)
        m_context.log.transactionLeftOpen(dealerName(), m_peer);
    // The per-dealer slot is given back only when a dealer login took one; the client-user login
    // takes none.
    if (m_dealerSession)
        m_context.dealerSessions.leave(*m_dealerSession);
}

QString GatewaySession::dealerName() const
{
    // Empty before any login and for the client-user login, when there are no rules or they carry
    // no dealer.
    return m_rules && m_rules->dealer() ? m_rules->dealer()->code : QString();
}

quint16 GatewaySession::transactionStatus() const
{
    // Every DONE a request sends carries the in-transaction bit while a BEGIN from this session is
    // open.
    return m_transactionId != 0 ? donestatus::inTransaction : 0;
}

GatewaySession::Reply GatewaySession::handle(const tdsserver::Message &message)
{
    using tdsserver::PacketType;
    if (m_state == State::Prelogin && message.type == PacketType::Prelogin)
        return prelogin(message);
    // LOGIN7 is taken in the Prelogin state as well, so a client may skip PRELOGIN.
    if (m_state != State::LoggedIn && message.type == PacketType::Login7)
        return login(message);
    // Anything else before the login is a protocol error rather than a refusal, and it is not
    // logged.
    if (m_state != State::LoggedIn)
        throw tdsserver::ProtocolError(u"a request before the login"_s);
    switch (message.type) {
    case PacketType::SqlBatch:
        return batch(message);
    case PacketType::Rpc:
        return rpc(message);
    case PacketType::Attention: {
        Response out(kServerName);
        // An attention is answered with a single DONE carrying the attention bit.
        out.done(DoneKind::Done, donestatus::attention);
        return {out.finish(DoneKind::Done)};
    }
    default:
        // Any other packet type is refused and logged, with its payload in hex standing for its
        // text.
        return refusal(message, requestText(message), u"a request the client never sends"_s);
    }
}

GatewaySession::Reply GatewaySession::prelogin(const tdsserver::Message &message)
{
    const tdsserver::PreloginRequest request = tdsserver::parsePrelogin(message.payload);
    // Encryption is forced exactly when listen() loaded credentials, that is, when config.encrypt
    // was set.
    const tdsserver::EncryptionOffer offer = m_context.credentials
                                                 ? tdsserver::EncryptionOffer::Forced
                                                 : tdsserver::EncryptionOffer::None;
    const quint8 answer = tdsserver::encryptionAnswer(offer, request.encryption);
    m_state = State::Login;
    // The third field asks serve() to start the TLS handshake after this answer, unless the answer
    // is notSupported.
    return {tdsserver::preloginResponse(answer), false,
            answer != tdsserver::encryption::notSupported};
}

GatewaySession::Reply GatewaySession::login(const tdsserver::Message &message)
{
    const tdsserver::Login7 login = tdsserver::parseLogin7(message.payload);
    Response out(kServerName);
    // Every login refusal logs the typed code and the address, sends one error at severity 14, and
    // closes the connection through the second Reply field.
    const auto refuse = [&](int number, const QString &text, const QString &reason) {
        m_context.log.loginFailed(login.userName, m_peer, reason);
        out.tokens().error({number, 1, kLoginSeverity, text});
        out.done(DoneKind::Done, donestatus::error);
        return Reply{out.finish(DoneKind::Done), true};
    };
    const GatewayConfig &config = m_context.config;
    const LoginLimits::Clock::time_point now = LoginLimits::Clock::now();
    // A paused code or address is refused before the password is looked at, and this refusal does
    // not count as another failure.
    if (m_context.loginLimits.paused(login.userName, m_peer, now))
        return refuse(statements::kLoginPausedNumber, statements::kLoginPausedText.toString(),
                      u"paused after failed logins"_s);
    // Only a wrong code or password counts towards the pause; an ERP error or a full dealer quota
    // does not.
    const auto failed = [&](int number, const QStringView text, const QString &reason) {
        m_context.loginLimits.failed(login.userName, m_peer, now);
        return refuse(number, text.toString(), reason);
    };
    std::optional<Dealer> dealer;
    // The configured client user logs in without the ERP, so no ERP connection is opened and the
    // Rules get no dealer; an empty clientUser turns this path off.
    if (!config.clientUser.isEmpty() && login.userName == config.clientUser) {
        if (login.password != config.clientPassword)
            return failed(statements::kWrongPasswordNumber, statements::kWrongPasswordText,
                          u"client login"_s);
    } else {
        try {
            // A fresh ERP connection for each dealer login; it stays open for the session and runs
            // every later statement.
            m_erp = m_context.erp();
            m_erp->open();
            const LoginCheck check = checkLogin(*m_erp, login.userName, login.password);
            if (check.outcome == LoginCheck::Outcome::UnknownCustomer)
                return failed(statements::kUnknownCustomerNumber, statements::kUnknownCustomerText,
                              u"unknown code"_s);
            if (check.outcome == LoginCheck::Outcome::WrongPassword)
                return failed(statements::kWrongPasswordNumber, statements::kWrongPasswordText,
                              u"wrong password"_s);
            dealer = check.dealer;
        } catch (const sql::DatabaseError &error) {
            // The half-opened ERP connection is dropped, so a failed login leaves none behind.
            m_erp.reset();
            return refuse(kErpUnavailable, error.message(), u"ERP: "_s + error.message());
        }
    }
    if (dealer) {
        // The per-dealer count is taken only after the password matched; a dealer at the limit is
        // refused without this counting as a failed login.
        if (!m_context.dealerSessions.enter(dealer->id))
            return refuse(statements::kTooManySessionsNumber,
                          statements::kTooManySessionsText.toString(), u"sessions per dealer"_s);
        m_dealerSession = dealer->id;
    }
    const QString code = login.userName;
    // The rules look up owners and reread the dealer through this session's ERP connection, using
    // the code as it was typed at login.
    m_rules = std::make_unique<Rules>(
        dealer, [this](statements::Id lookup, const QVariant &id) { return ownerOf(lookup, id); },
        [this, code] { return readDealer(*m_erp, code); });
    m_state = State::LoggedIn;
    // The packet size the client asked for, as negotiatedPacketSize settles it, is used for every
    // later reply.
    m_packetSize = tdsserver::negotiatedPacketSize(login.packetSize);
    tdsserver::acceptLogin(out.tokens(), config.erp.database, m_packetSize);
    return {out.finish(DoneKind::Done)};
}

std::optional<qint64> GatewaySession::ownerOf(statements::Id lookup, const QVariant &id)
{
    sql::ParameterList params;
    params.bind(u"ID", id);
    // The lookup statement runs with ID bound; no row, or a first column that is not a number,
    // means no owner.
    const sql::ExecResult found = m_erp->execute(statements::text(lookup), params);
    if (found.resultSets.isEmpty() || found.resultSets.constFirst().rows.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 owner = found.resultSets.constFirst().rows.constFirst().value(0).toLongLong(&ok);
    return ok ? std::optional<qint64>(owner) : std::nullopt;
}

GatewaySession::Reply GatewaySession::refusal(const tdsserver::Message &message,
                                              const QString &request, const QString &reason)
{
    // Logged with the session's dealer code and a digest of the request, while the client sees
    // only the fixed refusal.
    m_context.log.refused(dealerName(), m_peer, request, reason);
    Response out(kServerName);
    out.tokens().error(refusedMessage());
    // The DONE keeps the in-transaction bit, since a refusal leaves an open transaction open.
    out.done(answerKind(message), donestatus::error | transactionStatus());
    return {out.finish(answerKind(message))};
}

GatewaySession::Reply GatewaySession::batch(const tdsserver::Message &message)
{
    const QString text = tdsserver::parseSqlBatch(message.payload);
    Response out(kServerName);
    try {
        // Text matching a known session-scope statement in its server form is handled here and not
        // sent to the ERP; any other text goes through the rules as a call with no values.
        const std::optional<statements::Found> found =
            statements::findStatement(text, statements::Form::Server);
        if (found && found->statement->scope == statements::Scope::Session)
            sessionStatement(out, found->statement->id);
        else
            statement(out, ClientCall{false, text, {}}, DoneKind::Done);
    } catch (const Refused &refused) {
        return refusal(message, text, refused.reason());
    } catch (const sql::ConnectionLostError &) {
        // A lost ERP connection closes the client connection without an answer.
        return {{}, true};
    } catch (const sql::DatabaseError &error) {
        // Any other database error becomes an error in the answer, and the session goes on.
        out.fail(error, DoneKind::Done);
    }
    return {out.finish(DoneKind::Done)};
}

// The data layer's session statements: the text size is the gateway's own
// ERP session's already; the transaction is the ERP session's, one at a time.
void GatewaySession::sessionStatement(Response &out, statements::Id id)
{
    // The eight-byte descriptor carries the transaction ID in little-endian order.
    QByteArray descriptor(8, '\0');
    switch (id) {
    case statements::Id::SessionTextSize:
        // Nothing goes to the ERP; the answer is a DONE with only the transaction bit.
        out.done(DoneKind::Done, transactionStatus());
        return;
    case statements::Id::BeginTransaction:
        // The client-user login has no ERP connection, so it cannot begin a transaction.
        if (!m_erp)
            throw Refused(u"a transaction before a dealer's login"_s);
        if (m_transactionId != 0)
            throw Refused(u"a second transaction"_s);
        m_erp->beginTransaction();
        // IDs count up from m_nextTransactionId, so each transaction in a session gets a new
        // descriptor.
        m_transactionId = m_nextTransactionId++;
        qToLittleEndian<quint64>(m_transactionId, descriptor.data());
        // The answer is a DONE without the bit, then the ENVCHANGE with the new descriptor, then a
        // DONE with the bit set.
        out.done(DoneKind::Done, 0);
        out.tokens().envChangeBytes(tdsserver::EnvChange::BeginTransaction, descriptor, {});
        out.done(DoneKind::Done, donestatus::inTransaction);
        return;
    case statements::Id::CommitTransaction:
    case statements::Id::RollbackTransaction: {
        if (m_transactionId == 0)
            throw Refused(u"an end of no transaction"_s);
        const bool commit = id == statements::Id::CommitTransaction;
        qToLittleEndian<quint64>(m_transactionId, descriptor.data());
        // The ID is cleared before the ERP call, so even when the commit or rollback throws, the
        // session no longer counts as in a transaction.
        m_transactionId = 0;
        if (commit)
            m_erp->commitTransaction();
        else
            m_erp->rollbackTransaction();
        // The ended descriptor is passed last, with an empty one before it; at begin the two are
        // the other way round.
        out.tokens().envChangeBytes(commit ? tdsserver::EnvChange::CommitTransaction
                                           : tdsserver::EnvChange::RollbackTransaction,
                                    {}, descriptor);
        out.done(DoneKind::Done, 0);
        return;
    }
    default:
        // Any other session-scope statement is refused.
        throw Refused(u"a session statement out of its place"_s);
    }
}

// One statement, from a batch (no value sent: answered in DONE) or an
// sp_executesql of its own (DONEINPROC).
void GatewaySession::statement(Response &out, const ClientCall &call, DoneKind kind)
{
    // What runs is admitted.call as the rules hand it back, not the client's call itself.
    const AdmittedCall admitted = m_rules->admit(call);
    const sql::ExecResult result = m_erp->execute(admitted.call.text, admitted.call.params);
    writeResultSets(out, result, kind, transactionStatus());
    // A statement without result sets still gets one DONE, with the affected-row count when the
    // ERP gave one.
    if (result.resultSets.isEmpty())
        out.done(kind, transactionStatus(), 0, rowCount(result));
    noteWritten(admitted);
}

GatewaySession::Reply GatewaySession::rpc(const tdsserver::Message &message)
{
    const QList<tdsserver::RpcCall> calls = tdsserver::parseRpc(message.payload);
    Response out(kServerName);
    try {
        // Exactly one call per RPC message; more are refused before any of them runs, and so is
        // none.
        if (calls.size() != 1)
            throw Refused(u"several calls stacked in one request"_s);
        const tdsserver::RpcCall &call = calls.constFirst();
        if (!isExecuteSql(call)) {
            procedureRpc(out, call);
        } else {
            const ExecuteSql request = readExecuteSql(call);
            if (isCallBatch(request)) {
                callBatch(out, request);
            } else if (isProcedureStatement(request)) {
                procedureStatement(out, request);
            } else {
                // A plain sp_executesql statement ends with its DONEINPROC tokens followed by a
                // return status of 0.
                statement(out, ClientCall{false, request.statement, request.values},
                          DoneKind::DoneInProc);
                out.tokens().returnStatus(0);
            }
        }
    } catch (const Refused &refused) {
        return refusal(message, requestText(message), refused.reason());
    } catch (const sql::ConnectionLostError &) {
        return {{}, true};
    } catch (const sql::DatabaseError &error) {
        // A database error ends the answer at once, without the closing DONEPROC built below.
        out.fail(error, DoneKind::DoneProc);
        return {out.finish(DoneKind::DoneProc)};
    }
    // The closing DONEPROC carries the transaction bit as it stands after the call.
    out.done(DoneKind::DoneProc, transactionStatus());
    return {out.finish(DoneKind::DoneProc)};
}

// Several calls in one request: each let through by the rules, and the
// request run only when the client's own batch writer gives it back
// exactly from the calls admitted, so that nothing else rides along.
void GatewaySession::callBatch(Response &out, const ExecuteSql &request)
{
    QList<const statements::Statement *> entries;
    QList<sql::Call> calls;
    tds::BatchWriter writer;
    for (const ClientCall &call : readCallBatch(request)) {
        AdmittedCall admitted = m_rules->admit(call);
        entries.append(admitted.entry);
        calls.append(std::move(admitted.call));
        // Each admitted call goes to the client's batch writer; a false return means the calls do
        // not fit in one of the client's requests.
        if (!writer.append(calls.constLast()))
            throw Refused(u"a batch larger than one request of the client"_s);
    }
    const tds::BatchStatement rewritten = writer.batch();
    // Refused unless there are at least two calls and the rewritten text and parameter
    // declarations equal the request's exactly.
    if (calls.size() < 2 || rewritten.statement != request.statement
        || tds::parameterDeclarations(rewritten.parameters) != request.declarations)
        throw Refused(u"a batch that is not the client's own writing of its calls"_s);

    // Sent as compared: the batch is not written again toward the ERP.
    const QList<sql::ExecResult> results = m_erp->executeWrittenBatch(rewritten, calls);
    // For each call: its result sets, then an end-marker result set with its index, rows and
    // outputs, then a DONEINPROC counting that one row.
    for (qsizetype i = 0; i < calls.size(); ++i) {
        writeResultSets(out, results[i], DoneKind::DoneInProc, transactionStatus());
        const sql::ResultSet marker = callEnd(i, calls[i], results[i]);
        out.tokens().resultSet(marker, tdsserver::columnWireTypes(marker));
        out.done(DoneKind::DoneInProc, transactionStatus(), tdsserver::kSelectCommand, 1);
        noteWritten({entries[i], calls[i]});
    }
    out.tokens().returnStatus(0);
}

// A procedure called through a statement (an empty text argument): run
// only when the client's own writer gives the statement back exactly.
void GatewaySession::procedureStatement(Response &out, const ExecuteSql &request)
{
    // The call is admitted first, and the statement is then rewritten from the admitted text and
    // parameters for the comparison.
    AdmittedCall admitted = m_rules->admit(readProcedureStatement(request));
    const tds::ProcedureStatement rewritten =
        tds::procedureStatement(admitted.call.text, admitted.call.params);
    if (rewritten.statement != request.statement
        || tds::parameterDeclarations(rewritten.parameters) != request.declarations)
        throw Refused(u"a procedure statement that is not the client's own writing"_s);

    const sql::ExecResult result = m_erp->callProcedure(admitted.call.text, admitted.call.params);
    writeResultSets(out, result, DoneKind::DoneInProc, transactionStatus());
    out.tokens().returnStatus(0);
    // Ordinals start past sp_executesql's statement and declarations, so the first value is
    // parameter 3.
    quint16 ordinal = 2;
    for (const ClientValue &value : request.values) {
        ++ordinal;
        if (!value.output)
            continue;
        // The output the rewritten statement uses for the return status gets the procedure's
        // return status; any other output gets the value left in the admitted parameters.
        const bool status = u'@' + value.name == rewritten.returnStatusName;
        const QVariant returned =
            status ? (result.returnStatus ? QVariant(*result.returnStatus) : QVariant())
                   : admitted.call.params.value(value.name);
        // An output with no type given is described as an integer, and then passed through
        // fittedType together with the value.
        const tdsserver::WireType type =
            tdsserver::WireType::forColumn(value.type.value_or(sql::TypeInfo::integer()));
        out.tokens().returnValue(ordinal, u'@' + value.name,
                                 tdsserver::fittedType(type, {returned}), returned);
    }
    noteWritten(admitted);
}

void GatewaySession::procedureRpc(Response &out, const tdsserver::RpcCall &call)
{
    AdmittedCall admitted = m_rules->admit(readProcedureRpc(call));
    const sql::ExecResult result = m_erp->callProcedure(admitted.call.text, admitted.call.params);
    writeResultSets(out, result, DoneKind::DoneInProc, transactionStatus());
    // A missing return status is sent as 0.
    out.tokens().returnStatus(result.returnStatus.value_or(0));
    for (qsizetype i = 0; i < call.parameters.size(); ++i) {
        const tdsserver::RpcParameter &parameter = call.parameters[i];
        if (!parameter.byReference)
            continue;
        const QVariant returned = admitted.call.params.value(parameter.name);
        // Ordinals are the 1-based positions in the RPC; only by-reference parameters are echoed,
        // with the value read after the call.
        out.tokens().returnValue(quint16(i + 1), parameter.name,
                                 tdsserver::fittedType(parameter.type, {returned}), returned);
    }
    noteWritten(admitted);
}

// An order header the session wrote: its lines follow under its ID, and
// the log has the order.
void GatewaySession::noteWritten(const AdmittedCall &admitted)
{
    // Only an order header is noted: its returned ID becomes one of the session's own orders for
    // the rules, and its FISNO is logged.
    if (admitted.entry->id != statements::Id::OrderHeader)
        return;
    m_rules->noteOwnOrder(admitted.call.params.value(u"@RETURNID"));
    m_context.log.orderWritten(dealerName(), admitted.call.params.value(u"@FISNO").toString());
}

} // namespace b2b::gateway
