// The run stage of the window: validated parameters in, the drawn values and
// the texts that the window shows out. No widgets involved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lcg.h"
#include "params.h"

namespace lcg_app {

inline constexpr std::size_t MAX_DISPLAY = 100000;  // most result lines put on screen

// What one run leaves behind, all texts in UTF-8.
struct RunResult {
  std::vector<std::int64_t> last_results;  // the values in the order drawn
  std::string last_text;     // "i v" lines of all values, LF-joined, no final LF
  std::string last_seed;     // the seed as entered (canonical), or 系统熵真随机
  std::string display_text;  // the first MAX_DISPLAY lines, plus a note when cut
  std::string status_text;   // the one-line summary for the status bar
  // The generator's state before the first draw, 1..M-1: typed as the seed,
  // it repeats the run (also one seeded from entropy).
  std::uint64_t start_state = 0;
};

// Draws the run's values from gen: next_batch when duplicates are allowed,
// otherwise the generator's no-repeat draw (count distinct values, in
// first-drawn order).
std::vector<std::int64_t> draw_values(const GenerateParams& p, lcg_random::LCG& gen);

// The same from a fresh generator with the run's seed. Throws
// lcg_random::EntropyError, before anything is drawn, when the seed is absent
// and the system cannot supply one.
std::vector<std::int64_t> draw_values(const GenerateParams& p);

// Runs the whole stage: times construction and drawing, then builds the texts.
RunResult run_generation(const GenerateParams& p);

// elapsed seconds as milliseconds with exactly two decimals, rounded
// correctly from the double (ties to even).
std::string format_ms(double seconds);

}  // namespace lcg_app
