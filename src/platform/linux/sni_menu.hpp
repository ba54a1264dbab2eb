// The tray menu served on the session bus with com.canonical.dbusmenu, for the
// StatusNotifierItem's Menu property.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.hpp"

namespace quorvelle::linux_host {

class SniMenu {
public:
    using ItemHandler = std::function<void(const std::string& item_id)>;

    // The object path the menu is served at.
    static constexpr const char* kObjectPath = "/MenuBar";

    // Serves the entries in their order, all enabled; a "clicked" event on an
    // item calls on_item with its id. A Failure when the server cannot be made.
    static Result<std::unique_ptr<SniMenu>> serve(const std::vector<TrayMenuEntry>& entries,
                                                  ItemHandler on_item);
    ~SniMenu();
    SniMenu(const SniMenu&) = delete;
    SniMenu& operator=(const SniMenu&) = delete;

private:
    struct Impl;
    explicit SniMenu(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvelle::linux_host
