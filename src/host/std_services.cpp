#include "host/std_services.hpp"

#include <cstdlib>
#include <iostream>
#include <system_error>
#include <thread>

#include "host/product.hpp"

namespace quorvelle {

std::chrono::system_clock::time_point SystemClock::now() {
    return std::chrono::system_clock::now();
}

void SystemClock::sleep_for(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

void DetachedThreadLauncher::spawn(std::function<void()> task) {
    try {
        std::thread(std::move(task)).detach();
    } catch (const std::system_error& error) {
        std::cerr << kProductName << ": não foi possível iniciar uma thread: " << error.what()
                  << std::endl;
        std::abort();
    }
}

}  // namespace quorvelle
