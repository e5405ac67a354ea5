#pragma once

#include "data/sql/backend.h"
#include "data/sql/connectionprofile.h"

#include <memory>

namespace b2b::data {

// The embedded demo ERP for a "sqlite:<path>" profile.
std::unique_ptr<sql::Backend> createEmbeddedBackend(const sql::ConnectionProfile &profile,
                                                    const sql::BackendOptions &options);

// SQL Server's backend (data/tds) is also the plugin b2b_tds, which the
// program loads with the first connection to a SQL Server or the gateway:
// db-lib, GnuTLS, Kerberos and Qt Network are not loaded at its start, and
// never on the embedded demo ERP. The plugin exports one factory of this
// type under this name; the caller owns the backend it makes.
using ServerBackendFactory = sql::Backend *(*)(const sql::ConnectionProfile &profile,
                                               const sql::BackendOptions &options);
inline constexpr char kServerBackendPlugin[] = "b2b_tds";
inline constexpr char kServerBackendFactoryName[] = "b2bCreateServerBackend";

// The backend a connection profile asks for, chosen as createBackend()
// (backendfactory.h) chooses it, SQL Server's made by the plugin. Throws
// DatabaseError when the plugin cannot be loaded.
std::unique_ptr<sql::Backend> loadBackend(const sql::ConnectionProfile &profile,
                                          const sql::BackendOptions &options);

} // namespace b2b::data
