/*
 * Encodes an RGBA image as PNG into a stream in memory and returns the bytes. encode_png checks
 * the pixel count, sets up the encoder and one frame, and swaps the channels just before writing.
 * The frame and then the encoder are committed, and stream_contents copies the finished file out.
 * A failed step skips the ones after it and supplies the error.
 */
#include "platform/windows/wic_encoder.hpp"

#include <windows.h>
#include <wincodec.h>

#include <cstring>

#include "platform/windows/com_ptr.hpp"
#include "platform/windows/system_error.hpp"
#include "platform/windows/wic_factory.hpp"

namespace quorvelle::windows_host {
namespace {

Failure encode_failure(HRESULT result) {
    return system_failure("não foi possível codificar a imagem PNG", static_cast<std::uint32_t>(result));
}

// The encoder's native order: blue, green, red, alpha.
std::vector<std::uint8_t> bgra_from_rgba(const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> bgra(rgba.size());
    // Swaps red and blue: 10, 20, 30, 255 becomes 30, 20, 10, 255.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        bgra[i] = rgba[i + 2];
        bgra[i + 1] = rgba[i + 1];
        bgra[i + 2] = rgba[i];
        bgra[i + 3] = rgba[i + 3];
    }
    return bgra;
}

// Everything written to the stream.
Result<std::vector<std::uint8_t>> stream_contents(IStream* stream) {
    STATSTG status{};
    HRESULT result = stream->Stat(&status, STATFLAG_NONAME);
    HGLOBAL memory = nullptr;
    if (SUCCEEDED(result)) result = GetHGlobalFromStream(stream, &memory);
    if (FAILED(result)) return encode_failure(result);
    // The length comes from the stream, as the memory block behind it can be larger than what was
    // written.
    const auto size = static_cast<std::size_t>(status.cbSize.QuadPart);
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(memory));
    if (bytes == nullptr) return Failure{"memória insuficiente para a imagem"};
    // Copied while locked, because the stream owns the block and frees it on its last release.
    std::vector<std::uint8_t> contents(bytes, bytes + size);
    GlobalUnlock(memory);
    return contents;
}

}  // namespace

Result<std::vector<std::uint8_t>> WicImageEncoder::encode_png(const RgbaImage& image) {
    const std::size_t stride = std::size_t{image.width} * 4;
    // An image of 2 by 3 has a stride of 8 and needs exactly 24 bytes; the check keeps WritePixels
    // within the vector.
    if (image.pixels.size() != stride * image.height)
        return Failure{"não foi possível codificar a imagem PNG: os pixels não correspondem ao tamanho"};
    // Declared first so that it outlives the COM pointers below.
    ComApartment com;
    auto factory = create_wic_factory();
    if (!factory.ok()) return factory.failure();
    ComPtr<IStream> stream;
    HRESULT result = CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
    ComPtr<IWICBitmapEncoder> encoder;
    if (SUCCEEDED(result)) result = factory.value()->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put());
    if (SUCCEEDED(result)) result = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    if (SUCCEEDED(result)) result = encoder->CreateNewFrame(frame.put(), options.put());
    if (SUCCEEDED(result)) result = frame->Initialize(options.get());
    if (SUCCEEDED(result)) result = frame->SetSize(image.width, image.height);
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (SUCCEEDED(result)) result = frame->SetPixelFormat(&format);
    // SetPixelFormat writes back the format it chose. Another one would misread the BGRA bytes, so
    // it counts as a failure.
    if (SUCCEEDED(result) && !IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA)) result = E_UNEXPECTED;
    if (FAILED(result)) return encode_failure(result);
    std::vector<std::uint8_t> bgra = bgra_from_rgba(image.pixels);
    result = frame->WritePixels(image.height, static_cast<UINT>(stride), static_cast<UINT>(bgra.size()),
                                bgra.data());
    // The frame must be committed before the encoder, and the stream holds a complete file after
    // both.
    if (SUCCEEDED(result)) result = frame->Commit();
    if (SUCCEEDED(result)) result = encoder->Commit();
    if (FAILED(result)) return encode_failure(result);
    return stream_contents(stream.get());
}

}  // namespace quorvelle::windows_host
