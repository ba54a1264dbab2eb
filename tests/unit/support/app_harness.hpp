// An App built on fakes, with its settings in a temporary folder.
#pragma once

#include <string>
#include <vector>

#include "host/app.hpp"
#include "support/fakes.hpp"

namespace quorvelle::testing {

class AppHarness {
public:
    AppHarness();

    // Sends a command as the given window's page would.
    Reply call(std::string_view name, std::string_view body = "",
               std::string_view window = "main");
    // Runs the setup step with the program path and the extra arguments.
    Outcome setup(std::vector<std::string> extra_arguments = {});

    std::filesystem::path settings_file() const;

    TemporaryFolder folder;
    FakeServices fakes;
    App app;
};

}  // namespace quorvelle::testing
