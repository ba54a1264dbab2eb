// The part of WebView2's COM interface the program uses, declared from the
// documented ABI (its SDK cannot be fetched where the program is built). Each
// interface lists its methods in vtable order up to the last one the program
// calls; methods the program does not call keep their slot with a loose
// signature. IIDs are those of the documented interfaces.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <cstddef>
#include <cstdint>

namespace quorvelle::windows_host::webview2 {

// Describes enough of each interface's binary shape to call WebView2 objects and to implement
// their callbacks. Control starts at the loader's entry point, whose handler receives an
// environment; the environment makes a controller, and the controller hands out the web view on
// which event handlers are registered. Registering fills in a token, a 64-bit value that the
// matching remove_ method takes back. Declaration order is the contract: inserting, dropping,
// reordering or overloading a method, or adding a virtual destructor, sends later calls to the
// wrong function. Methods of later interface versions are reached through slot numbers instead.
struct EventRegistrationToken {
    std::int64_t value;
};

// The filter argument of AddWebResourceRequestedFilter; this value matches requests of every kind,
// such as documents, scripts and images.
enum WebResourceContext { kWebResourceContextAll = 0 };

// Declared ahead because the handlers below take pointers to these interfaces before their methods
// are listed; a pointer needs only the name.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
// Made by the environment and handed back; the program calls none of its methods.
struct ICoreWebView2WebResourceResponse : IUnknown {};

// Implemented by the program and called by WebView2 once the environment is ready or has failed.
// The result must be checked first, since a failure brings no usable environment.
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Environment* environment) = 0;
};

struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
    // The controller is only lent for the duration of the call, as with any COM input argument: a
    // handler that keeps it must AddRef it, or it may be destroyed after Invoke returns.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Controller* controller) = 0;
};

struct ICoreWebView2HttpRequestHeaders : IUnknown {
    // The returned string is allocated for the caller, who frees it with CoTaskMemFree; the get_
    // methods with an LPWSTR* below follow the same rule.
    virtual HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) = 0;
};

struct ICoreWebView2WebResourceRequest : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR method) = 0;
    // Like other COM getters that hand out an interface, this returns a counted reference that the
    // caller must release. A request without a body has no stream, so the pointer can be null.
    virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Content(IStream* content) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) = 0;
};

// Keeps a request open after its handler has returned. Complete must be called once the response
// is set, otherwise the page goes on waiting for that resource.
struct ICoreWebView2Deferral : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Complete() = 0;
};

struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) = 0;
    // Setting a response answers the request from the program; if none is set, the request goes on
    // to the network as usual.
    virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) = 0;
    // Has to be called inside the handler, before Invoke returns, when the response will be
    // supplied later.
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** headers) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
    // Passing TRUE during the event stops the navigation, so a handler can compare get_Uri with
    // the addresses it accepts and refuse the rest.
    virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
};

struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

// Which of the web view's processes ended or stopped answering.
enum ProcessFailedKind : int {
    // The whole browser process is gone, so the web view and its controller no longer work and
    // have to be created again; reloading is not enough.
    kProcessFailedBrowserExited = 0,
    kProcessFailedRenderExited = 1,      // the page's own process: the page is gone
    // The process still exists and may recover, so this is not yet the loss of the page.
    kProcessFailedRenderUnresponsive = 2,
    kProcessFailedFrameRenderExited = 3,  // a frame's process; the pages have no frames
};

struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
    // WebView2 writes a plain 32-bit integer here. The enum's fixed int type matches that size and
    // may also hold values not listed above, so code that switches on the kind needs a default
    // branch.
    virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(ProcessFailedKind* kind) = 0;
};

struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) = 0;
};

// Own methods start at slot 3, after QueryInterface, AddRef and Release; Navigate, the third one,
// is therefore slot 5. The arguments that are loosely typed as IUnknown* or void** keep the size
// of the real pointers, so the layout is unaffected. Before one of those methods is called, its
// signature should be made exact.
struct ICoreWebView2 : IUnknown {
    // Typed as void** because no settings interface is declared here. What comes back is still a
    // counted COM reference to release, and it can be queried for kIidSettings9 to reach the
    // non-client region switch.
    virtual HRESULT STDMETHODCALLTYPE get_Settings(void** settings) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) = 0;
    // The handler is reference-counted and held by the web view until it is removed, so it must
    // not be a stack object with a plain lifetime. The token is needed only by code that later
    // unregisters the handler.
    virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                             EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ContentLoading(IUnknown*, EventRegistrationToken*) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_SourceChanged(IUnknown*, EventRegistrationToken*) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_HistoryChanged(IUnknown*, EventRegistrationToken*) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(IUnknown*, EventRegistrationToken*) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(IUnknown*, EventRegistrationToken*) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(IUnknown*, EventRegistrationToken*) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventRegistrationToken) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(IUnknown*, EventRegistrationToken*) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_PermissionRequested(IUnknown*, EventRegistrationToken*) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                                        EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(LPCWSTR script, IUnknown* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, IUnknown* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE CapturePreview(int format, IStream* stream, IUnknown* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
    virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) = 0;
    virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(IUnknown*, EventRegistrationToken*) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken) = 0;
    virtual HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR, LPCWSTR, IUnknown*) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32*) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL*) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;
    virtual HRESULT STDMETHODCALLTYPE GoForward() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR, void**) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(IUnknown*, EventRegistrationToken*) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(IUnknown*, EventRegistrationToken*) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR*) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR, VARIANT*) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(IUnknown*, EventRegistrationToken*) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventRegistrationToken) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL*) = 0;
    // Registering the handler alone brings no events: AddWebResourceRequestedFilter must also name
    // the addresses to be intercepted.
    virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                               EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) = 0;
    // Accepts * and ? as wildcards in the address. This is the 55th own method, at slot 3 + 55 - 1
    // = 57; the interface's last three are left undeclared, which is why the slot sums further
    // down count 58 and not 55.
    virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, WebResourceContext context) = 0;
};

// This list has to be complete, unlike those that may stop early, because ICoreWebView2Controller2
// derives from it. Its 23 methods fill slots 3 to 25, so the derived interface starts at slot 26.
struct ICoreWebView2Controller : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;
    // The rectangle is in the parent window's client coordinates, and it does not follow the
    // parent by itself: the program has to set it again when the window is resized.
    virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ZoomFactor(double*) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(IUnknown*, EventRegistrationToken*) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT, double) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveFocus(int reason) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(IUnknown*, EventRegistrationToken*) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_GotFocus(IUnknown*, EventRegistrationToken*) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_LostFocus(IUnknown*, EventRegistrationToken*) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(IUnknown*, EventRegistrationToken*) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND*) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND) = 0;
    virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
    // Shuts the web view down explicitly; releasing the last reference is not a substitute for an
    // orderly close, since other references may still be held.
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** web_view) = 0;
};

// Passed by value as four bytes in this order, so the fields must not be rearranged. COLORREF
// differs: it keeps red in its lowest byte and has no alpha, so the two cannot be cast into each
// other.
struct Color {
    BYTE alpha, red, green, blue;
};

// A later version of the controller, obtained by querying the controller for kIidController2. A
// plain cast would call past the end of an older object's vtable.
struct ICoreWebView2Controller2 : ICoreWebView2Controller {
    virtual HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(Color* color) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(Color color) = 0;
};

struct ICoreWebView2Environment : IUnknown {
    // Returns before the controller exists; the outcome arrives through the handler on the same
    // thread, which must therefore keep pumping messages.
    virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
    // The headers are one string with lines separated by CR LF. The new response has no effect
    // until it is given to put_Response.
    virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                                                LPCWSTR headers,
                                                                ICoreWebView2WebResourceResponse** response) = 0;
};

// Memory the program and a page's script both see.
struct ICoreWebView2SharedBuffer : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Size(UINT64* size) = 0;
    // The address points into the shared memory itself, not a copy, so it must not be freed or
    // used after the buffer is closed or released.
    virtual HRESULT STDMETHODCALLTYPE get_Buffer(BYTE** buffer) = 0;
};

// Read-only applies to the page's script; the program can still write through the address from
// get_Buffer.
enum SharedBufferAccess : int { kSharedBufferReadOnly = 0 };

// Two methods sit at the end of long chains of interface versions; they are
// reached by their vtable slot (counting IUnknown's three) instead of declaring
// every version in between. ICoreWebView2Environment has 5 methods, its versions
// 2 to 11 add 1, 2, 1, 2, 1, 1, 3, 1, 3, 1: CreateSharedBuffer opens version 12.
// ICoreWebView2 has 58, its versions 2 to 16 add 7, 5, 4, 2, 1, 1, 7, 9, 2, 3, 3,
// 1, 3, 4, 3: PostSharedBufferToScript opens version 17.
inline constexpr std::size_t kCreateSharedBufferSlot = 3 + 5 + (1 + 2 + 1 + 2 + 1 + 1 + 3 + 1 + 3 + 1);
inline constexpr std::size_t kPostSharedBufferToScriptSlot =
    3 + 58 + (7 + 5 + 4 + 2 + 1 + 1 + 7 + 9 + 2 + 3 + 3 + 1 + 3 + 4 + 3);
// ICoreWebView2Settings has 18 methods, its versions 2 to 8 add 2, 2, 4, 2, 2, 2,
// 2; version 9 opens with get_, then put_IsNonClientRegionSupportEnabled.
inline constexpr std::size_t kPutNonClientRegionSupportSlot = 3 + 18 + (2 + 2 + 4 + 2 + 2 + 2 + 2) + 1;
// Pins the sums: 3 + 5 + 16 = 24, 3 + 58 + 55 = 116 and 3 + 18 + 16 + 1 = 38. A mistyped method
// count then stops the build instead of calling some other method at run time.
static_assert(kCreateSharedBufferSlot == 24 && kPostSharedBufferToScriptSlot == 116 &&
              kPutNonClientRegionSupportSlot == 38);
using CreateSharedBuffer = HRESULT(STDMETHODCALLTYPE*)(IUnknown* environment12, UINT64 size,
                                                       ICoreWebView2SharedBuffer** buffer);
using PutNonClientRegionSupport = HRESULT(STDMETHODCALLTYPE*)(IUnknown* settings9, BOOL enabled);
using PostSharedBufferToScript = HRESULT(STDMETHODCALLTYPE*)(IUnknown* view17, ICoreWebView2SharedBuffer* buffer,
                                                             SharedBufferAccess access, LPCWSTR additional_json);

// The method in the given vtable slot of a COM object.
template <class Method>
Method method_in_slot(IUnknown* object, std::size_t slot) {
    // A COM object begins with a pointer to its vtable, so the object is read as a pointer to an
    // array of function addresses and the slot indexes it. Nothing checks the index or the type:
    // the object must already have been queried for the interface version that owns the slot, and
    // Method must match its signature. The result is a plain function, so the caller passes the
    // same object as its first argument.
    return reinterpret_cast<Method>((*reinterpret_cast<void* const* const*>(object))[slot]);
}

// WebView2Loader.dll's entry point.
using CreateEnvironmentWithOptions = HRESULT(STDAPICALLTYPE*)(
    PCWSTR browser_folder, PCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

// A handler object has to recognise its own IID, besides IUnknown's, in QueryInterface. As inline
// constants, these definitions are shared by every source file that includes them, so no separate
// GUID library is needed.
inline constexpr IID kIidEnvironmentCompletedHandler = {
    0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
inline constexpr IID kIidControllerCompletedHandler = {
    0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
inline constexpr IID kIidWebResourceRequestedHandler = {
    0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
inline constexpr IID kIidNavigationStartingHandler = {
    0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
// Asked of an object that WebView2 supplies, as are the three IIDs after it. An older installed
// runtime answers E_NOINTERFACE, so the feature behind each must be treated as optional.
inline constexpr IID kIidController2 = {
    0xc979903e, 0xd4ca, 0x4228, {0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab}};
inline constexpr IID kIidSettings9 = {
    0x0528a73b, 0xe92d, 0x49f4, {0x92, 0x7a, 0xe5, 0x47, 0xdd, 0xda, 0xa3, 0x7d}};
inline constexpr IID kIidEnvironment12 = {
    0xf503db9b, 0x739f, 0x48dd, {0xb1, 0x51, 0xfd, 0xfc, 0xf2, 0x53, 0xf5, 0x4e}};
inline constexpr IID kIidWebView17 = {
    0x702e75d4, 0xfd44, 0x434d, {0x9d, 0x70, 0x1a, 0x68, 0xa6, 0xb1, 0x19, 0x2a}};
inline constexpr IID kIidProcessFailedHandler = {
    0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};

}  // namespace quorvelle::windows_host::webview2
