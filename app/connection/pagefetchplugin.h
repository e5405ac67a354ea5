#pragma once

#include "app/connection/pagefetcher.h"

#include <functional>

namespace b2b::connection {

// The page fetcher (pagefetcher.h) is the plugin b2b_pagefetch, so that Qt
// Network, and the Kerberos and proxy libraries it brings, are loaded with
// the first page fetched, never at the start and never by an installation
// without a page. The plugin exports one function of this type under this
// name, which fills in a fetcher's two calls.
struct PageFetch {
    std::function<std::optional<QByteArray>(const QUrl &)> fetch;
    std::function<void()> abort;
};
using PageFetchFactory = void (*)(const FetchLimits &limits, PageFetch &made);
inline constexpr char kPageFetchPlugin[] = "b2b_pagefetch";
inline constexpr char kPageFetchFactoryName[] = "b2bMakePageFetch";

// A PageFetcher made by the plugin on the first fetch of a page. A plugin
// that cannot be loaded fails the fetch as a page that cannot be reached
// does (the reason goes to the error log).
class PluginPageFetcher {
public:
    explicit PluginPageFetcher(FetchLimits limits);

    // As PageFetcher::fetch(); no address loads nothing.
    std::optional<QByteArray> fetch(const QUrl &url);
    // As PageFetcher::abort().
    void abort();

private:
    FetchLimits m_limits;
    PageFetch m_loaded; // empty until the first fetch
};

} // namespace b2b::connection
