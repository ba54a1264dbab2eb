/*
 * Builds an App on fakes and forwards commands and setup arguments to it.
 */
#include "support/app_harness.hpp"

namespace quorvelle::testing {

AppHarness::AppHarness() : app(fakes.services()) {
    // Set after app has been constructed, so only lookups made later, such as those during setup,
    // find this folder.
    fakes.paths.config = folder.path() / "config";
    fakes.windows.add_window("main");
}

Reply AppHarness::call(std::string_view name, std::string_view body, std::string_view window) {
    return app.dispatch(name, body, window);
}

Outcome AppHarness::setup(std::vector<std::string> extra_arguments) {
    extra_arguments.insert(extra_arguments.begin(), "/usr/bin/quorvelle-print");
    return app.setup(extra_arguments);
}

std::filesystem::path AppHarness::settings_file() const {
    return *fakes.paths.config / "app.quorvelle.print" / "settings.json";
}

}  // namespace quorvelle::testing
