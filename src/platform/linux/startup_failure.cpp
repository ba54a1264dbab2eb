#include "platform/linux/startup_failure.hpp"

#include <cstdlib>
#include <iostream>

namespace quorvelle::linux_host {

void fail_startup(std::string_view reason) {
    std::cerr << "erro ao iniciar o Quorvelle Print: " << reason << std::endl;
    std::abort();
}

}  // namespace quorvelle::linux_host
