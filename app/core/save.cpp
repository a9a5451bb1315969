#include "save.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/fsuid.h>
#endif
#endif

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

// Whether the existing file could be opened for writing, by the same checks
// that writing it in place would meet; errno tells why not. Nothing is changed.
bool writable(const fs::path& path) {
#if defined(_WIN32)
  const int fd = _wopen(path.c_str(), _O_WRONLY | _O_BINARY);
  if (fd < 0) return false;
  _close(fd);
#else
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
#endif
  return true;
}

// Whether a new file put in place of path keeps everything the old one had
// that a writer cares about: it is a regular file with no second name, and on
// POSIX the saver owns it (a replacement would otherwise change its owner).
bool replaceable(const fs::path& path) {
  std::error_code ec;
  if (fs::hard_link_count(path, ec) != 1 || ec) return false;
#if defined(_WIN32)
  return true;
#else
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
#if defined(__linux__)
  // The file system checks the fs uid; setfsuid with an invalid id only reports it.
  const uid_t saver = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
#else
  const uid_t saver = ::geteuid();
#endif
  return st.st_uid == saver;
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

// Gives the temporary file the old file's mode and group, so that the
// replacement differs from the old file in content only. False when that
// cannot be done (the group is not one of the saver's, say).
bool copy_attributes(const fs::path& from, const fs::path& to) {
#if defined(_WIN32)
  std::error_code ec;
  fs::permissions(to, fs::status(from, ec).permissions(), ec);
  return !ec;
#else
  struct stat st {};
  struct stat now {};
  if (::stat(from.c_str(), &st) != 0 || ::stat(to.c_str(), &now) != 0) return false;
  if (now.st_gid != st.st_gid && ::chown(to.c_str(), static_cast<uid_t>(-1), st.st_gid) != 0) return false;
  return ::chmod(to.c_str(), st.st_mode & 07777) == 0;
#endif
}

// A rename that the file system refused on permission grounds; writing in
// place, which the earlier check allowed, may still succeed.
bool refused(int err) { return err == EACCES || err == EPERM; }

}  // namespace

std::optional<std::string> save_text_file(const std::string& path, std::string_view content) {
  fs::path target = fs::path(std::u8string(path.begin(), path.end()));
  std::error_code ec;
  const fs::file_status st = fs::status(target, ec);
  const bool exists = fs::exists(st);
  if (exists && !fs::is_regular_file(st)) return write_in_place(target, path, content);
  if (exists) {
    if (!writable(target)) return open_error(errno, path);
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
      // Replace the file the link points to, not the link itself.
      const fs::path resolved = fs::canonical(target, ec);
      if (!ec) target = resolved;
    }
    if (!replaceable(target)) return write_in_place(target, path, content);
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
  if (exists && !copy_attributes(target, temp)) {
    fs::remove(temp, ec);
    return write_in_place(target, path, content);
  }
  std::error_code rename_ec;
  fs::rename(temp, target, rename_ec);
  if (rename_ec) {
    fs::remove(temp, ec);
    const int err = rename_ec.value();
    if (refused(err)) return write_in_place(target, path, content);
    return errno_text(err);
  }
  return std::nullopt;
}

}  // namespace lcg_app
