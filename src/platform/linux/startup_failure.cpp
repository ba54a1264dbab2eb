/*
 * Writes the reason for a failed start to standard error, then ends the process through abort.
 */
#include "platform/linux/startup_failure.hpp"

#include <cstdlib>
#include <iostream>

#include "host/product.hpp"

namespace quorvelle::linux_host {

void fail_startup(std::string_view reason) {
    std::cerr << "erro ao iniciar o " << kProductName << ": " << reason << std::endl;
    std::abort();
}

}  // namespace quorvelle::linux_host
