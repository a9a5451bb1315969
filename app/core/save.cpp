#include "save.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include "params.h"
#include "quote.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/fsuid.h>
#endif
#endif

namespace fs = std::filesystem;

namespace lcg_app {

namespace {

// A fresh name beside target for attempt n: ".name.stamp.ext".
fs::path temporary_name(const fs::path& target, int n, const char* ext) {
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  fs::path name = ".";
  name += target.filename();
  name += ".";
  name += std::to_string(stamp + n);
  name += ext;
  return target.parent_path() / name;
}

std::string with_path(const std::string& error, const std::string& path) {
  return error + ": " + lcg_random::quote_text(path);
}

#if defined(_WIN32)

// The system's description of a Windows error, in the user's language, as
// "[WinError N] text".
std::string win_error_text(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide = n > 0 ? std::wstring(text, n) : std::wstring();
  if (text != nullptr) LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) wide.pop_back();
  std::string utf8 = wide.empty() ? "unknown error"
                                  : utf16_to_utf8(std::u16string_view(
                                        reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
  return "[WinError " + std::to_string(code) + "] " + utf8;
}

// A handle closed when it goes out of scope.
struct Handle {
  HANDLE h;
  explicit Handle(HANDLE h) : h(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (ok()) CloseHandle(h);
  }
  bool ok() const { return h != INVALID_HANDLE_VALUE; }
};

// content with its line feeds as CR LF and one final CR LF: text mode.
std::string windows_text(std::string_view content) {
  std::string out;
  out.reserve(content.size() + content.size() / 8 + 2);
  for (const char c : content) {
    if (c == '\n') out += '\r';
    out += c;
  }
  out += "\r\n";
  return out;
}

// Writes all of bytes; the Windows error or 0.
DWORD write_all(HANDLE h, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr)) return GetLastError();
    done += written;
  }
  return 0;
}

// Opens path for writing as it is, without truncating it. Others may go on
// reading, writing or renaming it; a program that holds it open without
// sharing writes makes this fail with ERROR_SHARING_VIOLATION, and the
// read-only attribute with ERROR_ACCESS_DENIED.
HANDLE open_for_writing(const fs::path& path, DWORD disposition) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Writes the file where it is: its name, attributes, security and links stay.
std::optional<std::string> write_in_place(const fs::path& target, const std::string& shown_path,
                                          const std::string& bytes) {
  Handle f(open_for_writing(target, OPEN_ALWAYS));
  if (!f.ok()) return with_path(win_error_text(GetLastError()), shown_path);
  if (const DWORD err = write_all(f.h, bytes)) return win_error_text(err);
  // Cut what is left of a longer old text; a device has no end to set.
  if (GetFileType(f.h) == FILE_TYPE_DISK && !SetEndOfFile(f.h)) return win_error_text(GetLastError());
  return std::nullopt;
}

// Whether ReplaceFileW may stand in for writing path in place: a plain file
// on a disk with one name (a replacement would drop the other names).
bool replaceable(HANDLE h, DWORD attributes) {
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) && info.nNumberOfLinks == 1;
}

// Paths near MAX_PATH characters or longer (with room for the temporary
// names beside the file) go to the file system in their extended-length form,
// \\?\C:\… or \\?\UNC\server\…, which every Windows 10 and 11 takes
// whether or not long paths are turned on for the system.
fs::path long_form(const fs::path& path) {
  constexpr std::size_t ROOM = 32;  // a temporary name adds "." + ".<stamp>.tmp"
  std::error_code ec;
  const fs::path full = fs::absolute(path, ec).lexically_normal().make_preferred();
  const std::wstring& s = full.native();
  if (ec || s.size() + ROOM < MAX_PATH || s.starts_with(LR"(\\?\)")) return path;
  if (s.starts_with(LR"(\\)")) return fs::path(LR"(\\?\UNC\)" + s.substr(2));
  return fs::path(LR"(\\?\)" + s);
}

}  // namespace

std::optional<std::string> save_text_file(const std::string& path, std::string_view content) {
  const fs::path target = long_form(fs::path(std::u8string(path.begin(), path.end())));
  const std::string bytes = windows_text(content);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists) {
    // Refused exactly where writing in place would be: read-only, held by
    // another program, a folder. Nothing is changed. The read-only attribute
    // is checked by itself too: Wine run as root would let the open pass.
    if ((attributes & FILE_ATTRIBUTE_READONLY) && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      return with_path(win_error_text(ERROR_ACCESS_DENIED), path);
    bool replace = false;
    {
      Handle check(open_for_writing(target, OPEN_EXISTING));
      if (!check.ok()) return with_path(win_error_text(GetLastError()), path);
      replace = replaceable(check.h, attributes);
    }
    if (!replace) return write_in_place(target, path, bytes);
  }

  fs::path temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
    temp = temporary_name(target, attempt, ".tmp");
    h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  // A folder that takes no new file: the file itself may still be written.
  if (h == INVALID_HANDLE_VALUE) return write_in_place(target, path, bytes);
  DWORD err = write_all(h, bytes);
  if (!CloseHandle(h) && err == 0) err = GetLastError();
  if (err != 0) {
    DeleteFileW(temp.c_str());
    return win_error_text(err);
  }

  if (!exists) {
    if (MoveFileExW(temp.c_str(), target.c_str(), 0)) return std::nullopt;
    err = GetLastError();
    DeleteFileW(temp.c_str());
    return with_path(win_error_text(err), path);
  }

  // ReplaceFileW gives the new text the old file's attributes, security,
  // streams and creation time (the attributes are set beforehand as well,
  // since Wine's ReplaceFileW leaves them out). The old file goes to a backup
  // name first, so that it can be put back whatever step fails.
  SetFileAttributesW(temp.c_str(), attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
  const fs::path backup = temporary_name(target, 0, ".bak");
  if (ReplaceFileW(target.c_str(), temp.c_str(), backup.c_str(),
                   REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
    DeleteFileW(backup.c_str());
    return std::nullopt;
  }
  err = GetLastError();
  if (err == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
    // The old file is under the backup name: put it back.
    MoveFileExW(backup.c_str(), target.c_str(), 0);
  }
  DeleteFileW(temp.c_str());
  // Refused (the file is in use for deleting, the folder's rights): the
  // check above allowed writing in place.
  if (err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION || err == ERROR_UNABLE_TO_REMOVE_REPLACED ||
      err == ERROR_UNABLE_TO_MOVE_REPLACEMENT)
    return write_in_place(target, path, bytes);
  return win_error_text(err);
}

#else  // POSIX

// Whether the existing file could be opened for writing, by the same checks
// that writing it in place would meet; errno tells why not. Nothing is changed.
bool writable(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Whether a new file put in place of path keeps everything the old one had
// that a writer cares about: it is a regular file with no second name, and
// the saver owns it (a replacement would otherwise change its owner).
bool replaceable(const fs::path& path) {
  std::error_code ec;
  if (fs::hard_link_count(path, ec) != 1 || ec) return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
#if defined(__linux__)
  // The file system checks the fs uid; setfsuid with an invalid id only reports it.
  const uid_t saver = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
#else
  const uid_t saver = ::geteuid();
#endif
  return st.st_uid == saver;
}

std::string errno_text(int err) { return "[Errno " + std::to_string(err) + "] " + std::strerror(err); }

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
  std::FILE* f = std::fopen(target.c_str(), "w");
  if (f == nullptr) return with_path(errno_text(errno), shown_path);
  return write_and_close(f, content);
}

// Gives the temporary file the old file's mode and group, so that the
// replacement differs from the old file in content only. False when that
// cannot be done (the group is not one of the saver's, say).
bool copy_attributes(const fs::path& from, const fs::path& to) {
  struct stat st {};
  struct stat now {};
  if (::stat(from.c_str(), &st) != 0 || ::stat(to.c_str(), &now) != 0) return false;
  if (now.st_gid != st.st_gid && ::chown(to.c_str(), static_cast<uid_t>(-1), st.st_gid) != 0) return false;
  return ::chmod(to.c_str(), st.st_mode & 07777) == 0;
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
    if (!writable(target)) return with_path(errno_text(errno), path);
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
      // Replace the file the link points to, not the link itself.
      const fs::path resolved = fs::canonical(target, ec);
      if (!ec) target = resolved;
    }
    if (!replaceable(target)) return write_in_place(target, path, content);
  }

  // "x" refuses to reuse an existing file.
  std::FILE* f = nullptr;
  fs::path temp;
  for (int attempt = 0; attempt < 100 && f == nullptr; ++attempt) {
    temp = temporary_name(target, attempt, ".tmp");
    f = std::fopen(temp.c_str(), "wx");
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

#endif

}  // namespace lcg_app
