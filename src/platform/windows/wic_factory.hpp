// The Windows Imaging Component's factory, shared by the PNG decoder and encoder.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include "platform/services.hpp"
#include "platform/windows/com_ptr.hpp"

namespace quorvelle::windows_host {

// A new factory on the calling thread, whose COM apartment must be open.
Result<ComPtr<IWICImagingFactory>> create_wic_factory();

}  // namespace quorvelle::windows_host
