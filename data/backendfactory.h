#pragma once

#include "data/sql/backend.h"
#include "data/sql/connectionprofile.h"

#include <memory>

namespace b2b::data {

// The backend a connection profile asks for: the embedded demo ERP for a
// "sqlite:<path>" server, SQL Server over FreeTDS for anything else. SQL
// Server's backend linked in, for the gateway, the tools and the tests; the
// program loads it as a plugin (backendloader.h).
std::unique_ptr<sql::Backend> createBackend(const sql::ConnectionProfile &profile,
                                            const sql::BackendOptions &options);

} // namespace b2b::data
