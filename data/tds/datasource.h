#pragma once

#include <QString>
#include <optional>

namespace b2b::tds {

// Where a SQL Server listens, as written in a connection profile's server
// text: "address", "address\instance" or "address,port".
struct DataSource {
    QString host;
    QString instance; // empty: the default instance
    int port = 0;     // 0: the default port, or the instance's port

    // Reads a server text; blanks around the parts are ignored. Returns
    // nothing for an empty address, an empty instance or a port that is not
    // a number from 1 to 65535.
    static std::optional<DataSource> parse(QStringView text);

    friend bool operator==(const DataSource &, const DataSource &) = default;
};

} // namespace b2b::tds
