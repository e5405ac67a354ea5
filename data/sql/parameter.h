#pragma once

#include "fieldtype.h"

#include <QList>
#include <QVariant>
#include <optional>

namespace b2b::sql {

enum class ParamDirection { Input, InputOutput, ReturnValue };

// One declared parameter: for stored procedures the name carries its "@"
// ("@carigrupid"), for statements it is the bare name of ":NAME".
struct ParamSpec {
    QString name;
    TypeInfo type;
    ParamDirection direction = ParamDirection::Input;
};

// A parameter with its current value; an invalid QVariant is SQL NULL.
// A statement parameter without a declared type takes its type from the
// value (declared == false), the way an ad-hoc query does.
struct Parameter {
    ParamSpec spec;
    QVariant value;
    bool declared = true;
};

// An ordered parameter list whose items are found by name without regard to
// case or to a leading '@' or ':' ("@SFIELD1", "SFIELD1" and ":sfield1" are
// one parameter), the way the ERP contract names them.
class ParameterList {
public:
    ParameterList() = default;
    explicit ParameterList(const QList<ParamSpec> &specs);

    // Declared procedure parameters: setting a name that is not declared is a
    // programming error and throws DatabaseError.
    void set(QStringView name, const QVariant &value);
    // Statement parameters: adds the name when it is missing, typed by value.
    void bind(QStringView name, const QVariant &value);
    // Sets every value (not the return value) back to NULL.
    void clearValues();

    QVariant value(QStringView name) const;
    const Parameter *find(QStringView name) const;
    Parameter *find(QStringView name);
    std::optional<int> returnValue() const;

    const QList<Parameter> &items() const { return m_items; }
    QList<Parameter> &items() { return m_items; }
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }

    // "@SFIELD" -> "SFIELD": the name as a statement writes it after ':'.
    static QStringView bareName(QStringView name);

private:
    QList<Parameter> m_items;
};

} // namespace b2b::sql
