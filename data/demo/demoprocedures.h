#pragma once

#include "data/sqlite/procedurecatalog.h"

#include <memory>

namespace b2b::demo {

// The stored procedures and scalar functions of the demo ERP database: the
// product searches, the basket, order and user-slot writes, the picture
// preview and the account statement, with the parameter lists the client
// declares for them.
std::shared_ptr<const sqlite::ProcedureCatalog> demoCatalog();

} // namespace b2b::demo
