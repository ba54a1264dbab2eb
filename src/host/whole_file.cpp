#include "host/whole_file.hpp"

#include <fstream>

namespace quorvelle {

bool write_whole_file(const std::filesystem::path& path, std::string_view contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.close();
    return !out.fail();
}

}  // namespace quorvelle
