// The command line's options: what they are, how they are read, and the help.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "int_text.h"
#include "lcg.h"

namespace lcg_random {

// One invocation's settings, all checked.
struct Options {
  std::int64_t count = 10;
  std::int64_t lo = 1;
  std::int64_t hi = RANGE_HI;  // lo <= hi
  std::optional<IntText> seed;  // absent: seed from entropy
  bool unique = false;          // no repeats, as the window's no-repeat mode
  bool numbered = false;        // "i v" lines, as the window's saved file
  unsigned width = 8;           // right-align values in this many characters
  std::uint64_t skip = 0;       // draws to discard first, reduced modulo the period
  // The draws discarded as given, while that fits: numbered lines start after
  // it, so parts of a numbered stream join.
  std::optional<std::int64_t> skip_lines = 0;
  bool print_seed = false;      // the seed in effect to standard error first
  bool help = false;            // print the help and stop
  bool version = false;         // print the version and stop
};

// A usage error; message is the complete text after "lcg_random: 错误: ".
struct UsageError {
  std::string message;
};

// Largest --width: wide enough for any use, small enough that a line fits the
// output buffer many times over.
inline constexpr unsigned MAX_WIDTH = 1000;

// Reads argv[1..argc) by the GNU conventions: "--name value", "--name=value",
// a unique prefix of a long name (with "--s" kept for --seed), short options
// that may be bundled ("-un5"), "--" to end the options. A separate argument
// is taken as a value unless it starts with '-' and is not a hyphen followed
// by decimal digits only (so "--min -20" works and "--count --seed" is a
// missing value). The last repeat of an option counts. Throws UsageError.
Options parse_options(int argc, char** argv);

// The usage line, and the whole help page, in UTF-8.
extern const char* const USAGE;
std::string help_text();

}  // namespace lcg_random
