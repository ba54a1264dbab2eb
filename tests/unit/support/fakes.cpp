/*
 * Implements the platform services in memory, so that tests can steer their answers and read back
 * what was asked. Where a fake has a mutex, it guards the private state, and getters return copies
 * made under it. Hooks set by a test run with the lock released, so they may query the same fake
 * without a deadlock. Spawned tasks wait in a queue until the test runs them, and sleeps or
 * dialogs told to block end only through their stop token.
 */
#include "support/fakes.hpp"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace quorvelle::testing {

// ---------------------------------------------------------------- windows

void FakeWindowHost::add_window(const std::string& label, bool visible) {
    std::lock_guard lock(mutex_);
    // Replaces the visibility of a label that already exists. Nothing is logged, so preparing a
    // test leaves no trace among the program's requests.
    windows_[label] = visible;
}

void FakeWindowHost::close_window(const std::string& label) {
    std::lock_guard lock(mutex_);
    windows_.erase(label);
}

// The handler is copied under the lock and called after its release, because it may call back into
// this host and the mutex is not recursive.
void FakeWindowHost::lose_page(const std::string& label) {
    PageLostHandler handler;
    {
        std::lock_guard lock(mutex_);
        // Other windows, such as main, keep their visibility. The contains check keeps operator[]
        // from adding an unknown label.
        if (label.starts_with("overlay-") && windows_.contains(label)) windows_[label] = false;
        handler = page_lost_;
    }
    if (handler) handler(label);
}

bool FakeWindowHost::visible(const std::string& label) const {
    std::lock_guard lock(mutex_);
    const auto found = windows_.find(label);
    return found != windows_.end() && found->second;
}

std::vector<std::string> FakeWindowHost::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<std::string> FakeWindowHost::log_matching(const std::string& prefix) const {
    std::vector<std::string> matching;
    // log() takes the lock itself and returns a copy, so this method must not hold the lock.
    for (const std::string& entry : log()) {
        if (entry.starts_with(prefix)) matching.push_back(entry);
    }
    return matching;
}

void FakeWindowHost::clear_log() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

// Callers must have released mutex_, which is locked again here. The entry is stored before the
// hook runs, so the hook finds it in log().
void FakeWindowHost::record(const std::string& entry) {
    {
        std::lock_guard lock(mutex_);
        log_.push_back(entry);
    }
    if (after_request) after_request(entry);
}

bool FakeWindowHost::exists(std::string_view label) {
    std::lock_guard lock(mutex_);
    return windows_.contains(label);
}

std::optional<bool> FakeWindowHost::is_visible(std::string_view label) {
    std::lock_guard lock(mutex_);
    const auto found = windows_.find(label);
    // Nothing stands for both an unknown window and a query made to fail, which callers can thus
    // tell from a hidden window.
    if (visibility_query_fails || found == windows_.end()) return std::nullopt;
    return found->second;
}

std::vector<std::string> FakeWindowHost::labels() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> labels;
    // The map sorts labels as text, so overlay-10 comes before overlay-2.
    for (const auto& [label, visible] : windows_) labels.push_back(label);
    return labels;
}

bool FakeWindowHost::create_overlay(std::string_view label) {
    {
        std::lock_guard lock(mutex_);
        // A new overlay starts hidden, and an existing one with that label becomes hidden again. A
        // refused creation changes no window but is still logged.
        if (!refuse_creation) windows_[std::string(label)] = false;
    }
    record("create " + std::string(label));
    return !refuse_creation;
}

void FakeWindowHost::show(std::string_view label) {
    {
        std::lock_guard lock(mutex_);
        // An unknown label is logged without being added. The flag changes before record, so a
        // hook already sees the new visibility.
        if (const auto found = windows_.find(label); found != windows_.end()) found->second = true;
    }
    record("show " + std::string(label));
}

void FakeWindowHost::hide(std::string_view label) {
    {
        std::lock_guard lock(mutex_);
        if (const auto found = windows_.find(label); found != windows_.end()) found->second = false;
    }
    record("hide " + std::string(label));
}

// Minimizing, restoring and focusing are only logged; visible() gives the same answer before and
// after.
void FakeWindowHost::minimize(std::string_view label) { record("minimize " + std::string(label)); }
void FakeWindowHost::unminimize(std::string_view label) {
    record("unminimize " + std::string(label));
}
void FakeWindowHost::focus(std::string_view label) { record("focus " + std::string(label)); }

void FakeWindowHost::set_always_on_top(std::string_view label, bool on_top) {
    record("on-top " + std::string(label) + (on_top ? " yes" : " no"));
}

void FakeWindowHost::move(std::string_view label, std::int32_t x, std::int32_t y) {
    record("move " + std::string(label) + " " + std::to_string(x) + "," + std::to_string(y));
}

void FakeWindowHost::resize(std::string_view label, std::uint32_t width, std::uint32_t height) {
    record("resize " + std::string(label) + " " + std::to_string(width) + "x" +
           std::to_string(height));
}

void FakeWindowHost::emit(std::string_view label, std::string_view event,
                          std::string payload_json) {
    record("emit " + std::string(label) + " " + std::string(event) + " " + payload_json);
}

void FakeWindowHost::share_capture(std::string_view label, std::size_t index,
                                   const CaptureBuffer& buffer) {
    {
        std::lock_guard lock(mutex_);
        // The log entry has room for the size only, so the bytes are copied here, before record,
        // and a hook can already read them.
        shared_bytes_.push_back(buffer.bytes.to_vector());
    }
    record("share " + std::string(label) + " " + std::to_string(index) + " " +
           std::to_string(buffer.width) + "x" + std::to_string(buffer.height));
}

std::vector<std::vector<std::uint8_t>> FakeWindowHost::shared_bytes() const {
    std::lock_guard lock(mutex_);
    return shared_bytes_;
}

bool FakeWindowHost::quit(int exit_status) {
    record("quit " + std::to_string(exit_status));
    // The request is logged either way; false tells the program that its event loop could not be
    // asked to end.
    return quit_delivered;
}

void FakeWindowHost::set_page_lost_handler(PageLostHandler handler) {
    std::lock_guard lock(mutex_);
    page_lost_ = std::move(handler);
}

// ---------------------------------------------------------------- screen

int FakeScreen::captures_taken() const {
    std::lock_guard lock(mutex_);
    return captures_taken_;
}

Result<ScreenCapture> FakeScreen::capture_monitors() {
    {
        std::lock_guard lock(mutex_);
        // Counted before the hook and the failure check, so failed captures count too.
        ++captures_taken_;
    }
    // Runs before failure and capture are read, so the hook can still change the outcome of this
    // very call. A failure wins over a capture.
    if (during_capture) during_capture();
    if (failure) return Failure{*failure};
    return capture.value_or(ScreenCapture{});
}

Result<std::size_t> FakeScreen::count_monitors() { return monitor_count; }

ScreenCapture make_capture(const std::vector<MonitorRect>& monitors) {
    ScreenCapture capture;
    for (std::size_t m = 0; m < monitors.size(); ++m) {
        const MonitorRect& rect = monitors[m];
        CaptureBuffer buffer;
        buffer.width = rect.width;
        buffer.height = rect.height;
        // Four bytes per pixel, so a 2x1 monitor gets 8. Converting the width first makes the
        // whole product a size_t.
        buffer.bytes = std::vector<std::uint8_t>(std::size_t{rect.width} * rect.height * 4);
        for (std::size_t i = 0; i < buffer.bytes.size(); ++i) {
            // The cast keeps the value modulo 256: byte 37 of monitor 0 is 259, stored as 3, and
            // byte 0 of monitor 1 is 31.
            buffer.bytes[i] = static_cast<std::uint8_t>(i * 7 + m * 31);
        }
        capture.buffers.push_back(std::move(buffer));
        // Buffers and rects grow together, so one index finds both for a monitor.
        capture.rects.push_back(rect);
    }
    return capture;
}

// ---------------------------------------------------------------- shortcuts

std::string FakeShortcuts::describe(const Shortcut& shortcut) {
    std::string text;
    // The fixed order gives each combination one spelling, which taken and registered_ rely on:
    // Shift and Alt with KeyA is "Alt+Shift+KeyA".
    if (shortcut.modifiers & kModAlt) text += "Alt+";
    if (shortcut.modifiers & kModControl) text += "Control+";
    if (shortcut.modifiers & kModShift) text += "Shift+";
    if (shortcut.modifiers & kModSuper) text += "Super+";
    return text + shortcut.key;
}

std::set<std::string> FakeShortcuts::registered() const {
    std::lock_guard lock(mutex_);
    return registered_;
}

std::vector<std::string> FakeShortcuts::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

void FakeShortcuts::set_handler(Handler new_handler) { handler = std::move(new_handler); }

bool FakeShortcuts::register_shortcut(const Shortcut& shortcut) {
    std::lock_guard lock(mutex_);
    const std::string name = describe(shortcut);
    log_.push_back("register " + name);
    // A combination already registered here is refused like one held by another program. Both
    // attempts are in the log by now.
    if (taken.contains(name) || registered_.contains(name)) return false;
    registered_.insert(name);
    return true;
}

bool FakeShortcuts::unregister_shortcut(const Shortcut& shortcut) {
    std::lock_guard lock(mutex_);
    const std::string name = describe(shortcut);
    log_.push_back("unregister " + name);
    // False when the combination was not registered.
    return registered_.erase(name) > 0;
}

// ---------------------------------------------------------------- tray, login start

Outcome FakeTray::create(TrayIcon new_icon) {
    // A failure leaves icon as it was, empty if none was created before.
    if (failure) return Failure{*failure};
    icon = std::move(new_icon);
    return Outcome::success();
}

// The icon is kept, so a test can still use its handlers after the removal.
void FakeTray::remove() { removed = true; }

std::vector<std::string> FakeLoginStart::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

Outcome FakeLoginStart::enable() {
    std::lock_guard lock(mutex_);
    // Logged before the failure check, here and in disable, so a refused attempt can be seen.
    log_.push_back("enable");
    if (fails) return Failure{"login start refused"};
    return Outcome::success();
}

Outcome FakeLoginStart::disable() {
    std::lock_guard lock(mutex_);
    log_.push_back("disable");
    if (fails) return Failure{"login start refused"};
    return Outcome::success();
}

// ---------------------------------------------------------------- export services

std::optional<RgbaImage> FakeClipboard::content() const {
    std::lock_guard lock(mutex_);
    return content_;
}

std::vector<std::uint8_t> FakeClipboard::png() const {
    std::lock_guard lock(mutex_);
    return png_;
}

Outcome FakeClipboard::write_image(RgbaImage image, std::vector<std::uint8_t> png) {
    // A failed write leaves the earlier image and PNG in place.
    if (failure) return Failure{*failure};
    std::lock_guard lock(mutex_);
    content_ = std::move(image);
    png_ = std::move(png);
    return Outcome::success();
}

std::vector<SaveDialogRequest> FakeSaveDialog::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::optional<std::filesystem::path> FakeSaveDialog::ask(const SaveDialogRequest& request,
                                                         std::stop_token stop) {
    std::unique_lock lock(mutex_);
    // Recorded before any waiting, so another thread can see the request while the dialog is open.
    requests_.push_back(request);
    if (!stays_open) return answer;
    std::condition_variable_any closed;
    // Nobody notifies this local condition and its predicate stays false, so the wait ends only on
    // a stop request. It releases the lock meanwhile, which keeps requests() usable.
    closed.wait(lock, stop, [] { return false; });
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> FakeNotifier::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

Outcome FakeNotifier::notify(const std::string& title, const std::string& body) {
    std::lock_guard lock(mutex_);
    // Failed notifications are not recorded; shown() lists the delivered ones.
    if (fails) return Failure{"no notification daemon"};
    shown_.emplace_back(title, body);
    return Outcome::success();
}

Result<RgbaImage> FakeImageDecoder::decode(std::span<const std::uint8_t> bytes) {
    // The span only borrows its bytes, so they are copied, even for a decode that fails.
    inputs.emplace_back(bytes.begin(), bytes.end());
    if (failure) return Failure{*failure};
    return image;
}

Result<std::vector<std::uint8_t>> FakeImageEncoder::encode_png(const RgbaImage& image) {
    inputs.push_back(image);
    if (failure) return Failure{*failure};
    return png;
}

// ---------------------------------------------------------------- clock, threads

std::vector<std::chrono::milliseconds> FakeClock::sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

int FakeClock::sleeping() const {
    std::lock_guard lock(mutex_);
    return sleeping_;
}

bool FakeClock::sleep_for(std::chrono::milliseconds duration, std::stop_token stop) {
    {
        std::lock_guard lock(mutex_);
        sleeps_.push_back(duration);
    }
    if (on_sleep) on_sleep(duration);
    std::unique_lock lock(mutex_);
    ++sleeping_;
    // The wait gives up the lock, so another thread can watch sleeping() rise to 1 before it
    // requests the stop. A stop requested earlier ends the wait at once.
    if (sleeps_block) woken_.wait(lock, stop, [] { return false; });
    --sleeping_;
    // False means the sleep was stopped, also when it did not block.
    return !stop.stop_requested();
}

std::size_t FakeThreads::pending() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

std::vector<FakeThreads::Task> FakeThreads::take_pending() {
    std::lock_guard lock(mutex_);
    // Emptying the queue in one step lets the tasks run without the lock, which spawn needs.
    return std::exchange(pending_, {});
}

void FakeThreads::run_pending() {
    // Repeats until a round spawns nothing: a task that spawns a second one takes two rounds. A
    // task that always spawns another would never let it end.
    for (auto tasks = take_pending(); !tasks.empty(); tasks = take_pending()) {
        for (auto& task : tasks) task(stop_.get_token());
    }
}

void FakeThreads::run_pending_in_parallel() {
    auto tasks = take_pending();
    // Each thread lowers the count and spins until it is zero: with three tasks, none starts
    // before the third thread is running. Tasks spawned meanwhile stay pending.
    std::atomic<std::size_t> waiting{tasks.size()};
    std::vector<std::thread> threads;
    for (auto& task : tasks) {
        threads.emplace_back([this, &waiting, task = std::move(task)] {
            // Start together so the tasks really overlap.
            --waiting;
            while (waiting.load() > 0) std::this_thread::yield();
            task(stop_.get_token());
        });
    }
    // The threads refer to the local counter, so they must end before this method returns.
    for (auto& thread : threads) thread.join();
}

void FakeThreads::spawn(Task task) {
    std::lock_guard lock(mutex_);
    // After stop_all, new tasks are dropped silently.
    if (stop_.stop_requested()) return;
    pending_.push_back(std::move(task));
}

void FakeThreads::stop_all() {
    // Stopping comes before emptying: a task that slips in before the queue is emptied is dropped
    // with it, and later ones are refused by spawn.
    stop_.request_stop();
    take_pending();
}

Services FakeServices::services(std::string platform) {
    // The values are matched to the fields by position, so the order here must follow that of
    // Services.
    return Services{std::move(platform), windows,   screen,        shortcuts,     tray,
                    login_start,          clipboard, save_dialog,   notifier,      image_decoder,
                    image_encoder,        paths,     clock,         threads};
}

// ---------------------------------------------------------------- files

TemporaryFolder::TemporaryFolder() {
    std::random_device random;
    // Null when no test is running, hence the plain name as a fallback.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name()
                            : std::string("test");
    // Parameterized tests have slashes in their names, which would otherwise split the folder name
    // into several levels.
    std::replace(name.begin(), name.end(), '/', '_');
    path_ = std::filesystem::temp_directory_path() /
            ("quorvelle-" + name + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // A test may have taken away rights to the folder, which would block its removal. The error
    // codes keep both calls from throwing filesystem errors out of the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    // Binary mode returns the bytes as stored, with no conversion of line ends.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, std::string_view content) {
    // Missing parent folders are created, so tests can write settings before the program has made
    // its folder. Existing content is replaced.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

}  // namespace quorvelle::testing
