/*
 * Splits a server text into host, instance and port, or rejects it.
 */
#include "datasource.h"

namespace b2b::tds {

std::optional<DataSource> DataSource::parse(QStringView text)
{
    text = text.trimmed();
    DataSource source;
    // The port is cut off first, so "srv\B2B, 1450" gives port 1450, then instance "B2B" and host
    // "srv".
    if (const qsizetype comma = text.indexOf(u','); comma >= 0) {
        bool ok = false;
        const int port = text.mid(comma + 1).trimmed().toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return std::nullopt;
        source.port = port;
        text = text.left(comma).trimmed();
    }
    if (const qsizetype slash = text.indexOf(u'\\'); slash >= 0) {
        source.instance = text.mid(slash + 1).trimmed().toString();
        // A trailing backslash with no name, as in "srv\", is rejected rather than taken as the
        // default instance.
        if (source.instance.isEmpty())
            return std::nullopt;
        text = text.left(slash).trimmed();
    }
    source.host = text.toString();
    // "." and "(local)" are how Windows tools name this computer.
    if (source.host == u"." || source.host.compare(u"(local)", Qt::CaseInsensitive) == 0)
        source.host = QStringLiteral("localhost");
    if (source.host.isEmpty())
        return std::nullopt;
    return source;
}

} // namespace b2b::tds
