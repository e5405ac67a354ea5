#pragma once

#include "data/statements/catalogue.h"

#include <optional>

namespace b2b::statements {

// A text found in the catalogue, with how its run-time parts were filled.
struct Found {
    const Statement *statement = nullptr;
    Match match;
};

// The statement entry (not a procedure's) that `text` is, or nothing.
std::optional<Found> findStatement(QStringView text, Form form);

// The procedure entry of that name (letter case aside), or null.
const Statement *findProcedure(QStringView name);

} // namespace b2b::statements
