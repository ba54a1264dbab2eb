// The web context shared by every window and the web views that show the pages.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>

#include "platform/linux/page_scheme.hpp"

namespace quorvelle::linux_host {

// A web context serving quorvelle://app/ through the scheme. The pages' stored
// data (their local storage) lives under data_dir; without one nothing is kept.
// The web process loads the extensions found in extensions_dir.
WebKitWebContext* create_page_context(const std::optional<std::filesystem::path>& data_dir,
                                      const std::optional<std::filesystem::path>& extensions_dir,
                                      PageScheme& scheme);

// A web view for one of the program's pages: it never leaves quorvelle://app/,
// opens no other windows and has no context menu of its own. A transparent view
// lets the window's own transparency show through the page's background.
// Given a related view, the new one shares its web process: both pages are the
// program's own, and each further web process would cost as much memory again.
GtkWidget* create_page_view(WebKitWebContext* context, bool transparent,
                            WebKitWebView* related = nullptr);

}  // namespace quorvelle::linux_host
