#include "host/whole_file.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <system_error>

// Flushing a file to disk has no standard C++ call; this is the one place that
// reaches for the C runtime's own.
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quorvelle {
namespace fs = std::filesystem;

namespace {

constexpr int kMaxLinkHops = 40;
constexpr int kTemporaryNameAttempts = 16;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The C runtime's fopen, which takes the path in the system's own characters.
FileHandle open_file(const fs::path& path, const char* mode) {
#ifdef _WIN32
    const std::string narrow_mode(mode);
    return FileHandle(_wfopen(path.c_str(), std::wstring(narrow_mode.begin(), narrow_mode.end()).c_str()));
#else
    return FileHandle(std::fopen(path.c_str(), mode));
#endif
}

bool flush_to_disk(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

// The file a chain of links ends at (the path itself when it is no link), also
// when that file does not exist yet. Nothing for a loop or an unreadable link.
std::optional<fs::path> final_target(fs::path path) {
    std::error_code error;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
        const fs::path target = fs::read_symlink(path, error);
        if (error) return std::nullopt;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return std::nullopt;
}

// True when the existing file is not marked read-only and this user may write
// it. (Opening it for appending changes nothing in it.)
bool writable(const fs::path& path, fs::perms permissions) {
    constexpr fs::perms kAnyWrite =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if ((permissions & kAnyWrite) == fs::perms::none) return false;
    return open_file(path, "ab") != nullptr;
}

// A new file next to target that no one else is writing ("x": fails if it exists).
std::optional<std::pair<fs::path, FileHandle>> create_temporary_next_to(const fs::path& target) {
    static std::atomic<unsigned> counter{std::random_device{}()};
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const fs::path name = target.parent_path() /
                              ("." + target.filename().string() + "." +
                               std::to_string(counter.fetch_add(1)) + ".tmp");
        if (FileHandle file = open_file(name, "wbx")) {
            return std::pair{name, std::move(file)};
        }
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> read_regular_file(const fs::path& path, std::size_t max_bytes) {
    std::error_code error;
    if (!fs::is_regular_file(fs::status(path, error))) return std::nullopt;
    FileHandle file = open_file(path, "rb");
    if (!file) return std::nullopt;
    std::string contents;
    char chunk[16 * 1024];
    for (;;) {
        const std::size_t read = std::fread(chunk, 1, sizeof chunk, file.get());
        if (contents.size() + read > max_bytes) return std::nullopt;
        contents.append(chunk, read);
        if (read < sizeof chunk) break;
    }
    if (std::ferror(file.get())) return std::nullopt;
    return contents;
}

bool replace_file_contents(const fs::path& path, std::string_view contents) {
    const auto target = final_target(path);
    if (!target) return false;
    std::error_code error;
    const fs::file_status existing = fs::status(*target, error);
    const bool replacing = fs::exists(existing);
    if (replacing && (!fs::is_regular_file(existing) || !writable(*target, existing.permissions()))) {
        return false;
    }

    auto temporary = create_temporary_next_to(*target);
    if (!temporary) return false;
    auto& [temporary_path, file] = *temporary;
    // fwrite must not be handed the null data of an empty view.
    const bool written =
        (contents.empty() || std::fwrite(contents.data(), 1, contents.size(), file.get()) == contents.size()) &&
        flush_to_disk(file.get());
    const bool closed = std::fclose(file.release()) == 0;
    if (written && closed) {
        if (replacing) fs::permissions(temporary_path, existing.permissions(), error);
        fs::rename(temporary_path, *target, error);
        if (!error) return true;
    }
    fs::remove(temporary_path, error);
    return false;
}

}  // namespace quorvelle
