/*
 * Keeps an INI file as its list of text lines, so that reading or changing one value leaves
 * comments, blank lines and order as they were. load and fromBytes decode the bytes as UTF-8 or
 * Windows-1254, turn every line ending into one form and split the text into m_lines. value and
 * setValue first find a section header, then a key line inside that section, with names compared
 * without regard to case. toBytes joins the lines with CRLF and encodes them as Windows-1254, and
 * save writes the result; each failure is thrown as an IniFileError with a Turkish message.
 */
#include "app/settings/inifile.h"

#include "app/codec/cp1254.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace b2b::settings {

namespace {

// Gives the trimmed name between the brackets of a header line, so " [ Genel ] " gives "Genel";
// any other line gives nullopt.
std::optional<QString> sectionName(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.size() < 2 || !trimmed.startsWith(u'[') || !trimmed.endsWith(u']'))
        return std::nullopt;
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
}

struct Entry {
    QString key;
    QString value;
};

// Comment lines (';') and headers give nullopt, and so does a line with no '=' or one that starts
// with it (equals <= 0), so no entry ever has an empty key. Surrounding quotes are dropped: `Ad =
// "a b"` gives key "Ad" and value `a b`.
std::optional<Entry> entry(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(u';') || trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals <= 0)
        return std::nullopt;
    QString value = trimmed.mid(equals + 1).trimmed();
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return Entry{trimmed.left(equals).trimmed(), value};
}

// Both section and key names use this, so "[GENEL]" is found when "genel" is asked for.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Text saved by an editor as UTF-8 (with or without a byte order mark) reads
// as such; anything else is the code page. Turkish letters in Windows-1254
// are never valid UTF-8, so the two cannot be mistaken for each other.
QString decodeFileText(const QByteArray &bytes)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom))
        return QString::fromUtf8(bytes.mid(bom.size()));
    // Stateless, and the whole buffer is decoded in one call, so hasError reports any invalid
    // sequence anywhere in the file.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8(bytes);
    if (!utf8.hasError())
        return asUtf8;
    return codec::decodeCp1254(bytes);
}

} // namespace

// A file that does not exist reads as an empty IniFile, not as an error; only a file that exists
// but cannot be opened throws.
IniFile IniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        throw IniFileError(QStringLiteral("%1 dosyası okunamıyor: %2")
                               .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    return fromBytes(file.readAll());
}

IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    IniFile ini;
    QString text = decodeFileText(bytes);
    // CRLF is replaced before lone CR, so "a\r\nb" gives two lines, not three.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    ini.m_lines = text.split(u'\n');
    // Text that ends in a newline leaves an empty last piece after split. Dropping it stops each
    // save from adding a blank line: "a\nb\n" gives ["a","b"], which is written back as
    // "a\r\nb\r\n".
    if (!ini.m_lines.isEmpty() && ini.m_lines.last().isEmpty())
        ini.m_lines.removeLast();
    return ini;
}

// Only the first header with that name counts; a repeated section is never searched.
qsizetype IniFile::sectionLine(const QString &section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (const auto name = sectionName(m_lines[i]); name && sameName(*name, section))
            return i;
    }
    return -1;
}

qsizetype IniFile::keyLine(qsizetype header, const QString &key) const
{
    // The search stops at the next header, so a key is found only inside its own section, and the
    // first match wins.
    for (qsizetype i = header + 1; i < m_lines.size() && !sectionName(m_lines[i]); ++i) {
        if (const auto found = entry(m_lines[i]); found && sameName(found->key, key))
            return i;
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const qsizetype header = sectionLine(section);
    if (header < 0)
        return std::nullopt;
    const qsizetype line = keyLine(header, key);
    if (line < 0)
        return std::nullopt;
    // keyLine returns only lines that entry() accepted, so the optional holds a value here.
    return entry(m_lines[line])->value;
}

// Writes "key=value" with no spaces or quotes. An existing line is replaced where it stands, and a
// missing section is added at the end of the file.
void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString line = key + u'=' + value;
    const qsizetype header = sectionLine(section);
    if (header < 0) {
        m_lines.append(u'[' + section + u']');
        m_lines.append(line);
        return;
    }
    if (const qsizetype existing = keyLine(header, key); existing >= 0) {
        m_lines[existing] = line;
        return;
    }
    // After the section's last key, so blank lines between sections stay put.
    qsizetype insertAt = header + 1;
    // Trailing blank lines do not move insertAt. With "[S]", "a=1", "", "[T]", insertAt ends at 2,
    // so the new key lands after "a=1" and before the blank line.
    for (qsizetype i = header + 1; i < m_lines.size() && !sectionName(m_lines[i]); ++i) {
        if (!m_lines[i].trimmed().isEmpty())
            insertAt = i + 1;
    }
    m_lines.insert(insertAt, line);
}

QByteArray IniFile::toBytes() const
{
    QString text;
    for (const QString &line : m_lines)
        text += line + QStringLiteral("\r\n");
    // Encoding fails on the first character the code page lacks; unmappedAt is its index in text.
    const codec::Cp1254Encoding encoded = codec::encodeCp1254(text);
    if (!encoded.ok()) {
        // A high surrogate starts a two-unit character, so two units are taken and the message
        // shows the whole character.
        throw IniFileError(
            QStringLiteral("\"%1\" karakteri Türkçe kod sayfasında bulunmadığı "
                           "için ayar dosyasına yazılamıyor.")
                .arg(text.mid(encoded.unmappedAt,
                              text.at(encoded.unmappedAt).isHighSurrogate() ? 2 : 1)));
    }
    return encoded.bytes;
}

void IniFile::save(const QString &path) const
{
    const QByteArray bytes = toBytes();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file as it was.
    QSaveFile file(path);
    // A short write counts as a failure, the same as a failed open or commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw IniFileError(QStringLiteral("%1 dosyasına yazılamıyor: %2")
                               .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}

} // namespace b2b::settings
