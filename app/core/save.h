// Writing the results to a file the user picked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lcg_app {

// Writes content plus one final line break to path (UTF-8, no byte-order mark,
// text mode: "\n" becomes the platform's line break). An existing regular file
// is replaced atomically: the text goes to a temporary file beside it, which is
// then renamed over it, so a failure leaves the old file as it was and no
// partial file behind. Where the folder cannot take a temporary file, or the
// target is not a regular file (a device, say), the file is written in place.
// Returns nullopt on success, else the system's error as "[Errno N] text",
// followed by ": 'path'" when opening failed.
std::optional<std::string> save_text_file(const std::string& path, std::string_view content);

}  // namespace lcg_app
