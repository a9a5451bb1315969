// The command-line program in process on arbitrary argument vectors: exit
// status 0, 1 or 2, and status 2 never leaves anything on standard output.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "cli.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Arguments separated by NUL bytes, at most 16 of them.
  std::vector<std::string> args{"lcg_random"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
      if (args.size() > 16) break;
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (args.size() <= 16) args.push_back(current);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Small in-memory streams: a huge count fails its first block write (status 1)
  // instead of running for ever.
  static char out_buf[8192], err_buf[1 << 16];
  std::FILE* out = fmemopen(out_buf, sizeof out_buf, "w");
  std::FILE* err = fmemopen(err_buf, sizeof err_buf, "w");
  const int status = lcg_random::run_cli(static_cast<int>(args.size()), argv.data(), out, err);
  std::fflush(out);
  const long written = std::ftell(out);
  std::fclose(out);
  std::fclose(err);
  check(status == 0 || status == 1 || status == 2, "exit status");
  if (status == 2) check(written == 0, "nothing on standard output after a usage error");
  return 0;
}
