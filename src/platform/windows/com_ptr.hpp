// Owns one COM interface reference.
#pragma once

#include <unknwn.h>

#include <utility>

namespace quorvelle::windows_host {

// Holds a COM pointer whose one reference is given back through Release when the holder is reset,
// overwritten by a move or destroyed. It is move-only and calls AddRef nowhere, so a pointer
// written through put() must already carry its own reference.
template <class Interface>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            reset();
            pointer_ = std::exchange(other.pointer_, nullptr);
        }
        return *this;
    }

    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    // For calls that hand out a new reference.
    Interface** put() {
        reset();
        return &pointer_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }
    void reset() {
        // The member is null before Release runs, so code that Release sets off and that comes
        // back to this object finds it empty.
        if (pointer_) std::exchange(pointer_, nullptr)->Release();
    }

private:
    Interface* pointer_ = nullptr;
};

// COM for the calling thread, apartment-threaded, for the length of a scope.
class ComApartment {
public:
    ComApartment() : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment() {
        // CoUninitialize has to balance a successful CoInitializeEx, S_FALSE included; after a
        // failure there is nothing to undo.
        if (initialized_) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialized_;
};

}  // namespace quorvelle::windows_host
