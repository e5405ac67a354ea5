#include "core/plugins/pluginlibrary.h"

#include "core/locale/errortexts.h"
#include "core/plugins/pluginfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace b2b::plugins {

QStringList pluginFolders()
{
    QStringList folders{QCoreApplication::applicationDirPath()};
    const QString installed = QString::fromUtf8(kInstalledPluginDir);
    if (!folders.contains(installed))
        folders.append(installed);
    return folders;
}

QFunctionPointer pluginFactory(const QString &name, const char *factory)
{
    QStringList failures;
    for (const QString &folder : pluginFolders()) {
        QLibrary plugin(QDir(folder).filePath(name));
        if (plugin.load()) {
            if (const QFunctionPointer found = plugin.resolve(factory))
                return found;
        }
        failures.append(plugin.errorString());
    }
    qCWarning(locale::errorLog).noquote()
        << "The plugin" << name << "could not be loaded:" << failures.join(u"; ");
    throw PluginError(
        QStringLiteral("Programın \"%1\" parçası yüklenemedi; program yeniden kurulmalı.\n%2")
            .arg(name, failures.constLast()));
}

} // namespace b2b::plugins
