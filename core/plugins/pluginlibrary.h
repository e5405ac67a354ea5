#pragma once

#include "core/errors/messageerror.h"

#include <QFunctionPointer>
#include <QString>

namespace b2b::plugins {

// A plugin that could not be loaded; the message is Turkish, for the dealer.
class PluginError : public MessageError {
public:
    using MessageError::MessageError;
};

// The folder the plugins are loaded from: for the system package's program
// the package's plugin folder, for any other copy (the build tree, a
// portable copy, the Windows installation) its own folder. A program never
// loads the plugins of another copy, which may be of another version.
QString pluginFolder();

// The factory function `factory` of the plugin `name` (its file name without
// the suffix: "b2b_workbook" for b2b_workbook.so) from the plugin folder.
// The plugin then stays loaded until the program ends, and a second call
// finds it at once. Throws PluginError when it cannot be loaded or has no
// such factory.
//
// The program's libraries that only one action needs (the workbook writer,
// SQL Server's client library) are plugins, so that the start, up to the
// login dialog, does not pay for loading them.
QFunctionPointer pluginFactory(const QString &name, const char *factory);

} // namespace b2b::plugins
