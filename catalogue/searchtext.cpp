#include "catalogue/searchtext.h"

#include <QLocale>

namespace b2b::catalogue {

namespace {

// An empty text that is not a null QString, so that it never travels as NULL.
QString emptyText()
{
    return QStringLiteral("");
}

} // namespace

QString turkishUpper(QStringView typed)
{
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    QString upper;
    upper.reserve(typed.size());
    for (const QChar c : typed) {
        // Spelled out because without ICU the locale falls back to the
        // language-neutral mapping, which turns "i" into a dotless "I".
        if (c == u'i')
            upper += QChar(0x0130);
        else if (c == QChar(0x0131))
            upper += u'I';
        else
            upper += turkish.toUpper(QString(c));
    }
    return upper;
}

WordSearchCall wordSearchCall(const QString &text)
{
    // An empty box still sends an empty text: the procedures treat NULL
    // differently from "".
    if (!text.contains(u' '))
        return {false, {text.isNull() ? emptyText() : text}};

    QStringList words = text.split(u' ', Qt::KeepEmptyParts);
    if (words.size() > kWordParameters) {
        const QStringList rest = words.mid(kWordParameters - 1);
        words = words.first(kWordParameters - 1);
        words.append(rest.join(u' '));
    }
    while (words.size() < kWordParameters)
        words.append(emptyText());
    return {true, words};
}

QStringList criteriaParameters(const SearchCriteria &criteria)
{
    const auto prefixed = [](QStringView prefix, const QString &value) {
        return value.isEmpty() ? emptyText() : prefix + value;
    };
    return {
        prefixed(u"Marka:", criteria.brand),
        prefixed(u"Model:", criteria.model),
        prefixed(u"Grup:", criteria.group),
        prefixed(u"Oem3:", criteria.makerCode),
        prefixed(u"Oem1:", criteria.oemCode),
        prefixed(u"Oem2:", criteria.secondCode),
        criteria.campaignOnly ? QStringLiteral("EVET") : emptyText(),
        prefixed(u"Kod:", criteria.productCode),
        prefixed(u"Ad:", criteria.productName),
    };
}

} // namespace b2b::catalogue
