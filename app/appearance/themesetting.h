#pragma once

#include <QString>
#include <optional>

namespace b2b::appearance {

// The chosen theme in `Login.ini`, section `Style`, key `Theme`, beside the
// login's entries.
class ThemeSetting {
public:
    explicit ThemeSetting(QString loginIniPath)
        : m_path(std::move(loginIniPath))
    {}

    // The stored name; no value without the file, an empty text when the
    // file names none. Throws settings::IniFileError.
    std::optional<QString> stored() const;

    // Stores the name when the file exists; the file is the login's, which
    // writes it first. Returns whether it was stored. Throws
    // settings::IniFileError.
    bool store(const QString &name) const;

private:
    QString m_path;
};

} // namespace b2b::appearance
