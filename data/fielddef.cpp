/*
 * Turns the compact declarations described in the header into field lists and parameter lists.
 * parseEntries splits a declaration on ';', matches each entry against one pattern and hands the
 * type word to parseType. parseFieldList and parseParamList then read the flags and the pattern in
 * their own ways. Every malformed piece ends in fail, so a declaration either parses whole or
 * throws std::invalid_argument.
 */
#include "fielddef.h"

#include <QRegularExpression>
#include <stdexcept>

namespace b2b::data {

namespace {

// Throws with the offending entry (from the list parsers, only its name) and the reason. It never
// returns, which is why parseType needs no return after its last call.
[[noreturn]] void fail(QStringView entry, const char *why)
{
    throw std::invalid_argument(QStringLiteral("bad declaration '%1': %2")
                                    .arg(entry, QLatin1StringView(why))
                                    .toStdString());
}

struct ParsedEntry {
    QString name;
    sql::TypeInfo type;
    bool identity = false;
    QStringList flags;
    QString pattern;
};

sql::TypeInfo parseType(QStringView entry, const QString &word, const QString &args)
{
    using sql::TypeInfo;
    const QStringList numbers = args.isEmpty() ? QStringList() : args.split(u',');
    // Reads the i-th number in the parentheses, or the fallback when there are fewer: "text" alone
    // gives 20 and "text(100)" gives 100.
    auto number = [&](int i, int fallback) {
        if (i >= numbers.size())
            return fallback;
        bool ok = false;
        const int n = numbers[i].trimmed().toInt(&ok);
        if (!ok)
            fail(entry, "size is not a number");
        return n;
    };
    if (word == u"identity" || word == u"int")
        return TypeInfo::integer();
    if (word == u"smallint")
        return TypeInfo::smallInt();
    if (word == u"bigint")
        return TypeInfo{sql::FieldType::BigInt};
    if (word == u"bool")
        return TypeInfo::boolean();
    if (word == u"float")
        return TypeInfo::floating();
    if (word == u"datetime")
        return TypeInfo::dateTime();
    if (word == u"decimal") {
        // Both numbers are required, so "decimal(18,6)" gives precision 18 and scale 6 and the
        // fallbacks below are never used.
        if (numbers.size() != 2)
            fail(entry, "decimal needs precision and scale");
        return TypeInfo::decimal(number(0, 0), number(1, 0));
    }
    if (word == u"text")
        return TypeInfo::text(number(0, 20));
    if (word == u"bytetext")
        return TypeInfo::byteText(number(0, 20));
    if (word == u"longtext")
        return TypeInfo::longText();
    if (word == u"blob")
        return TypeInfo::blob();
    fail(entry, "unknown type");
}

QList<ParsedEntry> parseEntries(QStringView declaration)
{
    static const QRegularExpression entryPattern(QStringLiteral(
        R"re(^\s*(@?\w+)\s+([a-z]+)(?:\(([\d,\s]+)\))?((?:\s+[a-z]+)*)\s*(?:"([^"]*)")?\s*$)re"));
    QList<ParsedEntry> entries;
    // Splitting comes before matching, so a display pattern can hold neither ';' nor '"'. A
    // whitespace-only piece, such as the one after a trailing "; ", is skipped.
    for (QStringView entry : declaration.split(u';', Qt::SkipEmptyParts)) {
        if (entry.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch m = entryPattern.match(entry.toString());
        if (!m.hasMatch())
            fail(entry, "expected NAME TYPE [flags] [\"pattern\"]");
        ParsedEntry parsed;
        parsed.name = m.captured(1);
        parsed.identity = m.captured(2) == u"identity";
        parsed.type = parseType(entry, m.captured(2), m.captured(3));
        parsed.flags = m.captured(4).split(u' ', Qt::SkipEmptyParts);
        parsed.pattern = m.captured(5);
        entries.append(parsed);
    }
    return entries;
}

} // namespace

QList<FieldDef> parseFieldList(QStringView declaration)
{
    QList<FieldDef> fields;
    for (const ParsedEntry &e : parseEntries(declaration)) {
        // The identity flag fills readOnly, so an identity key is always read-only; the calc flag
        // below sets readOnly as well.
        FieldDef field{e.name, e.type, e.identity, false, e.pattern};
        for (const QString &flag : e.flags) {
            if (flag == u"ro")
                field.readOnly = true;
            else if (flag == u"calc")
                field.calculated = field.readOnly = true;
            else
                fail(e.name, "unknown field flag");
        }
        fields.append(field);
    }
    return fields;
}

QList<sql::ParamSpec> parseParamList(QStringView declaration)
{
    QList<sql::ParamSpec> params;
    for (const ParsedEntry &e : parseEntries(declaration)) {
        // Parameters take no display pattern: "@X int" is Input and "@X int inout" is InputOutput.
        if (!e.pattern.isEmpty() || e.flags.size() > 1)
            fail(e.name, "a parameter takes one direction flag at most");
        sql::ParamSpec spec{e.name, e.type, sql::ParamDirection::Input};
        if (e.flags.value(0) == u"inout")
            spec.direction = sql::ParamDirection::InputOutput;
        else if (e.flags.value(0) == u"return")
            spec.direction = sql::ParamDirection::ReturnValue;
        else if (!e.flags.isEmpty())
            fail(e.name, "unknown parameter direction");
        params.append(spec);
    }
    return params;
}

} // namespace b2b::data
