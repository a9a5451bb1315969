#include "cli.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "batch_writer.h"
#include "entropy.h"
#include "isa.h"
#include "lcg.h"
#include "options.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#ifndef LCG_VERSION
#define LCG_VERSION "1.0.0"
#endif

namespace lcg_random {

namespace {

constexpr const char* PROGRAM = "lcg_random";
constexpr const char* HELP_HINT = "请用 'lcg_random --help' 查看全部选项。\n";

// Whether the failed write met a reader that went away (| head). Linux ends
// such a writer by SIGPIPE unless ignored, then EPIPE; Windows reports the
// closed pipe as EINVAL or EPIPE with ERROR_NO_DATA or ERROR_BROKEN_PIPE, and
// Wine as EINVAL with ERROR_PIPE_NOT_CONNECTED.
bool reader_gone(int e) {
#if defined(_WIN32)
  const DWORD w = GetLastError();
  return (e == EPIPE || e == EINVAL) &&
         (w == ERROR_NO_DATA || w == ERROR_BROKEN_PIPE || w == ERROR_PIPE_NOT_CONNECTED);
#else
  return e == EPIPE;
#endif
}

// Reports a failed write to out (errno tells why) and gives the exit status.
// A reader that went away wanted no more: that ends quietly, though not as a
// success.
int write_failed(std::FILE* err) {
  const int e = errno;
  if (!reader_gone(e)) std::fprintf(err, "%s: 写入标准输出失败: %s [errno %d]\n", PROGRAM, std::strerror(e), e);
  return 1;
}

int print_text(const std::string& text, std::FILE* out, std::FILE* err) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0)
    return write_failed(err);
  return 0;
}

// Draws and prints the batch, streaming: values go out block by block.
bool print_batch(const Options& o, LCG& gen, BatchWriter& writer) {
  // 32 KiB of values: each call's fixed work (a wide path's set-up, and its
  // lines after its last whole block) is spread over twice the lines of 2048
  // values (numbered lines 0.98 of the time); 8192 were slower again.
  constexpr std::int64_t BLOCK = 4096;
  std::int64_t values[BLOCK];
  const auto range = BatchWriter::range_of(o.lo, o.hi);
  if (o.unique) {
    // The window's no-repeat loop, its values handed on a block at a time;
    // a failed write leaves the rest undrawn.
    bool ok = true;
    gen.for_each_unique(o.count, o.lo, o.hi, [&](const std::int64_t* fresh, std::size_t n) {
      return ok = writer.put(fresh, n, range);
    });
    return ok;
  }
  for (std::int64_t done = 0; done < o.count;) {
    const std::int64_t n = std::min(BLOCK, o.count - done);
    gen.fill(values, static_cast<std::size_t>(n), o.lo, o.hi);
    if (!writer.put(values, static_cast<std::size_t>(n), range)) return false;
    done += n;
  }
  return true;
}

}  // namespace

int run_cli(int argc, char** argv, std::FILE* out, std::FILE* err) {
  Options o;
  try {
    o = parse_options(argc, argv);
  } catch (const UsageError& e) {
    std::fputs(USAGE, err);
    std::fprintf(err, "%s: 错误: %s\n%s", PROGRAM, e.message.c_str(), HELP_HINT);
    return 2;
  }
  if (o.help) return print_text(help_text(), out, err);
  // The second line names the hot loops' path in use, for bug reports.
  if (o.version)
    return print_text(std::string(PROGRAM) + " " + LCG_VERSION + "\n路径: " + isa_name(active_isa()) + "\n", out, err);

  std::optional<LCG> gen;
  try {
    gen = o.seed ? LCG(*o.seed) : LCG();
  } catch (const EntropyError& e) {
    std::fprintf(err, "%s: 错误: %s\n", PROGRAM, e.what());
    return 1;
  }
  if (o.print_seed) {
    // The seed in canonical form (1_000 as 1000), or for an entropy run the
    // starting state: either, given to --seed, repeats the batch.
    const std::string seed = o.seed ? o.seed->canonical() : std::to_string(gen->x());
    std::fprintf(err, "%s\n", seed.c_str());
    std::fflush(err);
  }
  gen->discard(o.skip);

  BatchWriter writer(out, o.numbered, o.width, o.numbered ? *o.skip_lines : 0);
  errno = 0;
  if (print_batch(o, *gen, writer) && writer.flush()) return 0;
  return write_failed(err);
}

}  // namespace lcg_random
