/*
 * Copies the picture of each monitor's output over a Wayland connection opened for this one
 * capture. The work goes in rounds: find the globals, learn where the outputs are, ask for one
 * frame per monitor, then attach shared memory and wait for the copies. Listener callbacks store
 * what arrives in Connection, Output or Frame, and the capture function reads it after each wait.
 * One deadline spans all these waits. Any failed step fails the whole capture, and Connection's
 * destructor releases what was made so far.
 */
#include "platform/linux/wayland_screencopy.hpp"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/linux/wayland_frame_pixels.hpp"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace quorvelle::linux_host {
namespace {

using Clock = std::chrono::steady_clock;

struct Output {
    wl_output* output = nullptr;
    zxdg_output_v1* place_source = nullptr;
    OutputPlace place;
    std::int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
};

// Shared memory the compositor copies one frame into.
struct ShmBuffer {
    // mmap reports failure with MAP_FAILED and not with null, so that value also stands for "not
    // mapped yet".
    void* memory = MAP_FAILED;
    std::size_t size = 0;
    wl_buffer* buffer = nullptr;
    ~ShmBuffer() {
        if (buffer != nullptr) wl_buffer_destroy(buffer);
        if (memory != MAP_FAILED) munmap(memory, size);
    }
};

struct Frame {
    zwlr_screencopy_frame_v1* frame = nullptr;
    std::uint32_t format = 0, width = 0, height = 0, stride = 0, flags = 0;
    // described means the buffer parameters have arrived; ready or failed ends the wait for this
    // frame.
    bool described = false, ready = false, failed = false;
    ShmBuffer shm;
    ~Frame() {
        if (frame != nullptr) zwlr_screencopy_frame_v1_destroy(frame);
    }
};

// One connection and the globals it found. Every proxy is destroyed before the
// connection is closed.
struct Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    zwlr_screencopy_manager_v1* copier = nullptr;
    zxdg_output_manager_v1* places = nullptr;
    // Outputs and frames are held by pointer because the listeners keep their addresses, which a
    // growing vector of plain values would change.
    std::vector<std::unique_ptr<Output>> outputs;
    std::vector<std::unique_ptr<Frame>> frames;

    ~Connection() {
        // Frames have to go here: as a member, the vector would be cleared only after this body,
        // when the display is already disconnected.
        frames.clear();
        for (auto& output : outputs) {
            if (output->place_source != nullptr) zxdg_output_v1_destroy(output->place_source);
            // Only the client's proxy is dropped. The protocol's release request starts at version
            // 3, and outputs are bound at version 2 at most.
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(output->output));
        }
        if (copier != nullptr) zwlr_screencopy_manager_v1_destroy(copier);
        if (places != nullptr) zxdg_output_manager_v1_destroy(places);
        if (shm != nullptr) wl_shm_destroy(shm);
        if (registry != nullptr) wl_registry_destroy(registry);
        if (display != nullptr) wl_display_disconnect(display);
    }
};

// Runs once per global the compositor announces and binds the four interfaces the capture uses. A
// pointer left null afterwards means the compositor does not offer that interface.
void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto& c = *static_cast<Connection*>(data);
    const auto bind = [&](const wl_interface& kind, std::uint32_t wanted) {
        // Binding above the announced version is a protocol error, so the lower one is taken:
        // announced 4 and wanted 2 gives 2.
        return wl_registry_bind(registry, name, &kind, std::min(version, wanted));
    };
    if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        c.shm = static_cast<wl_shm*>(bind(wl_shm_interface, 1));
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0) {
        c.copier = static_cast<zwlr_screencopy_manager_v1*>(bind(zwlr_screencopy_manager_v1_interface, 1));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        c.places = static_cast<zxdg_output_manager_v1*>(bind(zxdg_output_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto output = std::make_unique<Output>();
        output->output = static_cast<wl_output*>(bind(wl_output_interface, 2));
        c.outputs.push_back(std::move(output));
    }
}
void on_global_remove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener{on_global, on_global_remove};

void on_output_geometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                        const char*, const char*, std::int32_t transform) {
    static_cast<Output*>(data)->transform = transform;
}
// Events without use here still get a handler, since libwayland aborts when an event reaches a
// null listener entry.
void on_output_mode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
void on_output_done(void*, wl_output*) {}
void on_output_scale(void*, wl_output*, std::int32_t) {}
void on_output_name(void*, wl_output*, const char*) {}
void on_output_description(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener{on_output_geometry, on_output_mode,  on_output_done,
                                         on_output_scale,    on_output_name, on_output_description};

// Position and size come from xdg-output because it reports them in layout coordinates, the ones
// match_outputs compares with the monitors.
void on_place_position(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    auto& place = static_cast<Output*>(data)->place;
    place.x = x;
    place.y = y;
}
void on_place_size(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    auto& place = static_cast<Output*>(data)->place;
    place.width = width;
    place.height = height;
}
void on_place_done(void*, zxdg_output_v1*) {}
void on_place_name(void*, zxdg_output_v1*, const char*) {}
void on_place_description(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kPlaceListener{on_place_position, on_place_size, on_place_done, on_place_name,
                                             on_place_description};

// Only records the compositor's description; attach_shm checks the values before memory is sized
// from them.
void on_frame_buffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
                     std::uint32_t height, std::uint32_t stride) {
    auto& f = *static_cast<Frame*>(data);
    f.format = format;
    f.width = width;
    f.height = height;
    f.stride = stride;
    f.described = true;
}
void on_frame_flags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
    static_cast<Frame*>(data)->flags = flags;
}
void on_frame_ready(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {
    static_cast<Frame*>(data)->ready = true;
}
void on_frame_failed(void* data, zwlr_screencopy_frame_v1*) { static_cast<Frame*>(data)->failed = true; }
const zwlr_screencopy_frame_v1_listener kFrameListener{on_frame_buffer, on_frame_flags, on_frame_ready,
                                                       on_frame_failed};

// Handles events until `done` holds. False when the connection broke or the
// deadline passed first.
bool dispatch_until(wl_display* display, const std::function<bool()>& done, Clock::time_point deadline) {
    while (!done()) {
        // Preparing to read fails while events are still queued, so those are dispatched until the
        // queue is empty.
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) return false;
        }
        // The dispatch above may have met the condition already; polling now could wait for an
        // event that never comes. A prepared read must be either carried out or cancelled, hence
        // the cancel on each early exit.
        if (done()) {
            wl_display_cancel_read(display);
            return true;
        }
        // EAGAIN means the socket cannot take more data at the moment, not that the connection is
        // broken.
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return false;
        }
        // Rounding up keeps a remainder of 0.4 ms as a 1 ms wait; rounding down would give 0 and
        // end the wait before the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd readable{wl_display_get_fd(display), POLLIN, 0};
        const int polled = left > 0 ? poll(&readable, 1, static_cast<int>(left)) : 0;
        if (polled <= 0) {
            wl_display_cancel_read(display);
            // A signal merely interrupts the poll. The loop prepares a new read and works out the
            // remaining time again.
            if (polled < 0 && errno == EINTR) continue;
            return false;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) return false;
    }
    return true;
}

void on_sync_done(void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }
const wl_callback_listener kSyncListener{on_sync_done};

// Waits until the compositor has handled every request sent so far.
bool roundtrip(wl_display* display, Clock::time_point deadline) {
    bool synced = false;
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &kSyncListener, &synced);
    const bool ok = dispatch_until(display, [&synced] { return synced; }, deadline);
    // The callback holds the address of the local flag, so it is destroyed before returning, also
    // after a timeout, and a late answer cannot write to a dead variable.
    wl_callback_destroy(sync);
    return ok;
}

// Creates the memory for one described frame, maps it here and wraps it as a wl_buffer. What it
// stores in f.shm is released by the ShmBuffer destructor, also after a failure halfway, while the
// file descriptor is closed on each path.
Outcome attach_shm(wl_shm* shm, Frame& f) {
    // The sides are bounded before anything is allocated. For a width of 1920 a row takes 7680
    // bytes, so strides from 7680 to 11776 are accepted.
    if (f.width == 0 || f.height == 0 || f.width > ImageDecoder::kMaxSide || f.height > ImageDecoder::kMaxSide ||
        f.stride < f.width * 4 || f.stride > f.width * 4 + 4096) {
        return Failure{"the compositor described an unusable frame"};
    }
    const int fd = memfd_create("quorvelle-screen-copy", MFD_CLOEXEC);
    if (fd < 0) return Failure{std::string("shared memory: ") + std::strerror(errno)};
    f.shm.size = std::size_t{f.stride} * f.height;
    // A new memfd has length zero; touching mapped pages beyond the file's end would raise SIGBUS.
    if (ftruncate(fd, static_cast<off_t>(f.shm.size)) != 0) {
        close(fd);
        return Failure{std::string("shared memory: ") + std::strerror(errno)};
    }
    // The mapping is shared so that the compositor's writes show up in this process.
    f.shm.memory = mmap(nullptr, f.shm.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (f.shm.memory == MAP_FAILED) {
        close(fd);
        return Failure{std::string("shared memory: ") + std::strerror(errno)};
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(f.shm.size));
    f.shm.buffer = wl_shm_pool_create_buffer(pool, 0, static_cast<std::int32_t>(f.width),
                                             static_cast<std::int32_t>(f.height),
                                             static_cast<std::int32_t>(f.stride), f.format);
    // The buffer keeps the pool's memory alive on the compositor's side, and the local mapping
    // does not depend on the descriptor, so both can go now.
    wl_shm_pool_destroy(pool);
    close(fd);
    return Outcome::success();
}

}  // namespace

Result<ScreenCapture> capture_outputs_with_screencopy(const std::vector<LayoutMonitor>& monitors,
                                                      std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    Connection c;
    c.display = wl_display_connect(nullptr);
    if (c.display == nullptr) return Failure{"no Wayland display"};
    c.registry = wl_display_get_registry(c.display);
    wl_registry_add_listener(c.registry, &kRegistryListener, &c);
    if (!roundtrip(c.display, deadline)) return Failure{"the compositor did not answer"};
    // Each of the three is required: one makes the copies, one provides the memory and one tells
    // where the outputs are.
    if (c.copier == nullptr || c.shm == nullptr || c.places == nullptr) {
        return Failure{"the compositor offers no screen copy"};
    }

    for (auto& output : c.outputs) {
        wl_output_add_listener(output->output, &kOutputListener, output.get());
        output->place_source = zxdg_output_manager_v1_get_xdg_output(c.places, output->output);
        zxdg_output_v1_add_listener(output->place_source, &kPlaceListener, output.get());
    }
    if (!roundtrip(c.display, deadline)) return Failure{"the compositor did not describe its outputs"};
    std::vector<OutputPlace> places;
    for (const auto& output : c.outputs) places.push_back(output->place);
    const auto matched = match_outputs(monitors, places);
    if (!matched) return Failure{"a monitor has no output at its place"};

    // Frames are requested in monitor order, so c.frames[i] belongs to monitors[i]; the result
    // loop relies on this.
    for (std::size_t index : *matched) {
        const Output& output = *c.outputs[index];
        // Nothing here rotates pixels, so a turned output ends this attempt before a frame is
        // requested for it.
        if (output.transform != WL_OUTPUT_TRANSFORM_NORMAL) return Failure{"an output is turned"};
        auto frame = std::make_unique<Frame>();
        // The 0 leaves the mouse pointer out of the picture.
        frame->frame = zwlr_screencopy_manager_v1_capture_output(c.copier, 0, output.output);
        zwlr_screencopy_frame_v1_add_listener(frame->frame, &kFrameListener, frame.get());
        c.frames.push_back(std::move(frame));
    }
    // Each frame is described as soon as it is asked for.
    if (!roundtrip(c.display, deadline)) return Failure{"the compositor did not describe the frames"};
    for (auto& frame : c.frames) {
        if (frame->failed || !frame->described) return Failure{"the compositor refused to copy an output"};
        if (auto attached = attach_shm(c.shm, *frame); !attached.ok()) return attached.failure();
        // This only queues the request; the flush inside dispatch_until sends it. The buffer must
        // stay alive until the frame is ready or has failed.
        zwlr_screencopy_frame_v1_copy(frame->frame, frame->shm.buffer);
    }
    // A failed frame counts as answered, since waiting for its ready event would use up the time
    // left.
    const auto all_answered = [&c] {
        for (const auto& frame : c.frames) {
            if (!frame->ready && !frame->failed) return false;
        }
        return true;
    };
    if (!dispatch_until(c.display, all_answered, deadline)) return Failure{"the output copies did not arrive"};

    ScreenCapture capture;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        const Frame& f = *c.frames[i];
        if (f.failed) return Failure{"the compositor could not copy an output"};
        // The conversion copies the pixels into memory of their own, so the result outlives the
        // shared memory that goes with the connection.
        auto pixels = frame_to_capture(ShmFrame{
            {static_cast<const std::uint8_t*>(f.shm.memory), f.shm.size}, f.format, f.width, f.height, f.stride,
            (f.flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0});
        if (!pixels.ok()) return pixels.failure();
        // The position stays in layout coordinates while the size is the frame's own: a 1280x720
        // monitor at (1920, 0) whose frame is 2560x1440 gives (1920, 0) with 2560x1440.
        capture.rects.push_back(MonitorRect{monitors[i].x, monitors[i].y, f.width, f.height});
        capture.buffers.push_back(std::move(pixels.value()));
    }
    return capture;
}

}  // namespace quorvelle::linux_host
