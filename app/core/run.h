// The run stage of the window: validated parameters in, the drawn values and
// the texts that the window shows out. No widgets involved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lcg.h"
#include "params.h"

namespace lcg_app {

inline constexpr std::size_t MAX_DISPLAY = 100000;  // most result lines put on screen

// What one run leaves behind, all texts in UTF-8. The numbered text and the
// result area's lines are not kept: numbered_text and ResultLines make them
// from the values when they are needed.
struct RunResult {
  std::vector<std::int64_t> last_results;  // the values in the order drawn
  std::string last_seed;     // the seed as entered (canonical), or 系统熵真随机
  std::string status_text;   // the one-line summary for the status bar
  // The generator's state before the first draw, 1..M-1: typed as the seed,
  // it repeats the run (also one seeded from entropy).
  std::uint64_t start_state = 0;
};

// The numbered text of values: for the i-th value v (from 1) the line "i v",
// lines joined by "\n", no final line break. What Copy and Save hand on.
std::string numbered_text(const std::vector<std::int64_t>& values);

// The values alone, one per line in draw order: what a spreadsheet pastes as
// one column. Lines joined by "\n", no final line break, as numbered_text.
std::string values_text(const std::vector<std::int64_t>& values);
// The same lines with the values in ascending order.
std::string sorted_values_text(const std::vector<std::int64_t>& values);
// Two columns, number and value, a tab between them ("i\tv"): what a
// spreadsheet pastes as two columns.
std::string table_text(const std::vector<std::int64_t>& values);

// The result area's lines for a run's values: the numbered lines of the first
// MAX_DISPLAY values and, when there are more, an empty line and the note
// "… (共 {count} 个，仅显示前 {MAX_DISPLAY} 个)". Lines are formatted when asked
// for; the values are referred to, not copied, and must outlive this object.
class ResultLines {
 public:
  ResultLines() = default;  // no lines
  explicit ResultLines(const std::vector<std::int64_t>* values);

  // The number of lines, the note and the empty line before it included.
  std::size_t size() const { return _shown + (_note.empty() ? 0 : 2); }
  // Line i (0-based) in UTF-8, without a line break.
  std::string line(std::size_t i) const;
  // Whether line i is a numbered line (ASCII, one character a column).
  bool numbered(std::size_t i) const { return i < _shown; }
  // Characters of the longest numbered line.
  std::size_t longest_numbered() const { return _longest; }
  // The note line, empty when every value is shown.
  const std::string& note() const { return _note; }
  // All lines joined by "\n": the text the area shows.
  std::string text() const;

 private:
  const std::vector<std::int64_t>* _values = nullptr;
  std::size_t _shown = 0;
  std::size_t _longest = 0;
  std::string _note;
};

// Draws the run's values from gen: next_batch when duplicates are allowed,
// otherwise the generator's no-repeat draw (count distinct values, in
// first-drawn order).
std::vector<std::int64_t> draw_values(const GenerateParams& p, lcg_random::LCG& gen);
// The same into out, whose storage it reuses.
void draw_values(const GenerateParams& p, lcg_random::LCG& gen, std::vector<std::int64_t>& out);

// The same from a fresh generator with the run's seed. Throws
// lcg_random::EntropyError, before anything is drawn, when the seed is absent
// and the system cannot supply one.
std::vector<std::int64_t> draw_values(const GenerateParams& p);

// Runs the whole stage: times construction and drawing, then builds the texts.
// With storage, the values go into its memory (the last run's, say), taken
// only once the generator has its seed: an entropy failure leaves it whole.
// letting_go, when given, runs just before storage is taken, so that whatever
// still refers to its values can let go of them first.
RunResult run_generation(const GenerateParams& p, std::vector<std::int64_t>* storage = nullptr,
                         const std::function<void()>& letting_go = {});

// elapsed seconds as milliseconds with exactly two decimals, rounded
// correctly from the double (ties to even).
std::string format_ms(double seconds);

}  // namespace lcg_app
