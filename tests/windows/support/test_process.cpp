/*
 * Lets the test program play a second process and lets both sides wait for each other. A test
 * creates the named events and then a HelperProcess, which starts the same executable with
 * --helper and a role. There run_helper picks the role's function, whose result becomes the exit
 * status. A role that gets what it is to hold sets the ready event, and the test reads the status
 * through wait_for_exit.
 */
#include "support/test_process.hpp"

#include <string_view>

#include "platform/windows/event_loop.hpp"
#include "platform/windows/single_instance.hpp"

namespace quorvelle::windows_host {
namespace {

// Holds PrintScreen, as another screenshot tool would, until released.
int hold_print_screen() {
    if (!RegisterHotKey(nullptr, 1, MOD_NOREPEAT, VK_SNAPSHOT)) return 2;
    NamedEvent(kHelperReady).set();
    NamedEvent(kHelperRelease).wait(kHelperWait);
    return 0;
}

// The program's single-instance start: a first instance waits to be signalled
// and ends 0; a later one signals and ends 0 at once.
int instance() {
    EventLoop loop;
    SingleInstance guard;
    if (!guard.first()) return 0;
    guard.on_second_launch([&] { loop.quit(0); });
    // Bounds the wait: with no signal, the loop gets a quit message with status 3, which tells a
    // timeout from success.
    SetTimer(nullptr, 0, kHelperWait, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(3); });
    // Set only after the handler is in place, so a second launch that waited for this event finds
    // it ready.
    NamedEvent(kHelperReady).set();
    return loop.run();
}

}  // namespace

int run_helper(int argc, char** argv) {
    const std::string_view role = argc > 0 ? argv[0] : "";
    if (role == "hold-print-screen") return hold_print_screen();
    if (role == "instance") return instance();
    return 64;
}

HelperProcess::HelperProcess(const std::wstring& role) {
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring command_line = L"\"" + std::wstring(program) + L"\" --helper " + role;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // CreateProcessW may write to its command line, hence the modifiable buffer.
    if (CreateProcessW(program, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &info)) {
        CloseHandle(info.hThread);
        process_ = info.hProcess;
    }
}

HelperProcess::~HelperProcess() {
    if (!process_) return;
    // A zero wait only asks whether the helper still runs.
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 1);
    CloseHandle(process_);
}

std::optional<DWORD> HelperProcess::wait_for_exit(DWORD milliseconds) {
    if (!process_ || WaitForSingleObject(process_, milliseconds) != WAIT_OBJECT_0) return std::nullopt;
    DWORD status = 0;
    GetExitCodeProcess(process_, &status);
    return status;
}

// Whichever side comes first creates the event and the other opens it; being manual-reset, it
// stays set, so a late wait still succeeds.
NamedEvent::NamedEvent(const wchar_t* name) : event_(CreateEventW(nullptr, TRUE, FALSE, name)) {}

NamedEvent::~NamedEvent() {
    if (event_) CloseHandle(event_);
}

void NamedEvent::set() {
    SetEvent(event_);
}

bool NamedEvent::wait(DWORD milliseconds) {
    return WaitForSingleObject(event_, milliseconds) == WAIT_OBJECT_0;
}

}  // namespace quorvelle::windows_host
