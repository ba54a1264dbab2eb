// A stand-in for WebView2Loader.dll on a machine without the WebView2 runtime:
// it answers environment creation the way the real loader does there.
#include <windows.h>

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
CreateCoreWebView2EnvironmentWithOptions(PCWSTR, PCWSTR, IUnknown*, IUnknown*) {
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}
