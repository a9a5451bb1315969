#include <cstdio>

#include "cli.h"

#if defined(_WIN32)
#include <windows.h>

#include <string>
#include <vector>

// Windows hands the arguments over as UTF-16; the program reads UTF-8, so they
// are converted here rather than through the ANSI code page, which would turn
// any character outside it (a digit of another script, say) into '?'.
int wmain(int argc, wchar_t** wargv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    const int wide = static_cast<int>(std::wcslen(wargv[i]));
    const int n = WideCharToMultiByte(CP_UTF8, 0, wargv[i], wide, nullptr, 0, nullptr, nullptr);
    std::string a(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wargv[i], wide, a.data(), n, nullptr, nullptr);
    args.push_back(std::move(a));
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // A console shows the UTF-8 texts correctly only in its UTF-8 code page;
  // the console's own setting is put back at the end.
  const UINT console_cp = GetConsoleOutputCP();
  if (console_cp != 0) SetConsoleOutputCP(CP_UTF8);
  const int status = lcg_random::run_cli(argc, argv.data(), stdout, stderr);
  if (console_cp != 0) SetConsoleOutputCP(console_cp);
  return status;
}
#else
int main(int argc, char** argv) {
  // Everything goes to standard output in large blocks, each one fwrite;
  // through stdio's buffer of a few KiB each would become two system calls
  // (the buffer's fill, then the rest), so the stream is left unbuffered.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  return lcg_random::run_cli(argc, argv, stdout, stderr);
}
#endif
