// Writing the results to a file the user picked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lcg_app {

// Writes content plus one final line break to path (UTF-8, no byte-order mark,
// text mode: "\n" becomes the platform's line break). The save succeeds exactly
// where writing the file in place would: an existing file that cannot be
// opened for writing is refused with the system's error. A new file, or an
// existing regular file with one name that the saver owns, is replaced
// atomically: the text goes to a temporary file beside it (with the old file's
// mode and group), which is then renamed over it, so a failure leaves the old
// file byte for byte and no temporary file behind. Otherwise (a second hard
// link, another owner, a device, a folder that takes no new file, a rename
// refused on permission grounds) the file is written in place.
// Returns nullopt on success, else the system's error as "[Errno N] text",
// followed by ": 'path'" when opening failed.
std::optional<std::string> save_text_file(const std::string& path, std::string_view content);

}  // namespace lcg_app
