// The plugin b2b_pagefetch: the page fetcher behind pagefetchplugin.h.

#include "app/connection/pagefetcher.h"
#include "app/connection/pagefetchplugin.h"

#include <QtGlobal>
#include <memory>
#include <type_traits>

// Both calls share one PageFetcher through the shared_ptr, which keeps it alive as long as either
// copy of a function is held.
extern "C" Q_DECL_EXPORT void b2bMakePageFetch(const b2b::connection::FetchLimits &limits,
                                               b2b::connection::PageFetch &made)
{
    const auto fetcher = std::make_shared<b2b::connection::PageFetcher>(limits);
    made.fetch = [fetcher](const QUrl &url) { return fetcher->fetch(url); };
    made.abort = [fetcher] { fetcher->abort(); };
}

// The build fails if this signature drifts from PageFetchFactory, the type the loader casts the
// looked-up symbol to.
static_assert(std::is_same_v<decltype(&b2bMakePageFetch), b2b::connection::PageFetchFactory>);
