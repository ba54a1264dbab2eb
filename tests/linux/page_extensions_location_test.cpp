// Where the program looks for its pages' web-process extension: the installed
// layout seen from the installed program, the build tree's folder beside the
// program, and neither.
#include "platform/linux/page_extensions_location.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvelle::linux_host {
namespace {

namespace fs = std::filesystem;

struct Layout {
    const char* name;
    std::vector<std::string> folders;  // made under the scratch root
    std::optional<std::string> found;  // relative to the scratch root
};

TEST(PageExtensionsLocation, FindsTheInstalledFolderFirstThenTheBuildTreeOne) {
    const std::vector<Layout> layouts = {
        {"installed", {"usr/bin", "usr/lib/quorvelle-print/page-extensions"},
         "usr/lib/quorvelle-print/page-extensions"},
        {"build tree", {"usr/bin/page-extensions"}, "usr/bin/page-extensions"},
        {"both", {"usr/bin/page-extensions", "usr/lib/quorvelle-print/page-extensions"},
         "usr/lib/quorvelle-print/page-extensions"},
        {"neither", {"usr/bin", "usr/lib/quorvelle-print"}, std::nullopt},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        gchar* made = g_dir_make_tmp("quorvelle-extensions-XXXXXX", nullptr);
        ASSERT_NE(made, nullptr);
        const fs::path root = made;
        g_free(made);
        for (const std::string& folder : layout.folders) fs::create_directories(root / folder);

        const auto found =
            find_page_extensions_dir(root / "usr/bin/quorvelle-print", "../lib/quorvelle-print/page-extensions");
        if (layout.found) {
            ASSERT_TRUE(found.has_value());
            EXPECT_TRUE(fs::equivalent(*found, root / *layout.found));
            EXPECT_EQ(*found, found->lexically_normal());
        } else {
            EXPECT_FALSE(found.has_value()) << *found;
        }
        fs::remove_all(root);
    }
}

}  // namespace
}  // namespace quorvelle::linux_host
