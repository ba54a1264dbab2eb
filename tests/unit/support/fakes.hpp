// Fakes of every platform service, safe to call from several threads. Each
// records what the program asked of it, so tests can check the order of calls.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/services.hpp"

namespace quorvelle::testing {

// Windows by label. Requests are logged as text ("show main", "move overlay-0 0,0",
// "resize overlay-0 1920x1080", "emit overlay-0 overlay:init {...}").
class FakeWindowHost : public WindowHost {
public:
    void add_window(const std::string& label, bool visible = false);
    void close_window(const std::string& label);
    // The page of the window is lost, as when its web process ends: an overlay
    // is hidden, then the program's handler is told.
    void lose_page(const std::string& label);
    bool visible(const std::string& label) const;
    std::vector<std::string> log() const;
    // Log entries that start with the prefix.
    std::vector<std::string> log_matching(const std::string& prefix) const;
    void clear_log();

    // Runs after each logged request, outside the fake's lock.
    std::function<void(const std::string& entry)> after_request;
    bool refuse_creation = false;
    bool visibility_query_fails = false;
    bool quit_delivered = true;
    // The bytes of every share_capture call, in call order.
    std::vector<std::vector<std::uint8_t>> shared_bytes() const;

    bool exists(std::string_view label) override;
    std::optional<bool> is_visible(std::string_view label) override;
    std::vector<std::string> labels() override;
    bool create_overlay(std::string_view label) override;
    void show(std::string_view label) override;
    void hide(std::string_view label) override;
    void minimize(std::string_view label) override;
    void unminimize(std::string_view label) override;
    void focus(std::string_view label) override;
    void set_always_on_top(std::string_view label, bool on_top) override;
    void move(std::string_view label, std::int32_t x, std::int32_t y) override;
    void resize(std::string_view label, std::uint32_t width, std::uint32_t height) override;
    void emit(std::string_view label, std::string_view event, std::string payload_json) override;
    // Logged as "share overlay-0 0 1920x1080"; the bytes are kept in shared_bytes.
    void share_capture(std::string_view label, std::size_t index,
                       const CaptureBuffer& buffer) override;
    bool quit(int exit_status) override;
    void set_page_lost_handler(PageLostHandler handler) override;

private:
    void record(const std::string& entry);

    mutable std::mutex mutex_;
    std::map<std::string, bool, std::less<>> windows_;  // label -> visible
    std::vector<std::string> log_;
    std::vector<std::vector<std::uint8_t>> shared_bytes_;
    PageLostHandler page_lost_;
};

// A screen with a fixed set of monitors; capture_monitors returns `capture`
// (or `failure`) and first runs `during_capture` when set.
class FakeScreen : public ScreenService {
public:
    std::optional<ScreenCapture> capture;
    std::optional<std::string> failure;
    Result<std::size_t> monitor_count = std::size_t{1};
    std::function<void()> during_capture;

    int captures_taken() const;

    Result<ScreenCapture> capture_monitors() override;
    Result<std::size_t> count_monitors() override;

private:
    mutable std::mutex mutex_;
    int captures_taken_ = 0;
};

// Buffers filled with a pattern that differs per monitor and per byte.
ScreenCapture make_capture(const std::vector<MonitorRect>& monitors);

// A system-wide shortcut table: combinations in `taken` belong to another program.
class FakeShortcuts : public ShortcutService {
public:
    std::set<std::string> taken;  // as written by describe()
    Handler handler;

    static std::string describe(const Shortcut& shortcut);  // "Control+Shift+KeyP"
    std::set<std::string> registered() const;
    std::vector<std::string> log() const;  // "register Control+KeyA", "unregister ..."

    void set_handler(Handler handler) override;
    bool register_shortcut(const Shortcut& shortcut) override;
    bool unregister_shortcut(const Shortcut& shortcut) override;

private:
    mutable std::mutex mutex_;
    std::set<std::string> registered_;
    std::vector<std::string> log_;
};

class FakeTray : public TrayService {
public:
    std::optional<std::string> failure;
    std::optional<TrayIcon> icon;
    bool removed = false;

    Outcome create(TrayIcon icon) override;
    void remove() override;
};

class FakeLoginStart : public LoginStartService {
public:
    bool fails = false;
    std::vector<std::string> log() const;  // "enable", "disable"

    Outcome enable() override;
    Outcome disable() override;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> log_;
};

class FakeClipboard : public ClipboardService {
public:
    std::optional<std::string> failure;
    std::optional<RgbaImage> content() const;
    // The PNG written with the content.
    std::vector<std::uint8_t> png() const;

    Outcome write_image(RgbaImage image, std::vector<std::uint8_t> png) override;

private:
    mutable std::mutex mutex_;
    std::optional<RgbaImage> content_;
    std::vector<std::uint8_t> png_;
};

// Answers every dialog with `answer` (nothing = cancelled), or, while
// stays_open is set, leaves it open until its stop is requested.
class FakeSaveDialog : public SaveDialogService {
public:
    std::optional<std::filesystem::path> answer;
    std::atomic<bool> stays_open = false;
    std::vector<SaveDialogRequest> requests() const;

    std::optional<std::filesystem::path> ask(const SaveDialogRequest& request,
                                             std::stop_token stop) override;

private:
    mutable std::mutex mutex_;
    std::vector<SaveDialogRequest> requests_;
};

class FakeNotifier : public NotificationService {
public:
    bool fails = false;
    std::vector<std::pair<std::string, std::string>> shown() const;  // title, body

    Outcome notify(const std::string& title, const std::string& body) override;

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> shown_;
};

// Decodes to `image`, or fails with `failure`.
class FakeImageDecoder : public ImageDecoder {
public:
    std::optional<std::string> failure;
    RgbaImage image{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
    std::vector<std::vector<std::uint8_t>> inputs;

    Result<RgbaImage> decode(std::span<const std::uint8_t> bytes) override;
};

// Encodes every image to `png`, or fails with `failure`.
class FakeImageEncoder : public ImageEncoder {
public:
    std::optional<std::string> failure;
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 'e', 'n', 'c'};
    std::vector<RgbaImage> inputs;

    Result<std::vector<std::uint8_t>> encode_png(const RgbaImage& image) override;
};

class FakePaths : public PathService {
public:
    std::optional<std::filesystem::path> config;
    std::optional<std::filesystem::path> pictures;

    std::optional<std::filesystem::path> user_config_dir() override { return config; }
    std::optional<std::filesystem::path> pictures_dir() override { return pictures; }
};

// Time stands still unless set; sleeping returns at once and is recorded,
// unless sleeps_block: then a sleep lasts until its stop is requested.
class FakeClock : public Clock {
public:
    std::chrono::system_clock::time_point current{};
    // Runs inside every sleep, outside the fake's lock.
    std::function<void(std::chrono::milliseconds)> on_sleep;
    std::atomic<bool> sleeps_block = false;

    std::vector<std::chrono::milliseconds> sleeps() const;
    // How many sleeps have begun and not ended.
    int sleeping() const;

    std::chrono::system_clock::time_point now() override { return current; }
    bool sleep_for(std::chrono::milliseconds duration, std::stop_token stop) override;

private:
    mutable std::mutex mutex_;
    std::vector<std::chrono::milliseconds> sleeps_;
    int sleeping_ = 0;
    std::condition_variable_any woken_;
};

// Keeps spawned tasks until the test runs them, one after the other or each on
// a thread of its own at the same time. stop_all requests the tasks' stop and
// drops the ones not run yet.
class FakeThreads : public ThreadLauncher {
public:
    using Task = std::function<void(std::stop_token)>;

    std::size_t pending() const;
    // Runs every pending task (and the ones they spawn) on the calling thread.
    void run_pending();
    // Starts every pending task on its own thread at once and waits for all.
    void run_pending_in_parallel();
    bool stopped() const { return stop_.stop_requested(); }

    void spawn(Task task) override;
    void stop_all() override;

private:
    std::vector<Task> take_pending();

    mutable std::mutex mutex_;
    std::vector<Task> pending_;
    std::stop_source stop_;
};

// Every fake, and the Services that refer to them.
struct FakeServices {
    FakeWindowHost windows;
    FakeScreen screen;
    FakeShortcuts shortcuts;
    FakeTray tray;
    FakeLoginStart login_start;
    FakeClipboard clipboard;
    FakeSaveDialog save_dialog;
    FakeNotifier notifier;
    FakeImageDecoder image_decoder;
    FakeImageEncoder image_encoder;
    FakePaths paths;
    FakeClock clock;
    FakeThreads threads;

    Services services(std::string platform = "linux");
};

// A fresh empty folder, removed with everything in it at the end of the test.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view content);

}  // namespace quorvelle::testing
