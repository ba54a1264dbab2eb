/*
 * Ends a capture by handing its picture to the clipboard or to a file. The clipboard wants both
 * pixels and PNG: copy_image decodes the one from the other, copy_pixels encodes it, and both
 * finish in copy_to_clipboard. save_image needs the PNG bytes alone and leaves the dialog and the
 * writing to a worker.
 */
#include "bridge/image_export.hpp"

#include <filesystem>

#include "bridge/data_url.hpp"
#include "bridge/rgba_body.hpp"
#include "bridge/save_file_name.hpp"
#include "host/product.hpp"
#include "host/whole_file.hpp"

namespace quorvelle {
namespace {

void notify_export(NotificationService& notifier, const std::string& body) {
    notifier.notify(std::string(kProductName), body);
}

// Runs on the thread of the command, before the worker starts, so the suggested name carries the
// time of the request. Without a pictures folder the dialog starts in the current one.
SaveDialogRequest save_request(Application& app) {
    SaveDialogRequest request;
    request.title = "Salvar captura";
    request.suggested_name = suggested_file_name(app.services.clock.now());
    request.start_folder = app.services.paths.pictures_dir().value_or(".");
    request.filter_name = "Imagem PNG";
    request.filter_extensions = {"png"};
    return request;
}

// Puts the image on the clipboard, then ends the cycle and notifies; a failed
// write leaves the overlays open.
Reply copy_to_clipboard(Application& app, RgbaImage image, std::vector<std::uint8_t> png) {
    if (const Outcome written = app.services.clipboard.write_image(std::move(image), std::move(png));
        !written.ok()) {
        return Reply::error(written.failure().description);
    }
    app.capture.end();
    notify_export(app.services.notifier, "Captura copiada para a área de transferência");
    return Reply::json("null");
}

}  // namespace

Reply copy_image(Application& app, std::string_view data_url) {
    auto png = read_data_url(data_url);
    if (!png.ok()) return Reply::error(png.failure().description);
    auto image = app.services.image_decoder.decode(png.value());
    if (!image.ok()) return Reply::error(image.failure().description);
    return copy_to_clipboard(app, std::move(image.value()), std::move(png.value()));
}

Reply copy_pixels(Application& app, std::string_view body) {
    auto image = read_rgba_body(body);
    if (!image.ok()) return Reply::error(image.failure().description);
    auto png = app.services.image_encoder.encode_png(image.value());
    if (!png.ok()) return Reply::error(png.failure().description);
    return copy_to_clipboard(app, std::move(image.value()), std::move(png.value()));
}

Reply save_image(Application& app, std::string_view data_url) {
    auto png = read_data_url(data_url);
    if (!png.ok()) return Reply::error(png.failure().description);
    // After the data URL has been read, so a bad one leaves the overlays open; before the dialog,
    // which the always-on-top overlays could otherwise cover.
    app.capture.end();
    Services& services = app.services;
    // The worker owns the request and the bytes, so data_url may go away once this returns. The
    // services are held by reference and must outlive the worker.
    services.threads.spawn([&services, request = save_request(app),
                            bytes = std::move(png.value())](std::stop_token stop) {
        const auto path = services.save_dialog.ask(request, stop);
        // No path means no file was chosen: nothing is written and no notification appears.
        if (!path) return;
        const std::string_view contents(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // A file being replaced survives a failed write whole.
        notify_export(services.notifier, replace_file_contents(*path, contents)
                                             ? "Captura salva com sucesso"
                                             : "Não foi possível salvar a captura");
    });
    return Reply::json("null");
}

}  // namespace quorvelle
