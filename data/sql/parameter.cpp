/*
 * Keeps parameters in declaration order in one list and finds them by linear, case-insensitive
 * search on the name without its leading '@' or ':'. set writes only existing names, bind adds
 * missing ones, and value and returnValue read them back.
 */
#include "parameter.h"

#include "databaseerror.h"

namespace b2b::sql {

ParameterList::ParameterList(const QList<ParamSpec> &specs)
{
    m_items.reserve(specs.size());
    // Each declared parameter starts NULL.
    for (const ParamSpec &spec : specs)
        m_items.append(Parameter{spec, QVariant(), true});
}

QStringView ParameterList::bareName(QStringView name)
{
    // Only one leading marker is removed.
    if (!name.isEmpty() && (name.front() == u'@' || name.front() == u':'))
        return name.mid(1);
    return name;
}

const Parameter *ParameterList::find(QStringView name) const
{
    const QStringView wanted = bareName(name);
    for (const Parameter &p : m_items) {
        if (bareName(p.spec.name).compare(wanted, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

Parameter *ParameterList::find(QStringView name)
{
    // Through the non-const list, so that a list shared with a copy (a
    // request's snapshot on the session thread) is detached before it is
    // written; a pointer into the shared items would change the copy too.
    const QStringView wanted = bareName(name);
    for (Parameter &p : m_items) {
        if (bareName(p.spec.name).compare(wanted, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

void ParameterList::set(QStringView name, const QVariant &value)
{
    Parameter *p = find(name);
    if (!p)
        throw DatabaseError(QStringLiteral("Parametre bulunamadı: %1").arg(name));
    p->value = value;
}

void ParameterList::bind(QStringView name, const QVariant &value)
{
    if (Parameter *p = find(name)) {
        p->value = value;
        return;
    }
    // Added under its bare name with the default TypeInfo and declared false, so its type follows
    // the value.
    m_items.append(Parameter{
        ParamSpec{bareName(name).toString(), TypeInfo{}, ParamDirection::Input}, value, false});
}

void ParameterList::clearValues()
{
    for (Parameter &p : m_items)
        p.value = QVariant();
}

QVariant ParameterList::value(QStringView name) const
{
    const Parameter *p = find(name);
    return p ? p->value : QVariant();
}

std::optional<int> ParameterList::returnValue() const
{
    for (const Parameter &p : m_items) {
        // The first return-value parameter holding a non-NULL value is read as int; none gives
        // nothing.
        if (p.spec.direction == ParamDirection::ReturnValue && p.value.isValid())
            return p.value.toInt();
    }
    return std::nullopt;
}

} // namespace b2b::sql
