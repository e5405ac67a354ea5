/*
 * Embedded profiles get the demo backend; every other profile gets TdsBackend linked in directly
 * instead of loaded as a plugin.
 */
#include "backendfactory.h"

#include "data/backendloader.h"
#include "data/tds/tdsbackend.h"

namespace b2b::data {

std::unique_ptr<sql::Backend> createBackend(const sql::ConnectionProfile &profile,
                                            const sql::BackendOptions &options)
{
    if (profile.isEmbedded())
        return createEmbeddedBackend(profile, options);
    return std::make_unique<tds::TdsBackend>(profile, options);
}

} // namespace b2b::data
