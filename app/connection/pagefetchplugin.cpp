/*
 * Loads the page fetcher lazily. The first fetch with a valid address looks up the plugin's
 * factory, which fills m_loaded, and later fetches reuse it. Before a load, abort() does nothing.
 */
#include "app/connection/pagefetchplugin.h"

#include "core/plugins/pluginlibrary.h"

namespace b2b::connection {

PluginPageFetcher::PluginPageFetcher(FetchLimits limits)
    : m_limits(limits)
{}

std::optional<QByteArray> PluginPageFetcher::fetch(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    // While m_loaded.fetch is empty the lookup is tried again on every fetch, so a failed load
    // does not stick.
    if (!m_loaded.fetch) {
        try {
            const auto factory = reinterpret_cast<PageFetchFactory>(plugins::pluginFactory(
                QString::fromLatin1(kPageFetchPlugin), kPageFetchFactoryName));
            factory(m_limits, m_loaded);
        } catch (const plugins::PluginError &) {
            return std::nullopt;
        }
    }
    return m_loaded.fetch(url);
}

void PluginPageFetcher::abort()
{
    if (m_loaded.abort)
        m_loaded.abort();
}

} // namespace b2b::connection
