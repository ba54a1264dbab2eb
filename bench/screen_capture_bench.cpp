// Time to freeze one monitor with the program's screen service, next to the
// floor: a bare, warm XShmGetImage of the same area into an attached segment.
// The process treats large blocks as the program does (given back to the system
// when freed, in huge pages); captures are dropped between rounds, so the
// service reads into the segments it keeps, as it does in the program.
// The program's own headers come before Xlib's, whose Status macro they must not see.
#include "platform/linux/large_blocks.hpp"
#include "platform/linux/x11_screen.hpp"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

namespace {

void screen_service_capture(benchmark::State& state) {
    quorvelle::linux_host::X11ScreenService screen;
    std::size_t monitors = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto capture = screen.capture_monitors();
        if (!capture.ok()) {
            state.SkipWithError(capture.failure().description.c_str());
            return;
        }
        monitors = capture.value().buffers.size();
        bytes = 0;
        for (const auto& buffer : capture.value().buffers) bytes += buffer.bytes.size();
        benchmark::DoNotOptimize(capture.value().buffers.data());
    }
    state.counters["monitors"] = static_cast<double>(monitors);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void bare_xshm_get_image(benchmark::State& state) {
    Display* display = XOpenDisplay(nullptr);
    if (!display || !XShmQueryExtension(display)) {
        state.SkipWithError("no X display with MIT-SHM");
        return;
    }
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    XShmSegmentInfo segment{};
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                                    ZPixmap, nullptr, &segment, width, height);
    segment.shmid = shmget(IPC_PRIVATE, image->bytes_per_line * image->height, IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    XShmAttach(display, &segment);
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);
    for (auto _ : state) {
        XShmGetImage(display, RootWindow(display, screen), image, 0, 0, AllPlanes);
        benchmark::DoNotOptimize(image->data);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * height * 4);
    XShmDetach(display, &segment);
    XDestroyImage(image);
    shmdt(segment.shmaddr);
    XCloseDisplay(display);
}

}  // namespace

BENCHMARK(screen_service_capture)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(bare_xshm_get_image)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
    quorvelle::linux_host::restart_with_large_blocks_in_huge_pages(argv);
    quorvelle::linux_host::give_large_blocks_back_when_freed();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
