/*
 * Builds the web context and the views on it, and limits where a view can go. create_page_context
 * chooses between stored and ephemeral data and installs the page scheme, so it comes before the
 * first view. create_page_view then connects the handlers that decide on navigation and on the
 * context menu. The context is returned as a reference the caller owns, the view as a new widget
 * with a floating reference, for its container to take.
 */
#include "platform/linux/page_web_views.hpp"

#include <string>

#include "pages/page_origin.hpp"

namespace quorvelle::linux_host {
namespace {

gboolean keep_to_pages(WebKitWebView*, WebKitPolicyDecision* decision,
                       WebKitPolicyDecisionType type, gpointer) {
    // Responses are left to WebKit's own handling. This must come first: the two remaining types,
    // navigation and new window, are both navigation decisions, which the cast below relies on.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A request for a new window is ignored even when it asks for a page address.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri && is_page_address(uri)) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    // Tells WebKit the decision has been made, so its default handling does not run as well.
    return TRUE;
}

gboolean no_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
    // Reporting the event as handled keeps WebKit from showing its menu.
    return TRUE;
}

}  // namespace

WebKitWebContext* create_page_context(const std::optional<std::filesystem::path>& data_dir,
                                      const std::optional<std::filesystem::path>& extensions_dir,
                                      PageScheme& scheme) {
    WebKitWebsiteDataManager* data;
    if (data_dir) {
        const std::string base = data_dir->string();
        const std::string cache = (*data_dir / "cache").string();
        data = WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER,
                                                        "base-data-directory", base.c_str(),
                                                        "base-cache-directory", cache.c_str(),
                                                        nullptr));
    } else {
        data = webkit_website_data_manager_new_ephemeral();
    }
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    // This model does without caching to save memory; the pages come from the program itself
    // anyway.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    if (extensions_dir) {
        // Has to be set before anything loads in this context, because the web process is told the
        // folder when it starts.
        webkit_web_context_set_web_extensions_directory(context, extensions_dir->c_str());
    }
    scheme.install(context);
    return context;
}

GtkWidget* create_page_view(WebKitWebContext* context, bool transparent, WebKitWebView* related) {
    WebKitSettings* settings = webkit_settings_new_with_settings(
        "javascript-can-open-windows-automatically", FALSE,
        "enable-back-forward-navigation-gestures", FALSE,
        "enable-developer-extras", g_getenv("QUORVELLE_DEVTOOLS") != nullptr,
        // Pages are small and mostly 2-D canvas work: painting them on the CPU
        // shows a fresh overlay at once, where GL compositing without a GPU
        // took seconds to present the first frames.
        "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER,
        nullptr);
    // A related view takes its context from the view it is related to; naming
    // the context as well is refused with a critical warning.
    GtkWidget* view = related ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view",
                                                        related, "settings", settings, nullptr))
                              : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                                        context, "settings", settings, nullptr));
    g_object_unref(settings);
    g_signal_connect(view, "decide-policy", G_CALLBACK(keep_to_pages), nullptr);
    // The variable only has to exist, even an empty value counts. The menu then stays, as the way
    // to open the inspector.
    if (g_getenv("QUORVELLE_DEVTOOLS") == nullptr)
        g_signal_connect(view, "context-menu", G_CALLBACK(no_context_menu), nullptr);
    if (transparent) {
        // A view paints an opaque background by default; zero alpha removes it.
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &clear);
    }
    return view;
}

}  // namespace quorvelle::linux_host
