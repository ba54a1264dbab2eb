// The end of a capture: the finished image from the overlay page goes to the
// clipboard or, through a save dialog, to a file.
#pragma once

#include <string_view>

#include "bridge/reply.hpp"
#include "host/application.hpp"

namespace quorvelle {

// Decodes the image, puts it on the clipboard, ends the cycle and notifies.
// Failures reply with their description and leave the overlays open.
Reply copy_image(Application& app, std::string_view data_url);

// The same for the image sent as bytes (see read_rgba_body), encoded to PNG here.
Reply copy_pixels(Application& app, std::string_view body);

// Ends the cycle and asks where to save, without waiting for the answer; a
// worker writes the PNG bytes unchanged to the chosen file (an existing file is
// replaced only once the new one is complete) and notifies success or failure.
Reply save_image(Application& app, std::string_view data_url);

}  // namespace quorvelle
