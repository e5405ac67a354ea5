/*
 * Finds the folder that plugins load from and resolves a named factory in one of them. A failure
 * to load the library or to find the factory is logged in English and thrown as a Turkish
 * PluginError.
 */
#include "core/plugins/pluginlibrary.h"

#include "core/installpaths.h"
#include "core/locale/errortexts.h"
#include "core/plugins/pluginfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace b2b::plugins {

QString pluginFolder()
{
    QString programDir = QCoreApplication::applicationDirPath();
    // Both paths go through cleanPath() first, so a trailing slash or a ".." in the program's path
    // does not hide the installed copy.
    if (QDir::cleanPath(programDir) == QDir::cleanPath(QString::fromUtf8(kInstalledProgramDir)))
        return QString::fromUtf8(kInstalledPluginDir);
    return programDir;
}

QFunctionPointer pluginFactory(const QString &name, const char *factory)
{
    QLibrary plugin(QDir(pluginFolder()).filePath(name));
    if (plugin.load()) {
        if (const QFunctionPointer found = plugin.resolve(factory))
            return found;
    }
    // This is reached both when load() fails and when the factory is missing; errorString()
    // describes whichever step failed.
    qCWarning(locale::errorLog).noquote()
        << "The plugin" << name << "could not be loaded:" << plugin.errorString();
    throw PluginError(
        QStringLiteral("Programın \"%1\" parçası yüklenemedi; program yeniden kurulmalı.\n%2")
            .arg(name, plugin.errorString()));
}

} // namespace b2b::plugins
