/*
 * Turns PNG bytes into a tightly packed RGBA image, checking in stages before the costly work. The
 * signature is tested before COM starts, and the frame's size is checked against the limits before
 * the pixel memory is allocated. HRESULTs are carried along so that the first failing step skips
 * the following ones and supplies the error.
 */
#include "platform/windows/wic_decoder.hpp"

#include <windows.h>
#include <shlwapi.h>
#include <wincodec.h>

#include <algorithm>

#include "bridge/data_url.hpp"
#include "platform/windows/com_ptr.hpp"
#include "platform/windows/system_error.hpp"
#include "platform/windows/wic_factory.hpp"

namespace quorvelle::windows_host {
namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

Failure decode_failure(HRESULT result) {
    return system_failure("imagem PNG inválida", static_cast<std::uint32_t>(result));
}

}  // namespace

Result<RgbaImage> WicImageDecoder::decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < sizeof(kPngSignature) ||
        !std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin()))
        return Failure{"os dados não são uma imagem PNG"};
    // Declared before the COM pointers so that it is destroyed after them.
    ComApartment com;
    auto factory = create_wic_factory();
    if (!factory.ok()) return factory.failure();
    ComPtr<IStream> stream;
    *stream.put() = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
    if (!stream) return Failure{"memória insuficiente para a imagem"};
    ComPtr<IWICBitmapDecoder> decoder;
    HRESULT result = factory.value()->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.put());
    if (SUCCEEDED(result)) result = decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand);
    ComPtr<IWICBitmapFrameDecode> frame;
    if (SUCCEEDED(result)) result = decoder->GetFrame(0, frame.put());
    if (FAILED(result)) return decode_failure(result);
    UINT width = 0, height = 0;
    result = frame->GetSize(&width, &height);
    if (FAILED(result)) return decode_failure(result);
    // Four bytes per pixel, so 1920 by 1080 needs 8294400. The side limits below reject huge sizes
    // whatever this product comes to.
    const std::size_t byte_count = std::size_t{width} * height * 4;
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || byte_count > kMaxDecodedBytes)
        return Failure{std::string(kInvalidDataUrl)};
    ComPtr<IWICBitmapSource> rgba;
    // Puts a converter in front of the frame; the pixels are produced when CopyPixels asks for
    // them.
    result = WICConvertBitmapSource(GUID_WICPixelFormat32bppRGBA, frame.get(), rgba.put());
    if (FAILED(result)) return decode_failure(result);
    RgbaImage image{width, height, std::vector<std::uint8_t>(byte_count)};
    // A null rectangle means the whole image, and a stride of width * 4 leaves no padding between
    // rows.
    result = rgba->CopyPixels(nullptr, width * 4, static_cast<UINT>(byte_count), image.pixels.data());
    if (FAILED(result)) return decode_failure(result);
    return image;
}

}  // namespace quorvelle::windows_host
