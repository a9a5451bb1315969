/*
 * Runs a program as a child process and returns its exit status and output, with one
 * implementation for Windows and one for POSIX. run_process sends stdout and stderr to files and
 * reads them back after the child has ended, so the child can't block on a pipe that nobody
 * empties. run_process_closing_early gives the child a pipe for stdout, reads a limited number of
 * bytes, closes the pipe and only then waits, with a time limit. The parent has to drop its own
 * copy of the write end before reading, or it would never see the end of the output.
 */
#include "process.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "cli_util.h"

#if defined(_WIN32)
#include <windows.h>

namespace {

// The first call only measures. The length is passed explicitly, so no terminator is counted, and
// an empty s gives an empty result.
std::wstring widen(const std::string& s) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// One argument quoted for CommandLineToArgvW: backslashes double only before a quote.
std::wstring quote_arg(const std::wstring& a) {
  // An empty argument has to be quoted, or it would vanish from the command line.
  if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) return a;
  std::wstring q = L"\"";
  for (std::size_t i = 0;; ++i) {
    std::size_t backslashes = 0;
    while (i < a.size() && a[i] == L'\\') ++i, ++backslashes;
    if (i == a.size()) {
      q.append(backslashes * 2, L'\\');
      break;
    }
    if (a[i] == L'"') {
      // One backslash before a quote becomes three, read back as a backslash and a literal quote.
      q.append(backslashes * 2 + 1, L'\\');
    } else {
      q.append(backslashes, L'\\');
    }
    q += a[i];
  }
  return q + L"\"";
}

std::wstring command_line(const std::vector<std::string>& argv) {
  std::wstring line;
  for (const auto& a : argv) line += (line.empty() ? L"" : L" ") + quote_arg(widen(a));
  return line;
}

HANDLE inheritable_file(const std::wstring& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::wstring temp_path() {
  wchar_t dir[MAX_PATH], name[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  // With 0 as the number, this also creates the file, which reserves the name until it is reopened
  // with CREATE_ALWAYS.
  GetTempFileNameW(dir, L"lcg", 0, name);
  return name;
}

std::string read_file(const std::wstring& path) {
  // Binary mode keeps the child's "\r\n" as written; native_lines gives expected texts the same
  // form.
  std::FILE* f = _wfopen(path.c_str(), L"rb");
  if (f == nullptr) return "";
  std::string s = read_back(f);
  std::fclose(f);
  return s;
}

// Starts argv with stdin from NUL, stdout to out and stderr to a new file at
// err_path; closes this side's out. Gives the process handle.
HANDLE launch(const std::vector<std::string>& argv, HANDLE out, const std::wstring& err_path) {
  HANDLE in = inheritable_file(L"NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE err = inheritable_file(err_path, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  // Not const, because CreateProcessW may write into the command line buffer.
  std::wstring line = command_line(argv);
  // Wine now and then fails a process start with ERROR_INTERNAL_ERROR (seen
  // under a code page 936 prefix, about one start in a thousand); a start
  // that fails so is tried again. Any other failure is the program's.
  BOOL started = FALSE;
  DWORD error = 0;
  for (int attempt = 0; attempt < 5 && !started; attempt++) {
    if (attempt > 0) Sleep(100);
    started =
        CreateProcessW(widen(argv[0]).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    // Saved at once, since later calls such as CloseHandle may overwrite the last error.
    error = started ? 0 : GetLastError();
    if (!started && error != ERROR_INTERNAL_ERROR) break;
  }
  CloseHandle(in);
  CloseHandle(err);
  CloseHandle(out);
  if (!started) {
    throw std::runtime_error("CreateProcess failed for " + argv[0] + " (error " + std::to_string(error) +
                             ", a command line of " + std::to_string(line.size()) + " characters)");
  }
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

// Takes over the process handle and closes it on both paths. On a timeout it kills the process,
// waits until it is gone and returns -1.
int wait_for(HANDLE process, DWORD ms) {
  if (WaitForSingleObject(process, ms) != WAIT_OBJECT_0) {
    TerminateProcess(process, 255);
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
    return -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return static_cast<int>(code);
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv, const std::string& stdout_path) {
  const std::wstring out_path = stdout_path.empty() ? temp_path() : widen(stdout_path);
  const std::wstring err_path = temp_path();
  const HANDLE process = launch(argv, inheritable_file(out_path, GENERIC_WRITE, CREATE_ALWAYS), err_path);
  ProcessResult r;
  r.status = wait_for(process, INFINITE);
  if (stdout_path.empty()) {
    r.out = read_file(out_path);
    DeleteFileW(out_path.c_str());
  }
  r.err = read_file(err_path);
  DeleteFileW(err_path.c_str());
  return r;
}

ProcessResult run_process_closing_early(const std::vector<std::string>& argv, std::size_t bytes) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  CreatePipe(&read_end, &write_end, &sa, 0);
  // The child must not inherit the read end: it would keep the pipe open for reading, and its
  // writes would not fail after this side closes.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  const std::wstring err_path = temp_path();
  const HANDLE process = launch(argv, write_end, err_path);
  ProcessResult r;
  r.out.resize(bytes);
  DWORD got = 0, total = 0;
  // A read may return less than asked for; it fails once the child has closed its end and the pipe
  // is empty.
  while (total < bytes && ReadFile(read_end, r.out.data() + total, static_cast<DWORD>(bytes - total), &got, nullptr))
    total += got;
  r.out.resize(total);
  // Must come before the wait: a child blocked on a full pipe gets a write error and can go on to
  // end.
  CloseHandle(read_end);
  r.status = wait_for(process, 60000);
  r.err = read_file(err_path);
  DeleteFileW(err_path.c_str());
  return r;
}

std::string native_lines(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace {

// Destroys actions whether or not the start succeeds. args points into argv's strings, and argv[0]
// is used as a path, with no PATH search.
pid_t spawn(const std::vector<std::string>& argv, posix_spawn_file_actions_t* actions) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(actions);
  if (rc != 0) throw std::runtime_error("posix_spawn failed for " + argv[0]);
  return pid;
}

// A child killed by signal 9 gives 137.
int status_of(int wstatus) { return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus); }

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv, const std::string& stdout_path) {
  char out_tmpl[] = "/tmp/lcg_outXXXXXX";
  char err_tmpl[] = "/tmp/lcg_errXXXXXX";
  const int out_fd = mkstemp(out_tmpl);
  const int err_fd = mkstemp(err_tmpl);
  if (out_fd < 0 || err_fd < 0) throw std::runtime_error("mkstemp failed");
  close(out_fd);
  close(err_fd);
  const std::string out_path = stdout_path.empty() ? out_tmpl : stdout_path;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Opened without O_CREAT, so a stdout_path given by the caller must already exist; the temporary
  // files were created by mkstemp.
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_tmpl, O_WRONLY | O_TRUNC, 0);
  const pid_t pid = spawn(argv, &actions);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);

  ProcessResult r;
  r.status = status_of(wstatus);
  if (stdout_path.empty()) r.out = slurp(out_tmpl);
  r.err = slurp(err_tmpl);
  std::remove(out_tmpl);
  std::remove(err_tmpl);
  return r;
}

ProcessResult run_process_closing_early(const std::vector<std::string>& argv, std::size_t bytes) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  char err_tmpl[] = "/tmp/lcg_errXXXXXX";
  close(mkstemp(err_tmpl));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  // Otherwise the child would itself hold a reader, and closing fds[0] below would not break the
  // pipe.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, err_tmpl, O_WRONLY | O_TRUNC, 0);
  const pid_t pid = spawn(argv, &actions);
  close(fds[1]);
  ProcessResult r;
  r.out.resize(bytes);
  std::size_t total = 0;
  for (ssize_t got; total < bytes && (got = read(fds[0], r.out.data() + total, bytes - total)) > 0;)
    total += static_cast<std::size_t>(got);
  r.out.resize(total);
  close(fds[0]);
  // A hang check, not a timing test: the programs run here would print for minutes.
  int wstatus = 0;
  pid_t done = 0;
  // 600 polls 100 ms apart make about a minute; waitpid gives 0 while the child is still running.
  for (int i = 0; i < 600 && done == 0; ++i) {
    done = waitpid(pid, &wstatus, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    // Reaps the killed child; -1 then marks the timeout, where status_of would give 137.
    waitpid(pid, &wstatus, 0);
    r.status = -1;
  } else {
    r.status = status_of(wstatus);
  }
  r.err = slurp(err_tmpl);
  std::remove(err_tmpl);
  return r;
}

std::string native_lines(const std::string& s) { return s; }

#endif
