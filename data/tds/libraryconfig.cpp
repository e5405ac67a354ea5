#include "libraryconfig.h"

#include "core/files/filereplacement.h"
#include "core/locale/errortexts.h"
#include "data/sql/databaseerror.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <mutex>
#include <sybdb.h>

namespace b2b::tds {

namespace {

// "host:port", "host\instance" or "host": as db-lib's messages name a server.
QString addressName(const DataSource &source)
{
    if (source.port > 0)
        return source.host + u':' + QString::number(source.port);
    if (!source.instance.isEmpty())
        return source.host + u'\\' + source.instance;
    return source.host;
}

// The process's private folder and file, and the sections written so far.
class ConfigFile {
public:
    static ConfigFile &instance()
    {
        static ConfigFile file;
        return file;
    }

    QString section(const DataSource &source, const LibraryConfig::Section &section)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_dir.isValid())
            throw sql::DatabaseError(QStringLiteral(
                "Veritabanı bağlantı ayarları yazılamadı: geçici klasör açılamadı."));
        const QString address = addressName(source);
        const QString key = address + u'\n' + section.format(QString());
        if (const auto known = m_sections.constFind(key); known != m_sections.cend())
            return *known;
        // Numbered on for the second section of an address.
        const int earlier = m_addresses[address]++;
        QString name = earlier == 0 ? address : address + QStringLiteral("~%1").arg(earlier + 1);
        m_contents += section.format(name);
        if (const int error = files::replaceFile(m_path, m_contents.toUtf8()); error != 0)
            throw sql::DatabaseError(QStringLiteral("Veritabanı bağlantı ayarları yazılamadı: %1")
                                         .arg(locale::ErrorTexts::fileWriteCause(error)));
        m_sections.insert(key, name);
        return name;
    }

private:
    ConfigFile()
        : m_path(m_dir.filePath(QStringLiteral("freetds.conf")))
    {
        // Named before the first section exists: db-lib reads the file at
        // each dbopen(), never before.
        QByteArray path = QFile::encodeName(m_path);
        dbsetifile(path.data()); // db-lib keeps a copy
    }

    std::mutex m_mutex;
    QTemporaryDir m_dir;
    QString m_path;
    QString m_contents;
    QHash<QString, QString> m_sections; // address and section text -> its name
    QHash<QString, int> m_addresses;    // sections named so far for each address
};

} // namespace

QString LibraryConfig::Section::format(const QString &name) const
{
    QString text = QStringLiteral("[%1]\n\thost = %2\n").arg(name, host);
    if (port > 0)
        text += QStringLiteral("\tport = %1\n").arg(port);
    else if (!instance.isEmpty())
        text += QStringLiteral("\tinstance = %1\n").arg(instance);
    text += QStringLiteral("\tencryption = off\n");
    return text;
}

LibraryConfig::Section LibraryConfig::directSection(const DataSource &source)
{
    return {source.host, source.port, source.instance};
}

LibraryConfig::Section LibraryConfig::relaySection()
{
    // The port comes with the name handed to dbopen(): each session's relay
    // listens on one of its own.
    return {QStringLiteral("127.0.0.1"), 0, {}};
}

QString LibraryConfig::serverFor(const DataSource &source)
{
    return ConfigFile::instance().section(source, directSection(source));
}

QString LibraryConfig::relayedServerFor(const DataSource &source, quint16 relayPort)
{
    return ConfigFile::instance().section(source, relaySection()) + u':'
           + QString::number(relayPort);
}

} // namespace b2b::tds
