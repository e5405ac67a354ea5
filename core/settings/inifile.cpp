#include "core/settings/inifile.h"

#include "core/codec/cp1254.h"
#include "core/files/filereplacement.h"
#include "core/locale/errortexts.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace b2b::settings {

namespace {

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

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Each line reads on its own: as UTF-8 where it is valid UTF-8 (saved so by
// an editor), else in the code page. Turkish letters in Windows-1254 are
// never valid UTF-8, so the two cannot be mistaken for each other; and a
// file that mixes both (a UTF-8 file with one broken byte, a line appended
// by another program) still gives its section names as written, so none is
// missed and then added a second time.
QStringList decodeLines(QByteArray bytes)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom))
        bytes.remove(0, bom.size());
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    QList<QByteArray> rawLines = bytes.split('\n');
    if (!rawLines.isEmpty() && rawLines.constLast().isEmpty())
        rawLines.removeLast();
    QStringList lines;
    lines.reserve(rawLines.size());
    for (const QByteArray &raw : std::as_const(rawLines)) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString asUtf8 = utf8(raw);
        lines.append(utf8.hasError() ? codec::decodeCp1254(raw) : asUtf8);
    }
    return lines;
}

// The code page's bytes of `text`, with '?' for every character it lacks,
// as the Windows INI functions write them: a stray emoji in a comment must
// not stop the program from keeping its own entries.
QByteArray encodeReplacing(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    while (!text.isEmpty()) {
        const codec::Cp1254Encoding encoded = codec::encodeCp1254(text);
        bytes += encoded.bytes;
        if (encoded.ok())
            break;
        bytes += '?';
        const qsizetype at = encoded.unmappedAt;
        const bool pair = text.at(at).isHighSurrogate() && at + 1 < text.size()
                          && text.at(at + 1).isLowSurrogate();
        text = text.mid(at + (pair ? 2 : 1));
    }
    return bytes;
}

} // namespace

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
    ini.m_lines = decodeLines(bytes);
    return ini;
}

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
    return entry(m_lines[line])->value;
}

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
    return encodeReplacing(text);
}

void IniFile::save(const QString &path) const
{
    const QByteArray bytes = toBytes();
    if (const int error = files::replaceFile(path, bytes); error != 0) {
        throw IniFileError(
            QStringLiteral("%1 dosyasına yazılamıyor: %2")
                .arg(QDir::toNativeSeparators(path), locale::ErrorTexts::fileWriteCause(error)));
    }
}

} // namespace b2b::settings
