#pragma once

#include "core/errors/messageerror.h"

#include <QFunctionPointer>
#include <QStringList>

namespace b2b::plugins {

// A plugin that could not be loaded; the message is Turkish, for the dealer.
class PluginError : public MessageError {
public:
    using MessageError::MessageError;
};

// The folders a plugin is looked for in, in this order: the running
// program's own (the build tree, a portable copy, the Windows installation)
// and the one the system package installs the plugins into.
QStringList pluginFolders();

// The factory function `factory` of the plugin `name` (its file name without
// the suffix: "b2b_workbook" for b2b_workbook.so), from the first folder
// whose file loads and has it. The plugin then stays loaded until the
// program ends, and a second call finds it at once. Throws PluginError when
// no folder has it.
//
// The program's libraries that only one action needs (the workbook writer,
// SQL Server's client library) are plugins, so that the start, up to the
// login dialog, does not pay for loading them.
QFunctionPointer pluginFactory(const QString &name, const char *factory);

} // namespace b2b::plugins
