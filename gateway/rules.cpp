/*
 * Decides whether one call read from a client request may run, and rebuilds it from the statement
 * catalogue when it may. admit finds a procedure by name, or a statement by its server form, and
 * checks its scope and its values. It then passes every bound parameter of the entry to
 * checkBound, which compares the value with the logged-in dealer. Customer fields are compared
 * with the dealer's row, which is read again once on a mismatch. Row keys go through the owner
 * look-up, and IDs found to be the dealer's are kept in m_own. Anything that does not pass throws
 * Refused.
 */
#include "rules.h"

#include "data/fielddef.h"
#include "data/sql/decimal.h"
#include "data/statements/lookup.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace b2b::gateway {

namespace {

using statements::Binding;
using statements::Scope;

// The UserSlot binding accepts slots 1 to 5, both ends included.
constexpr int kFirstUserSlot = 1;
constexpr int kLastUserSlot = 5;

// A whole number however the client's library typed it; nothing for a text
// or a fraction, which no key is.
std::optional<qint64> wholeNumber(const QVariant &value)
{
    // NULL or invalid reads as no number, so it never matches an ID.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::LongLong:
    case QMetaType::Long:
        return value.toLongLong();
    // A double counts only when it is finite, whole and below 1e15 in size, so the conversion to
    // qint64 is exact: 42.0 gives 42, while 42.5, NaN and infinity give nothing.
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 1e15)
            return qint64(number);
        return std::nullopt;
    }
    default:
        break;
    }
    // A decimal is whole when rescaling it to scale 0 and back to its own scale gives the same
    // text. For example, 12.00 comes back as 12.00 and gives 12, but 12.50 comes back as 12.00 or
    // 13.00 and gives nothing.
    if (value.metaType() == QMetaType::fromType<sql::Decimal>()) {
        const sql::Decimal decimal = value.value<sql::Decimal>();
        if (decimal.isValid()
            && decimal.rescaled(0).rescaled(decimal.scale()).toString() == decimal.toString())
            return decimal.rescaled(0).toString().toLongLong();
    }
    // Every other type, a text "42" included, reads as no number.
    return std::nullopt;
}

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// The same value of the dealer's row: both NULL, the same text, or the same number.
bool sameValue(const QVariant &sent, const QVariant &own)
{
    // NULL matches only NULL.
    if (isNull(own) || isNull(sent))
        return isNull(own) && isNull(sent);
    // A text of the dealer's row matches only the same text, case-sensitive; a number sent for it
    // never matches.
    if (isText(own))
        return isText(sent) && sent.toString() == own.toString();
    // Otherwise both must read as the same whole number, so fractions and unknown types never
    // match.
    const std::optional<qint64> a = wholeNumber(sent);
    const std::optional<qint64> b = wholeNumber(own);
    return a && b && *a == *b;
}

// Used only in the refusal's log reason; a binding not listed gives an empty name.
QString bindingName(Binding binding)
{
    switch (binding) {
    case Binding::CustomerId:
        return u"customer ID"_s;
    case Binding::CustomerCode:
        return u"customer code"_s;
    case Binding::CustomerName:
        return u"customer name"_s;
    case Binding::CustomerGroup:
        return u"customer group"_s;
    case Binding::UserSlot:
        return u"user slot"_s;
    case Binding::Order:
        return u"order"_s;
    case Binding::OrderNumber:
        return u"order number"_s;
    case Binding::OrderNumberPattern:
        return u"order number pattern"_s;
    case Binding::OrderLine:
        return u"order line"_s;
    case Binding::BasketLine:
        return u"basket line"_s;
    case Binding::Invoice:
        return u"invoice"_s;
    case Binding::OrderLockResource:
        return u"order lock"_s;
    }
    return {};
}

// The look-up that tells whose row a key names.
std::optional<statements::Id> ownerQuery(Binding binding)
{
    // Only the four row-key bindings have a look-up. isOwn dereferences the result, so it must be
    // called only for these.
    switch (binding) {
    case Binding::Order:
        return statements::Id::OwnerOfOrder;
    case Binding::OrderLine:
        return statements::Id::OwnerOfOrderLine;
    case Binding::BasketLine:
        return statements::Id::OwnerOfBasketLine;
    case Binding::Invoice:
        return statements::Id::OwnerOfInvoice;
    default:
        return std::nullopt;
    }
}

// Names are compared case-insensitively, and the first of any duplicates wins.
const ClientValue *valueNamed(const QList<ClientValue> &values, QStringView name)
{
    for (const ClientValue &value : values) {
        if (value.name.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

// The parameters a procedure of the catalogue declares, read once for the
// process: an order's batch calls its line procedure once a line.
const sql::ParameterList &declaredParameters(const statements::Statement &procedure)
{
    // Built once, on the first call, for every procedure entry of the catalogue, keyed by the
    // entry's address. The procedure passed in must be such an entry, or constFind finds nothing
    // to dereference.
    static const QHash<const statements::Statement *, sql::ParameterList> declared = [] {
        QHash<const statements::Statement *, sql::ParameterList> byEntry;
        for (const statements::Statement &entry : statements::catalogue()) {
            if (entry.procedure)
                byEntry.insert(&entry, sql::ParameterList(data::parseParamList(entry.parameters)));
        }
        return byEntry;
    }();
    return *declared.constFind(&procedure);
}

// A value the request did not type gets a default TypeInfo with declared false, and a value sent
// by reference becomes InputOutput.
sql::Parameter parameterOf(const ClientValue &value)
{
    sql::Parameter parameter;
    parameter.spec.name = value.name;
    parameter.spec.type = value.type.value_or(sql::TypeInfo{});
    parameter.spec.direction =
        value.output ? sql::ParamDirection::InputOutput : sql::ParamDirection::Input;
    parameter.value = value.value;
    parameter.declared = value.type.has_value();
    return parameter;
}

} // namespace

// An empty dealer means the session of the installation's client login, which admit refuses for
// every procedure and every dealer or shared statement.
Rules::Rules(std::optional<Dealer> dealer, OwnerLookup lookup, DealerReader reread)
    : m_dealer(std::move(dealer))
    , m_lookup(std::move(lookup))
    , m_reread(std::move(reread))
{}

// An ID that is not a whole number is ignored. A recorded ID is stored under the Order binding, so
// isOwn answers for it without a look-up.
void Rules::noteOwnOrder(const QVariant &orderId)
{
    if (const std::optional<qint64> id = wholeNumber(orderId))
        m_own[Binding::Order].insert(*id);
}

AdmittedCall Rules::admit(const ClientCall &call)
{
    if (call.procedure) {
        // A procedure is found by the name the client gave. The call runs with the catalogue's
        // declaration and text, never the client's.
        const statements::Statement *entry = statements::findProcedure(call.text);
        if (!entry)
            throw Refused(u"procedure not in the catalogue: "_s + call.text);
        if (!m_dealer)
            throw Refused(u"no dealer logged in: "_s + entry->name);
        // This is a copy of the cached declaration. Each client value must name a declared
        // parameter that is not the return value. A name sent twice keeps the later value, and a
        // parameter left out keeps what the parsed declaration holds.
        sql::ParameterList params = declaredParameters(*entry);
        for (const ClientValue &value : call.values) {
            sql::Parameter *declared = params.find(value.name);
            if (!declared || declared->spec.direction == sql::ParamDirection::ReturnValue)
                throw Refused(u"%1 takes no parameter @%2"_s.arg(entry->name, value.name));
            declared->value = value.value;
        }
        // Every bound parameter is checked, including one the client did not send.
        for (const statements::Bound &bound : entry->bound)
            checkBound(*entry, bound, params.value(bound.name));
        return {entry, sql::Call::procedure(entry->text, params)};
    }

    const std::optional<statements::Found> found =
        statements::findStatement(call.text, statements::Form::Server);
    if (!found)
        throw Refused(u"statement not in the catalogue"_s);
    const statements::Statement &entry = *found->statement;
    // Only Shared and Dealer entries are admitted from a request, and both need a dealer; entries
    // of every other scope are refused here.
    switch (entry.scope) {
    case Scope::Session:
    case Scope::Embedded:
    case Scope::Gateway:
        throw Refused(u"not a statement of a client's request: "_s + entry.name);
    case Scope::Shared:
    case Scope::Dealer:
        if (!m_dealer)
            throw Refused(u"no dealer logged in: "_s + entry.name);
        break;
    }

    // The statement's parameters are the client's values in the order sent, typed as the request
    // declared them.
    sql::ParameterList params;
    for (const ClientValue &value : call.values)
        params.items().append(parameterOf(value));
    // A marker the match read as an empty text ('' or N'') is bound to "" unless the client also
    // sent it. Every other marker needs a value from the client.
    for (const QString &marker : found->match.markers) {
        if (found->match.emptyTexts.contains(marker, Qt::CaseInsensitive)) {
            if (!params.find(marker))
                params.bind(marker, QString(u""_s));
        } else if (!valueNamed(call.values, marker)) {
            throw Refused(u"%1: no value for :%2"_s.arg(entry.name, marker));
        }
    }
    for (const statements::Bound &bound : entry.bound)
        checkBound(entry, bound, params.value(bound.name));
    // The text is rebuilt from the entry's ID and the matched shape, so the client's statement
    // text is never passed on.
    return {&entry, sql::Call::statement(statements::text(entry.id, found->match.shape), params)};
}

void Rules::checkBound(const statements::Statement &entry, const statements::Bound &bound,
                       const QVariant &value)
{
    // admit has already refused a dealer-less session, so m_dealer is set here.
    const Dealer &dealer = *m_dealer;
    bool own = false;
    switch (bound.binding) {
    case Binding::CustomerId:
        // An optional with no value never equals the dealer's ID.
        own = wholeNumber(value) == dealer.id;
        break;
    case Binding::CustomerCode:
    case Binding::CustomerName:
    case Binding::CustomerGroup:
        own = isDealersRowValue(bound.binding, value);
        break;
    case Binding::UserSlot: {
        const std::optional<qint64> slot = wholeNumber(value);
        own = slot && *slot >= kFirstUserSlot && *slot <= kLastUserSlot;
        break;
    }
    // The number must be a text made of the dealer's prefix and then digits. With prefix P, "P123"
    // passes, but "P" gives no digits and "P12a" fails the conversion.
    case Binding::OrderNumber: {
        const QString prefix = statements::orderNumberPrefix(dealer.id);
        const QString number = value.toString();
        bool digits = false;
        number.mid(prefix.size()).toULongLong(&digits);
        own = isText(value) && number.startsWith(prefix) && digits;
        break;
    }
    // The pattern must be exactly the prefix followed by '%'.
    case Binding::OrderNumberPattern:
        own = isText(value) && value.toString() == statements::orderNumberPrefix(dealer.id) + u'%';
        break;
    case Binding::OrderLockResource:
        own = isText(value) && value.toString() == statements::orderLockResource(dealer.id);
        break;
    case Binding::Order:
    case Binding::OrderLine:
    case Binding::BasketLine:
    case Binding::Invoice:
        // A statement's key that names no row (NULL, or a row another
        // client of the dealer deleted meanwhile) reaches nobody's data; a
        // procedure may write under a key, which must be the dealer's.
        own = (!entry.procedure && isNull(value)) || isOwn(bound.binding, value, !entry.procedure);
        break;
    }
    // The log reason names the entry, the kind of value and the parameter.
    if (!own) {
        throw Refused(u"%1: %2 of another customer in %3"_s.arg(
            entry.name, bindingName(bound.binding), bound.name));
    }
}

bool Rules::isDealersRowValue(Binding binding, const QVariant &value)
{
    const auto matches = [&](const Dealer &dealer) {
        switch (binding) {
        // A customer code matches the row's code or the session's login code.
        case Binding::CustomerCode:
            return isText(value)
                   && (value.toString() == dealer.code || value.toString() == dealer.loginCode);
        case Binding::CustomerName:
            return sameValue(value, dealer.name);
        default:
            // A customer group matches either group 1 or group 5 of the row.
            return sameValue(value, dealer.group1) || sameValue(value, dealer.group5);
        }
    };
    if (matches(*m_dealer))
        return true;
    if (!m_reread)
        return false;
    const std::optional<Dealer> now = m_reread();
    // A row read back for another dealer, or no row at all, leaves the session's dealer as it was.
    if (!now || now->id != m_dealer->id)
        return false;
    // The reread row replaces the session's dealer for all later checks; only the login code of
    // the session is kept.
    const QString loginCode = m_dealer->loginCode;
    m_dealer = now;
    m_dealer->loginCode = loginCode;
    return matches(*m_dealer);
}

bool Rules::isOwn(Binding binding, const QVariant &value, bool noRowPasses)
{
    // A key that is not a whole number is never the dealer's.
    const std::optional<qint64> id = wholeNumber(value);
    if (!id)
        return false;
    QSet<qint64> &known = m_own[binding];
    if (known.contains(*id))
        return true;
    // Unknown IDs are asked of the ERP. A missing row passes only when noRowPasses is set, which
    // is for statements and not for procedures.
    const std::optional<qint64> owner = m_lookup(*ownerQuery(binding), *id);
    if (!owner)
        return noRowPasses;
    // Another dealer's ID is not cached, so it is asked again on every call.
    if (owner != m_dealer->id)
        return false;
    known.insert(*id);
    return true;
}

} // namespace b2b::gateway
