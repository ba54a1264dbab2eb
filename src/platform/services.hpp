// The system services the portable program talks to. Nothing in this header (or
// in src/host, src/capture, src/bridge) includes a platform header: each platform
// implements these interfaces, and the unit tests give the portable code fakes.
//
// Threading contract shared by every implementation:
//  - "event loop" is the window host's UI thread (the GTK main loop on Linux).
//  - Window requests (show, hide, move, ...) may be made from any thread; they are
//    queued to the event loop in call order and not waited for. Made on the event
//    loop itself they run at once.
//  - Calls documented as "awaited" block the caller until the event loop answered;
//    made on the event loop itself they run at once (never deadlock).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/pixel_bytes.hpp"

namespace quorvelle {

// ---------------------------------------------------------------- results

// A service's own description of why something failed.
struct Failure {
    std::string description;
};

// Either a value or a Failure.
template <class T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Failure failure) : state_(std::move(failure)) {}
    bool ok() const { return std::holds_alternative<T>(state_); }
    T& value() { return std::get<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    const Failure& failure() const { return std::get<Failure>(state_); }

private:
    std::variant<T, Failure> state_;
};

// Success, or a Failure.
class Outcome {
public:
    Outcome() = default;
    Outcome(Failure failure) : failure_(std::move(failure)) {}
    static Outcome success() { return {}; }
    bool ok() const { return !failure_.has_value(); }
    const Failure& failure() const { return *failure_; }

private:
    std::optional<Failure> failure_;
};

// ---------------------------------------------------------------- pixels

// One monitor's place on the desktop, in physical pixels.
struct MonitorRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const MonitorRect&) const = default;
};

// One monitor's frozen pixels: width * height * 4 bytes, blue, green, red,
// alpha per pixel, top row first, rows back to back.
struct CaptureBuffer {
    PixelBytes bytes;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The result of freezing every monitor: equal-length lists in the order the
// system reports the monitors. Monitors that could not be read are left out.
struct ScreenCapture {
    std::vector<CaptureBuffer> buffers;
    std::vector<MonitorRect> rects;
};

// Decoded image: width * height * 4 bytes, red, green, blue, alpha (8 bit each),
// top row first.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// ---------------------------------------------------------------- window host

// The windows of the program, addressed by label: "main" and "overlay-<index>".
// All geometry is in physical pixels.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    // Awaited.
    virtual bool exists(std::string_view label) = 0;
    // Awaited. Nothing when the window is missing or the query failed.
    virtual std::optional<bool> is_visible(std::string_view label) = 0;
    // Awaited. Labels of every window that exists now.
    virtual std::vector<std::string> labels() = 0;
    // Awaited. Creates a hidden overlay window (undecorated, always on top, no
    // taskbar entry) loading the overlay page. False when it could not be created.
    virtual bool create_overlay(std::string_view label) = 0;

    // Queued, fire and forget; a missing window is ignored.
    virtual void show(std::string_view label) = 0;
    virtual void hide(std::string_view label) = 0;
    virtual void minimize(std::string_view label) = 0;
    virtual void unminimize(std::string_view label) = 0;
    virtual void focus(std::string_view label) = 0;
    virtual void set_always_on_top(std::string_view label, bool on_top) = 0;
    virtual void move(std::string_view label, std::int32_t x, std::int32_t y) = 0;
    virtual void resize(std::string_view label, std::uint32_t width, std::uint32_t height) = 0;

    // Queued. Delivers the named event with a JSON payload text to the page of
    // the window with that label.
    virtual void emit(std::string_view label, std::string_view event, std::string payload_json) = 0;

    // Queued after a copy of the buffer is taken. Hands the page of the window
    // with that label captured monitor `index` directly, so it need not ask for
    // it with get_capture. A platform without such a path does nothing; the page
    // then asks as usual.
    virtual void share_capture(std::string_view label, std::size_t index,
                               const CaptureBuffer& buffer) = 0;

    // Queued. Puts the monitor's frozen pixels on the screen over the rect at
    // once, drawn by the host itself and dimmed as the overlay page dims them,
    // until the window with that label is shown over them or hidden. They cover
    // the time the page takes to draw its first frame. The buffer is kept, not
    // copied, while shown. A platform without such a picture does nothing.
    virtual void show_frozen(std::string_view /*label*/, const MonitorRect& /*rect*/,
                             std::shared_ptr<const CaptureBuffer> /*pixels*/) {}

    // Asks the event loop to end; the process then exits with exit_status.
    // False when the request could not be delivered.
    virtual bool quit(int exit_status) = 0;

    // Told on the event loop when the page of a window was lost (its web
    // process ended). By then the host is loading the page afresh and has
    // hidden the window if it was an overlay. Set once, before any window exists.
    using PageLostHandler = std::function<void(std::string_view label)>;
    virtual void set_page_lost_handler(PageLostHandler handler) = 0;
};

// ---------------------------------------------------------------- screen

class ScreenService {
public:
    virtual ~ScreenService() = default;
    // Freezes every monitor. A Failure means the monitors could not be listed.
    virtual Result<ScreenCapture> capture_monitors() = 0;
    // How many monitors the system reports now.
    virtual Result<std::size_t> count_monitors() = 0;
};

// ---------------------------------------------------------------- shortcut

enum Modifier : std::uint8_t {
    kModAlt = 1 << 0,
    kModControl = 1 << 1,
    kModShift = 1 << 2,
    kModSuper = 1 << 3,
};

// A keystroke combination: a modifier set (Modifier bits) and one physical key,
// named by its W3C UI Events "code" value (KeyA, Digit7, PrintScreen, F13, ...),
// always the canonical name (AudioVolumeUp, never VolumeUp).
struct Shortcut {
    std::uint8_t modifiers = 0;
    std::string key;
    bool operator==(const Shortcut&) const = default;
};

enum class KeyState { Pressed, Released };

class ShortcutService {
public:
    using Handler = std::function<void(const Shortcut&, KeyState)>;
    virtual ~ShortcutService() = default;
    // The one handler for every registered shortcut; set before anything is
    // registered. Called on the event loop; one Pressed per physical press (no
    // auto-repeat), Released on release.
    virtual void set_handler(Handler handler) = 0;
    // Awaited. False when refused: already registered (by another program or by
    // this one), or a key the system cannot map.
    virtual bool register_shortcut(const Shortcut& shortcut) = 0;
    // Awaited. False when it was not registered.
    virtual bool unregister_shortcut(const Shortcut& shortcut) = 0;
};

// ---------------------------------------------------------------- tray

struct TrayMenuEntry {
    std::string id;    // empty for a separator
    std::string text;  // empty for a separator
    bool separator = false;
};

enum class TrayEventKind { Click, DoubleClick, Enter, Move, Leave };
enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Down, Up };

struct TrayIconEvent {
    TrayEventKind kind = TrayEventKind::Click;
    MouseButton button = MouseButton::Left;
    ButtonState state = ButtonState::Up;
};

struct TrayIcon {
    std::string tooltip;
    std::vector<TrayMenuEntry> menu;
    bool menu_on_left_click = false;
    std::function<void(const std::string& item_id)> on_menu;  // event loop
    std::function<void(const TrayIconEvent&)> on_icon;         // event loop
};

class TrayService {
public:
    virtual ~TrayService() = default;
    // Called once, on the event loop, with the application icon as image.
    virtual Outcome create(TrayIcon icon) = 0;
    // Removes the icon at once (used when quitting cannot go through the loop).
    virtual void remove() = 0;
};

// ---------------------------------------------------------------- login start

// The per-user login-start entry "Quorvelle Print" running this executable with
// the argument list the service was set up with (["--autostart"]).
class LoginStartService {
public:
    virtual ~LoginStartService() = default;
    virtual Outcome enable() = 0;
    virtual Outcome disable() = 0;
};

// ---------------------------------------------------------------- export services

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    // Replaces the clipboard's content with the image, given decoded and as its
    // PNG: readers asking for PNG may be handed those bytes as they are. Both are
    // taken over, as a capture's pixels are too many to copy while the user
    // waits. May be called from any thread.
    virtual Outcome write_image(RgbaImage image, std::vector<std::uint8_t> png) = 0;
};

struct SaveDialogRequest {
    std::string title;
    std::string suggested_name;
    std::filesystem::path start_folder;
    std::string filter_name;
    std::vector<std::string> filter_extensions;  // without dots: {"png"}
};

class SaveDialogService {
public:
    virtual ~SaveDialogService() = default;
    // Shows a stand-alone save dialog and blocks the calling worker thread until
    // the user answers, or until stop is requested (the program is quitting:
    // the dialog goes away unanswered). The chosen path, or nothing when
    // cancelled or stopped. Never called on the event loop.
    virtual std::optional<std::filesystem::path> ask(const SaveDialogRequest& request,
                                                     std::stop_token stop) = 0;
};

class NotificationService {
public:
    virtual ~NotificationService() = default;
    virtual Outcome notify(const std::string& title, const std::string& body) = 0;
};

class ImageDecoder {
public:
    // Anything larger is refused as an unusable data URL: no real capture is, a
    // few bytes of PNG can ask for gigabytes (decompression bombs), and the
    // decoded image is copied once more for the clipboard. Largest width or
    // height in pixels, and largest decoded RGBA size in bytes (1 GiB).
    static constexpr std::uint32_t kMaxSide = 16384;
    static constexpr std::size_t kMaxDecodedBytes = std::size_t{kMaxSide} * kMaxSide * 4;

    virtual ~ImageDecoder() = default;
    // Recognises PNG by its signature; any colour type and depth comes out as RGBA8.
    virtual Result<RgbaImage> decode(std::span<const std::uint8_t> bytes) = 0;
};

class ImageEncoder {
public:
    virtual ~ImageEncoder() = default;
    // The image as a PNG, made for speed more than for size: the copy path
    // encodes while the user waits.
    virtual Result<std::vector<std::uint8_t>> encode_png(const RgbaImage& image) = 0;
};

// ---------------------------------------------------------------- paths, time, threads

class PathService {
public:
    virtual ~PathService() = default;
    // The per-user configuration root (the program adds its own subfolder).
    virtual std::optional<std::filesystem::path> user_config_dir() = 0;
    // The user's Pictures folder.
    virtual std::optional<std::filesystem::path> pictures_dir() = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() = 0;
    // Sleeps, but returns early once stop is requested; false when it did.
    virtual bool sleep_for(std::chrono::milliseconds duration, std::stop_token stop) = 0;
};

// Owns the program's worker threads (capture jobs, save dialogs).
class ThreadLauncher {
public:
    virtual ~ThreadLauncher() = default;
    // Runs the task on a new thread of its own, not waited for; the task is told
    // through its stop token when the program quits and should end soon after.
    // A thread that cannot be started is a program fault (the process aborts).
    // Ignored once stop_all has begun.
    virtual void spawn(std::function<void(std::stop_token)> task) = 0;
    // Asks every task to stop and waits until all have ended. The task owner
    // calls it before the state the tasks use goes away.
    virtual void stop_all() = 0;
};

// ---------------------------------------------------------------- everything

struct Services {
    std::string platform;  // reply of get_platform: "linux", "win32"
    WindowHost& windows;
    ScreenService& screen;
    ShortcutService& shortcuts;
    TrayService& tray;
    LoginStartService& login_start;
    ClipboardService& clipboard;
    SaveDialogService& save_dialog;
    NotificationService& notifier;
    ImageDecoder& image_decoder;
    ImageEncoder& image_encoder;
    PathService& paths;
    Clock& clock;
    ThreadLauncher& threads;
};

}  // namespace quorvelle
