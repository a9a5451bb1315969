#include "save.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "quote.h"
#include "test_util.h"

namespace fs = std::filesystem;

#if !defined(_WIN32)
// The C library's rename, made to fail with a chosen error while
// fail_rename_with is set; the saving code reaches it through std::filesystem.
namespace {
int fail_rename_with = 0;
}

extern "C" int rename(const char* from, const char* to) {
  if (fail_rename_with != 0) {
    errno = fail_rename_with;
    return -1;
  }
  using Fn = int (*)(const char*, const char*);
  static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "rename"));
  return real(from, to);
}
#endif

namespace {

// A path as the window hands it to the saver: UTF-8, whatever the ANSI code
// page (path::string() would convert to that on Windows).
std::string utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// The path as the file system takes it at any length: on Windows its
// extended-length form (\\?\C:\…).
fs::path any_length(const fs::path& p) {
#if defined(_WIN32)
  return fs::path(L"\\\\?\\" + fs::absolute(p).lexically_normal().make_preferred().native());
#else
  return p;
#endif
}

// The names in a folder of any path length. (libstdc++'s directory_iterator
// on Windows lists the current folder for an extended-length path.)
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
#if defined(_WIN32)
  WIN32_FIND_DATAW found;
  const HANDLE h = FindFirstFileW((any_length(folder) / L"*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(utf8(fs::path(name)));
  } while (FindNextFileW(h, &found));
  FindClose(h);
#else
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(utf8(e.path().filename()));
#endif
  return names;
}

#if !defined(_WIN32)
// Runs f with the file system's permission checks made for the user nobody,
// which holds for root too (root would pass every check).
template <typename F>
auto as_nobody(F f) {
  if (::geteuid() != 0) throw std::runtime_error("needs root to act as another user");
  const uid_t before = static_cast<uid_t>(::setfsuid(65534));
  auto r = f();
  ::setfsuid(before);
  return r;
}
#endif

class save_test : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("lcg_save_test_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(any_length(dir), ec);
  }

  std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {})); }

  fs::path dir;
};

#if defined(_WIN32)
#define LINE_END "\r\n"
#else
#define LINE_END "\n"
#endif

TEST_F(save_test, writes_text_and_one_final_line_break) {
  const fs::path file = dir / u8"结果.txt";
  ASSERT_EQ(lcg_app::save_text_file(utf8(file), "1 621793\n2 214146"), std::nullopt);
#if defined(_WIN32)
  EXPECT_EQ(slurp(file), "1 621793\r\n2 214146\r\n");  // UTF-8, no BOM, the platform's line breaks
#else
  EXPECT_EQ(slurp(file), "1 621793\n2 214146\n");
#endif
  EXPECT_EQ(entries(), 1u);                           // no temporary file left behind
}

TEST_F(save_test, a_path_longer_than_max_path_is_saved_and_replaced) {
  fs::path deep = dir;
  while (deep.native().size() < 320) deep /= u8"很长的文件夹名-a-long-folder-name";
  fs::create_directories(any_length(deep));
  const fs::path file = deep / u8"结果.txt";
  ASSERT_GT(utf8(file).size(), 260u);
  ASSERT_EQ(lcg_app::save_text_file(utf8(file), "1 5"), std::nullopt);
  EXPECT_EQ(slurp(any_length(file)), "1 5" LINE_END);
  ASSERT_EQ(lcg_app::save_text_file(utf8(file), "1 6\n2 7"), std::nullopt);  // the replacement path
  EXPECT_EQ(slurp(any_length(file)), "1 6" LINE_END "2 7" LINE_END);
  EXPECT_EQ(names_in(deep), std::vector<std::string>{"结果.txt"});  // no temporary file left
}

TEST_F(save_test, a_file_with_two_names_keeps_both) {
  const fs::path file = dir / "a.txt";
  const fs::path other = dir / "b.txt";
  std::ofstream(file) << "old\n";
  fs::create_hard_link(file, other);
  ASSERT_EQ(lcg_app::save_text_file(utf8(file), "1 2"), std::nullopt);
  EXPECT_EQ(slurp(file), "1 2" LINE_END);
  EXPECT_EQ(slurp(other), "1 2" LINE_END);
#if !defined(_WIN32)  // MinGW's hard_link_count always says 1
  EXPECT_EQ(fs::hard_link_count(file), 2u);
#endif
  EXPECT_EQ(entries(), 2u);
}

#if defined(_WIN32)
// The result of the save and what is left of the file: its text and the
// folder's entries.
struct Outcome {
  std::optional<std::string> error;
  std::string text;
  std::size_t entries;
};

class windows_save_test : public save_test {
 protected:
  // The old file, then the save of "1 7" under the file's state set up by hold
  // (which returns what to release afterwards).
  template <typename Hold>
  Outcome save_with(Hold hold) {
    std::ofstream(file, std::ios::binary) << "old text\n";
    auto release = hold();
    Outcome o;
    o.error = lcg_app::save_text_file(utf8(file), "1 7");
    release();
    o.text = slurp(file);
    o.entries = entries();
    return o;
  }
  bool starts_and_ends(const std::optional<std::string>& error, const std::string& start) {
    const std::string end = ": " + lcg_random::quote_text(utf8(file));
    return error && error->rfind(start, 0) == 0 && error->size() > start.size() + end.size() &&
           error->compare(error->size() - end.size(), end.size(), end) == 0;
  }
  fs::path file = dir / "w.txt";
  void SetUp() override {
    save_test::SetUp();
    file = dir / "w.txt";
  }
};

TEST_F(windows_save_test, replacement_keeps_the_files_attributes) {
  const auto o = save_with([&] {
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    return [] {};
  });
  EXPECT_EQ(o.error, std::nullopt);
  EXPECT_EQ(o.text, "1 7\r\n");
  EXPECT_EQ(o.entries, 1u);  // no temporary or backup file
  EXPECT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(windows_save_test, a_read_only_file_is_refused_with_the_systems_message) {
  const auto o = save_with([&] {
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    return [&] { SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL); };
  });
  EXPECT_TRUE(starts_and_ends(o.error, "[WinError 5] ")) << o.error.value_or("saved");
  EXPECT_EQ(o.text, "old text\n");
  EXPECT_EQ(o.entries, 1u);
}

TEST_F(windows_save_test, a_file_open_without_write_sharing_is_refused) {
  HANDLE h = INVALID_HANDLE_VALUE;
  const auto o = save_with([&] {
    h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    return [&] { CloseHandle(h); };
  });
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(starts_and_ends(o.error, "[WinError 32] ")) << o.error.value_or("saved");
  EXPECT_EQ(o.text, "old text\n");
  EXPECT_EQ(o.entries, 1u);
}

TEST_F(windows_save_test, a_file_open_for_writing_but_not_renaming_is_written_in_place) {
  // Another program shares writes but not deletion: no replacement, and no
  // temporary or backup file left over.
  const auto o = save_with([&] {
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           0, nullptr);
    return [h] { CloseHandle(h); };
  });
  EXPECT_EQ(o.error, std::nullopt);
  EXPECT_EQ(o.text, "1 7\r\n");
  EXPECT_EQ(o.entries, 1u);
}

TEST_F(windows_save_test, failures_report_the_system_error_and_path) {
  file = dir / "missing" / "a.txt";
  EXPECT_TRUE(starts_and_ends(lcg_app::save_text_file(utf8(file), "1 1"), "[WinError 3] "));
  file = dir;
  EXPECT_TRUE(starts_and_ends(lcg_app::save_text_file(utf8(file), "1 1"), "[WinError 5] "));
  EXPECT_EQ(entries(), 0u);
}
#endif

#if !defined(_WIN32)
// File modes, owners and the system's error texts: POSIX.
TEST_F(save_test, replaces_an_existing_file_keeping_its_mode) {
  const fs::path file = dir / "old.txt";
  std::ofstream(file) << "old content that is longer than the new one\n";
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(lcg_app::save_text_file(utf8(file), "1 5"), std::nullopt);
  EXPECT_EQ(slurp(file), "1 5\n");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(save_test, failures_report_the_system_error) {
  struct Row {
    fs::path path;
    std::string expected;
  };
  const Row rows[] = {
      {dir / "missing" / "a.txt", "[Errno 2] No such file or directory: '" + utf8(dir / "missing" / "a.txt") + "'"},
      {dir, "[Errno 21] Is a directory: '" + utf8(dir) + "'"},
      {"/dev/full", "[Errno 28] No space left on device"},
  };
  for (const auto& row : rows) EXPECT_EQ(lcg_app::save_text_file(utf8(row.path), "1 1"), row.expected);
  EXPECT_EQ(entries(), 0u);
}

TEST_F(save_test, failed_replacement_leaves_the_old_file) {
  const fs::path file = dir / "keep.txt";
  const std::string old = "1 1\n2 2\n";
  std::ofstream(file) << old;
  // A file-size limit makes the write fail for root too.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  const auto error = lcg_app::save_text_file(utf8(file), std::string(100000, '7'));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, SIG_DFL);

  EXPECT_EQ(error, "[Errno 27] File too large");
  EXPECT_EQ(slurp(file), old);
  EXPECT_EQ(entries(), 1u);  // the temporary file is gone
}

TEST_F(save_test, folder_without_room_for_a_temporary_file_is_written_in_place) {
  const fs::path file = dir / "in_place.txt";
  std::ofstream(file) << "old\n";
  // The folder admits no new file, the file itself may be written. Root passes
  // every permission check, so it acts as nobody for the file system here.
  fs::permissions(file, fs::perms::all);
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  const bool as_root = ::geteuid() == 0;
  if (as_root) {
    ::setfsuid(65534);
  } else {
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
  }
  const auto error = lcg_app::save_text_file(utf8(file), "1 9");
  if (as_root) {
    ::setfsuid(0);
  } else {
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add);
  }
  EXPECT_EQ(error, std::nullopt);
  EXPECT_EQ(slurp(file), "1 9\n");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(save_test, a_read_only_file_is_refused_and_kept) {
  const fs::path file = dir / "readonly.txt";
  std::ofstream(file) << "keep me\n";
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ::chown(file.c_str(), 65534, static_cast<gid_t>(-1));  // nobody's own file, still mode 444
  fs::permissions(dir, fs::perms::all);
  const auto error = as_nobody([&] { return lcg_app::save_text_file(utf8(file), "1 1"); });
  EXPECT_EQ(error, "[Errno 13] Permission denied: '" + utf8(file) + "'");
  EXPECT_EQ(slurp(file), "keep me\n");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(save_test, another_owners_writable_file_in_a_sticky_folder_is_saved_in_place) {
  // As in /tmp: everyone may create files, only owners may rename or remove theirs.
  const fs::path file = dir / "shared.txt";
  std::ofstream(file) << "old text\n";
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  fs::permissions(dir, fs::perms::all | fs::perms::sticky_bit);
  struct stat before {};
  ::stat(file.c_str(), &before);
  const auto error = as_nobody([&] { return lcg_app::save_text_file(utf8(file), "1 3"); });
  EXPECT_EQ(error, std::nullopt);
  EXPECT_EQ(slurp(file), "1 3\n");
  struct stat after {};
  ::stat(file.c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, so the same owner
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(save_test, a_failed_rename_reports_its_own_error) {
  const fs::path file = dir / "r.txt";
  std::ofstream(file) << "old\n";
  const auto save = [&](int err) {
    fail_rename_with = err;
    auto r = lcg_app::save_text_file(utf8(file), "1 4");
    fail_rename_with = 0;
    return r;
  };
  EXPECT_EQ(save(EIO), "[Errno 5] Input/output error");
  EXPECT_EQ(slurp(file), "old\n");
  EXPECT_EQ(entries(), 1u);
  // Refused on permission grounds: the file is written in place instead.
  EXPECT_EQ(save(EPERM), std::nullopt);
  EXPECT_EQ(slurp(file), "1 4\n");
  EXPECT_EQ(entries(), 1u);
}

#endif

}  // namespace
