// Helpers shared by the X11 tests: a private X server, drawing known pixels.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvelle::x11_test {

struct Rgb {
    std::uint8_t red, green, blue;
};

// An Xvfb server of the test's own, e.g. for another depth or without MIT-SHM.
// While it lives, DISPLAY names it (a service opening $DISPLAY connects to it).
class PrivateXServer {
public:
    explicit PrivateXServer(const std::string& screen, std::vector<std::string> extra_args = {}) {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            close(pipe_fds[0]);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 2);
            std::vector<std::string> args{"Xvfb", "-displayfd", std::to_string(pipe_fds[1]),
                                          "-screen", "0", screen, "-nolisten", "tcp"};
            args.insert(args.end(), extra_args.begin(), extra_args.end());
            std::vector<char*> argv;
            for (auto& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        close(pipe_fds[1]);
        std::string number;
        char c;
        while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(pipe_fds[0]);
        if (number.empty()) throw std::runtime_error("Xvfb did not start");
        const char* previous = std::getenv("DISPLAY");
        previous_display_ = previous ? previous : "";
        name_ = ":" + number;
        setenv("DISPLAY", name_.c_str(), 1);
    }
    ~PrivateXServer() {
        setenv("DISPLAY", previous_display_.c_str(), 1);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string previous_display_;
};

// The pixel value of a colour in a TrueColor visual.
inline unsigned long pixel_value(const Visual* visual, Rgb colour) {
    auto place = [](unsigned long mask, std::uint8_t value) {
        int shift = __builtin_ctzl(mask);
        int bits = __builtin_popcountl(mask);
        unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8)
                                         : static_cast<unsigned long>(value) >> (8 - bits);
        return (scaled << shift) & mask;
    };
    return place(visual->red_mask, colour.red) | place(visual->green_mask, colour.green) |
           place(visual->blue_mask, colour.blue);
}

// An override-redirect window (the window manager leaves it alone) placed at a
// rect and painted pixel by pixel; the pixels are on the screen once paint returns.
class PaintedWindow {
public:
    PaintedWindow(Display* display, int x, int y, unsigned width, unsigned height)
        : display_(display), width_(width), height_(height) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixmap = None;
        attributes.event_mask = StructureNotifyMask;
        window_ = XCreateWindow(display, DefaultRootWindow(display), x, y, width, height, 0,
                                CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixmap | CWEventMask, &attributes);
        XMapRaised(display, window_);
        XEvent event;
        do XWindowEvent(display, window_, StructureNotifyMask, &event);
        while (event.type != MapNotify);
    }
    ~PaintedWindow() {
        XDestroyWindow(display_, window_);
        XSync(display_, False);
    }
    PaintedWindow(const PaintedWindow&) = delete;
    PaintedWindow& operator=(const PaintedWindow&) = delete;

    // Paints every pixel with colour(x, y), x and y relative to the window.
    void paint(const std::function<Rgb(int, int)>& colour) {
        const int screen = DefaultScreen(display_);
        Visual* visual = DefaultVisual(display_, screen);
        XImage* image = XCreateImage(display_, visual, DefaultDepth(display_, screen), ZPixmap, 0,
                                     nullptr, width_, height_, 32, 0);
        image->data = static_cast<char*>(std::malloc(image->bytes_per_line * height_));
        for (int y = 0; y < static_cast<int>(height_); ++y)
            for (int x = 0; x < static_cast<int>(width_); ++x)
                XPutPixel(image, x, y, pixel_value(visual, colour(x, y)));
        GC gc = XCreateGC(display_, window_, 0, nullptr);
        XPutImage(display_, window_, gc, image, 0, 0, 0, 0, width_, height_);
        XFreeGC(display_, gc);
        XDestroyImage(image);
        XSync(display_, False);
    }

private:
    Display* display_;
    Window window_;
    unsigned width_, height_;
};

// Index of the first differing byte, or nothing when both are equal.
inline std::optional<std::size_t> first_difference(std::span<const std::uint8_t> actual,
                                                   std::span<const std::uint8_t> expected) {
    if (actual.size() != expected.size()) return std::min(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i]) return i;
    return std::nullopt;
}

}  // namespace quorvelle::x11_test
