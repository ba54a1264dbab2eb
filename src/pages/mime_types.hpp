// Media types of the files the pages are made of.
#pragma once

#include <string_view>

namespace quorvelle {

// The Content-Type for a served file, from its extension (case-insensitive);
// application/octet-stream for anything unknown.
std::string_view mime_type_for(std::string_view path);

}  // namespace quorvelle
