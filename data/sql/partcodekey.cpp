#include "partcodekey.h"

namespace b2b::sql {

namespace {

constexpr char16_t kSeparators[] = u" .-/";

bool isSeparator(QChar c)
{
    return QStringView(kSeparators).contains(c) || c.isSpace();
}

QChar turkishUpper(QChar c)
{
    if (c == u'i')
        return QChar(u'İ');
    if (c == u'ı')
        return QChar(u'I');
    return c.toUpper();
}

} // namespace

QString partCodeKey(QStringView code)
{
    QString key;
    key.reserve(code.size());
    for (const QChar c : code) {
        // A pasted list may hold no-break spaces or tabs where the catalogue
        // has blanks; no stored code holds them, so they go as blanks do.
        if (!isSeparator(c))
            key.append(turkishUpper(c));
    }
    return key;
}

QString partCodeKeySql(QStringView column)
{
    QString expression = column.toString();
    for (const QChar separator : QStringView(kSeparators))
        expression = QStringLiteral("REPLACE(%1, '%2', '')").arg(expression, separator);
    return QStringLiteral("UPPER(%1)").arg(expression);
}

const QStringList &partCodeColumns()
{
    static const QStringList columns{QStringLiteral("KOD"), QStringLiteral("OZELALAN1"),
                                     QStringLiteral("OZELALAN6"), QStringLiteral("OZELALAN2")};
    return columns;
}

} // namespace b2b::sql
