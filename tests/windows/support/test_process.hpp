// The test program's second role: started again by a test with "--helper <role>",
// it plays another process (one holding a hot key, a second instance of the
// program). Roles and tests meet through named events.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace quorvelle::windows_host {

// Runs the helper role and returns its exit status; argv after "--helper".
int run_helper(int argc, char** argv);

// A copy of this test program in a helper role, running until it ends.
class HelperProcess {
public:
    explicit HelperProcess(const std::wstring& role);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;
    bool started() const { return process_ != nullptr; }
    // The exit status once it ended within the wait, else nothing (it is then
    // ended by the destructor).
    std::optional<DWORD> wait_for_exit(DWORD milliseconds);

private:
    HANDLE process_ = nullptr;
};

// A named manual-reset event both sides open.
class NamedEvent {
public:
    explicit NamedEvent(const wchar_t* name);
    ~NamedEvent();
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;
    void set();
    bool wait(DWORD milliseconds);

private:
    HANDLE event_;
};

inline constexpr const wchar_t* kHelperReady = L"QuorvelleTestHelperReady";
inline constexpr const wchar_t* kHelperRelease = L"QuorvelleTestHelperRelease";
// Long enough for a loaded machine; only a broken helper ever waits this long.
inline constexpr DWORD kHelperWait = 60000;

}  // namespace quorvelle::windows_host
