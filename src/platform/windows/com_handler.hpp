// A COM callback object (WebView2's completion and event handlers) around a
// function: reference counted, answering IUnknown and its own interface.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>

namespace quorvelle::windows_host {

template <class Interface, const IID& kIid, class... Args>
class ComHandler final : public Interface {
public:
    using Function = std::function<HRESULT(Args...)>;
    // A new handler with one reference, which the caller hands over.
    static Interface* make(Function function) { return new ComHandler(std::move(function)); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == kIid) {
            AddRef();
            *object = static_cast<Interface*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return function_(args...); }

private:
    explicit ComHandler(Function function) : function_(std::move(function)) {}
    std::atomic<ULONG> references_{1};
    Function function_;
};

}  // namespace quorvelle::windows_host
