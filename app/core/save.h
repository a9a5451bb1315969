// Writing the results to a file the user picked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lcg_app {

// Writes content plus one final line break to path (UTF-8, no byte-order mark,
// text mode: "\n" becomes the platform's line break). The save succeeds exactly
// where writing the file in place would: an existing file that cannot be
// opened for writing is refused with the system's error (on Windows also a
// file with the read-only attribute, or one that another program holds open
// without sharing writes). The text goes to a temporary file beside the target
// first, so a failure leaves an old file byte for byte and no temporary file
// behind. A new file is then renamed into place. An existing regular file with
// one name is replaced: on POSIX by a rename, when the saver owns it, after
// the temporary file took its mode and group; on Windows by ReplaceFileW,
// which keeps its attributes, security and streams. Otherwise (a second hard
// link, another owner, a device, a folder that takes no new file, a
// replacement refused on permission grounds) the file is written in place.
// Returns nullopt on success, else the system's error as "[Errno N] text"
// (Windows: "[WinError N] text"), followed by ": 'path'" when opening failed.
std::optional<std::string> save_text_file(const std::string& path, std::string_view content);

}  // namespace lcg_app
