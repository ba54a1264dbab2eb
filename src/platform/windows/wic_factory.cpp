/*
 * Asks COM for an in-process imaging factory and returns either an owning pointer to it or a
 * failure carrying the HRESULT, so callers must test the Result first.
 */
#include "platform/windows/wic_factory.hpp"

#include "platform/windows/system_error.hpp"

namespace quorvelle::windows_host {

Result<ComPtr<IWICImagingFactory>> create_wic_factory() {
    ComPtr<IWICImagingFactory> factory;
    const HRESULT result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                            IID_IWICImagingFactory, factory.put_void());
    if (FAILED(result)) return system_failure("Windows Imaging Component", static_cast<std::uint32_t>(result));
    return factory;
}

}  // namespace quorvelle::windows_host
