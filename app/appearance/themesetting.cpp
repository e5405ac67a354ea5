/*
 * Reads and writes the theme name under one section and key of an ini file that must already
 * exist, loading the whole file and, for a store, saving it back.
 */
#include "app/appearance/themesetting.h"

#include "core/settings/inifile.h"

#include <QFileInfo>

namespace b2b::appearance {

namespace {

const QString kSection = QStringLiteral("Style");
const QString kKey = QStringLiteral("Theme");

} // namespace

std::optional<QString> ThemeSetting::stored() const
{
    // A missing file gives no value, while an existing file without the key gives whatever
    // IniFile::text returns for it.
    if (!QFileInfo::exists(m_path))
        return std::nullopt;
    return settings::IniFile::load(m_path).text(kSection, kKey);
}

bool ThemeSetting::store(const QString &name) const
{
    // The file is never created here: without it, nothing is written and false comes back.
    if (!QFileInfo::exists(m_path))
        return false;
    settings::IniFile ini = settings::IniFile::load(m_path);
    ini.setValue(kSection, kKey, name);
    ini.save(m_path);
    return true;
}

} // namespace b2b::appearance
