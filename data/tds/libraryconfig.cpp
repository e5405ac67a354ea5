#include "libraryconfig.h"

#include "data/sql/databaseerror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>
#include <mutex>
#include <sybdb.h>

namespace b2b::tds {

namespace {

const QString kSystemTrust = QStringLiteral("system");

QString flag(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString encryptionLevel(sql::EncryptionOptions::Mode mode)
{
    switch (mode) {
    case sql::EncryptionOptions::Mode::Mandatory:
        return QStringLiteral("require");
    case sql::EncryptionOptions::Mode::Optional:
        return QStringLiteral("request");
    case sql::EncryptionOptions::Mode::Off:
        break;
    }
    return QStringLiteral("off");
}

// Without a trusted file db-lib checks nothing: encryption alone.
bool verifiesCertificate(const sql::EncryptionOptions &options)
{
    return options.mode != sql::EncryptionOptions::Mode::Off
           && (!options.trustServerCertificate || !options.serverCertificate.isEmpty());
}

// The process's private folder and file, and the sections written so far.
class ConfigFile {
public:
    static ConfigFile &instance()
    {
        static ConfigFile file;
        return file;
    }

    QString section(const DataSource &source, const sql::EncryptionOptions &options)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_dir.isValid())
            throw sql::DatabaseError(QStringLiteral(
                "Veritabanı bağlantı ayarları yazılamadı: geçici klasör açılamadı."));
        const LibraryConfig::Section section = LibraryConfig::sectionOf(
            source, options, verifiesCertificate(options) ? trustFile(options) : QString());
        const QString text = section.format(QString());
        if (const auto known = m_sections.constFind(text); known != m_sections.cend())
            return *known;
        // Named as db-lib's messages and the LOGIN7 name the server:
        // "host:port" or "host\instance", numbered on for other settings.
        const QString address =
            section.port > 0              ? section.host + u':' + QString::number(section.port)
            : !section.instance.isEmpty() ? section.host + u'\\' + section.instance
                                          : section.host;
        const int earlier = m_addresses[address]++;
        const QString name =
            earlier == 0 ? address : address + QStringLiteral("~%1").arg(earlier + 1);
        m_contents += section.format(name);
        QSaveFile file(m_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(m_contents.toUtf8()) < 0
            || !file.commit())
            throw sql::DatabaseError(QStringLiteral("Veritabanı bağlantı ayarları yazılamadı: %1")
                                         .arg(file.errorString()));
        m_sections.insert(text, name);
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

    // db-lib reads a configuration value up to a ';' or '#', a line up to
    // 255 characters: the file it names is a copy of ours, by content, in
    // the private folder, whose name has none of those.
    QString trustFile(const sql::EncryptionOptions &options)
    {
        const QString source =
            !options.serverCertificate.isEmpty() ? options.serverCertificate : options.caFile;
        if (source.isEmpty())
            return kSystemTrust;
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly)) {
            throw sql::DatabaseError(
                QStringLiteral(
                    "ERP sunucusunun sertifikası doğrulanamadı: %1 dosyası okunamadı (%2).")
                    .arg(QDir::toNativeSeparators(source), file.errorString()));
        }
        const QByteArray contents = file.readAll();
        const QString copy =
            m_dir.filePath(QStringLiteral("trust-%1.pem")
                               .arg(QString::fromLatin1(
                                   QCryptographicHash::hash(contents, QCryptographicHash::Sha256)
                                       .toHex()
                                       .left(16))));
        if (!QFile::exists(copy)) {
            QSaveFile out(copy);
            if (!out.open(QIODevice::WriteOnly) || out.write(contents) < 0 || !out.commit())
                throw sql::DatabaseError(
                    QStringLiteral("Veritabanı bağlantı ayarları yazılamadı: %1")
                        .arg(out.errorString()));
        }
        return copy;
    }

    std::mutex m_mutex;
    QTemporaryDir m_dir;
    QString m_path;
    QString m_contents;
    QHash<QString, QString> m_sections; // section text -> its name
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
    text += QStringLiteral("\tencryption = %1\n").arg(encryption);
    if (!caFile.isEmpty())
        text += QStringLiteral("\tca file = %1\n").arg(caFile);
    text += QStringLiteral("\tcheck certificate hostname = %1\n").arg(flag(checkHostName));
    return text;
}

LibraryConfig::Section LibraryConfig::sectionOf(const DataSource &source,
                                                const sql::EncryptionOptions &options,
                                                const QString &trustFile)
{
    Section section;
    section.host = source.host;
    section.port = source.port;
    section.instance = source.instance;
    section.encryption = encryptionLevel(options.mode);
    if (!verifiesCertificate(options))
        return section;
    const bool pinned = !options.serverCertificate.isEmpty();
    section.caFile = trustFile;
    // db-lib checks the name against the address's host only; a pinned
    // certificate or another name is checked by our own look beforehand.
    section.checkHostName =
        !pinned
        && (options.hostNameInCertificate.isEmpty()
            || options.hostNameInCertificate.compare(source.host, Qt::CaseInsensitive) == 0);
    return section;
}

QString LibraryConfig::sectionFor(const DataSource &source, const sql::EncryptionOptions &options)
{
    return ConfigFile::instance().section(source, options);
}

} // namespace b2b::tds
