/*
 * Builds the backend for a profile. Embedded profiles get a SqliteBackend over the demo catalogue.
 * Server profiles get one from the plugin's exported factory, resolved by name each call.
 */
#include "data/backendloader.h"

#include "core/plugins/pluginlibrary.h"
#include "data/demo/demoprocedures.h"
#include "data/sql/databaseerror.h"
#include "data/sqlite/sqlitebackend.h"

namespace b2b::data {

std::unique_ptr<sql::Backend> createEmbeddedBackend(const sql::ConnectionProfile &profile,
                                                    const sql::BackendOptions &options)
{
    return std::make_unique<sqlite::SqliteBackend>(profile.embeddedPath(), demo::demoCatalog(),
                                                   options);
}

std::unique_ptr<sql::Backend> loadBackend(const sql::ConnectionProfile &profile,
                                          const sql::BackendOptions &options)
{
    if (profile.isEmbedded())
        return createEmbeddedBackend(profile, options);
    ServerBackendFactory factory = nullptr;
    try {
        // The untyped symbol is cast to ServerBackendFactory, so the plugin's export must have
        // exactly that signature.
        factory = reinterpret_cast<ServerBackendFactory>(plugins::pluginFactory(
            QString::fromLatin1(kServerBackendPlugin), kServerBackendFactoryName));
    } catch (const plugins::PluginError &error) {
        // Plugin failures become DatabaseError, the same type callers already handle for
        // connections.
        throw sql::DatabaseError(error.message());
    }
    // The raw pointer is wrapped at once; the caller owns the backend.
    return std::unique_ptr<sql::Backend>(factory(profile, options));
}

} // namespace b2b::data
