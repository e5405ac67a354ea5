// The plugin b2b_tds: SQL Server's backend behind data/backendloader.h.

#include "data/backendloader.h"
#include "tdsbackend.h"

#include <QtGlobal>
#include <type_traits>

// C linkage lets the loader look the factory up by its unmangled name; the caller owns the
// returned backend.
extern "C" Q_DECL_EXPORT b2b::sql::Backend *
b2bCreateServerBackend(const b2b::sql::ConnectionProfile &profile,
                       const b2b::sql::BackendOptions &options)
{
    return new b2b::tds::TdsBackend(profile, options);
}

// Fails the build if this signature drifts from the loader's factory type.
static_assert(std::is_same_v<decltype(&b2bCreateServerBackend), b2b::data::ServerBackendFactory>);
