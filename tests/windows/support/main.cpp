// The Windows tests' program: GoogleTest, or a helper role ("--helper <role>")
// that a test starts as a second process.
#include <gtest/gtest.h>

#include <cstring>

#include "support/test_process.hpp"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--helper") == 0)
        return quorvelle::windows_host::run_helper(argc - 2, argv + 2);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
