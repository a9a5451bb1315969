#include "save.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "quote.h"

namespace fs = std::filesystem;

namespace lcg_app {

namespace {

// The platform's way to open a file by a Unicode path.
std::FILE* open_file(const fs::path& path, const char* mode) {
#if defined(_WIN32)
  std::wstring wmode(mode, mode + std::strlen(mode));
  return _wfopen(path.c_str(), wmode.c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

std::string errno_text(int err) { return "[Errno " + std::to_string(err) + "] " + std::strerror(err); }

std::string open_error(int err, const std::string& path) { return errno_text(err) + ": " + lcg_random::quote_text(path); }

// Writes content and a line break to an open file and closes it; the error text or nullopt.
std::optional<std::string> write_and_close(std::FILE* f, std::string_view content) {
  errno = 0;
  bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size() && std::fputc('\n', f) != EOF &&
            std::fflush(f) == 0;
  int err = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok) return std::nullopt;
  return errno_text(err != 0 ? err : EIO);
}

std::optional<std::string> write_in_place(const fs::path& target, const std::string& shown_path,
                                          std::string_view content) {
  std::FILE* f = open_file(target, "w");
  if (f == nullptr) return open_error(errno, shown_path);
  return write_and_close(f, content);
}

}  // namespace

std::optional<std::string> save_text_file(const std::string& path, std::string_view content) {
  fs::path target = fs::path(std::u8string(path.begin(), path.end()));
  std::error_code ec;
  const fs::file_status st = fs::status(target, ec);
  if (fs::exists(st) && !fs::is_regular_file(st)) return write_in_place(target, path, content);
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    // Replace the file the link points to, not the link itself.
    const fs::path resolved = fs::canonical(target, ec);
    if (!ec) target = resolved;
  }

  // A fresh name beside the target; "x" refuses to reuse an existing file.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  std::FILE* f = nullptr;
  fs::path temp;
  for (int attempt = 0; attempt < 100 && f == nullptr; ++attempt) {
    fs::path name = ".";
    name += target.filename();
    name += ".";
    name += std::to_string(stamp + attempt);
    name += ".tmp";
    temp = target.parent_path() / name;
    f = open_file(temp, "wx");
    if (f == nullptr && errno != EEXIST) break;
  }
  if (f == nullptr) return write_in_place(target, path, content);

  if (auto err = write_and_close(f, content)) {
    fs::remove(temp, ec);
    return err;
  }
  if (fs::exists(st)) fs::permissions(temp, st.permissions(), ec);  // keep the old file's mode
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return errno_text(ec.default_error_condition().value());
  }
  return std::nullopt;
}

}  // namespace lcg_app
