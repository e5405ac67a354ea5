#include "backendfactory.h"

#include "data/demo/demoprocedures.h"
#include "data/sqlite/sqlitebackend.h"
#include "data/tds/tdsbackend.h"

namespace b2b::data {

std::unique_ptr<sql::Backend> createBackend(const sql::ConnectionProfile &profile,
                                            const sql::BackendOptions &options)
{
    if (profile.isEmbedded())
        return std::make_unique<sqlite::SqliteBackend>(profile.embeddedPath(), demo::demoCatalog(),
                                                       options);
    return std::make_unique<tds::TdsBackend>(profile, options);
}

} // namespace b2b::data
