// The parameter stage of the window: entry texts in, validated run parameters
// or the one message of the first problem out. No widgets involved.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "int_text.h"

namespace lcg_app {

inline constexpr std::int64_t MAX_N = 1000000;      // largest count
inline constexpr std::int64_t GLOBAL_LO = 1;        // smallest range bound
inline constexpr std::int64_t GLOBAL_HI = 99999999; // largest range bound (M - 8)

// Validated parameters of one run: 1 <= count <= MAX_N,
// GLOBAL_LO <= lo <= hi <= GLOBAL_HI, and count <= hi - lo + 1 unless allow_dup.
struct GenerateParams {
  std::int64_t count = 0;
  std::int64_t lo = 0;
  std::int64_t hi = 0;
  bool allow_dup = false;
  std::optional<lcg_random::IntText> seed;  // absent: seed from entropy
};

// The entries whose text a message can be about.
enum class Field { none, count, lo, hi, seed };

// A failed check; what() is the complete message for the user, in UTF-8, and
// field the entry to correct (none when no single entry is at fault).
class InputError : public std::runtime_error {
 public:
  explicit InputError(const std::string& message, Field field = Field::none)
      : std::runtime_error(message), field(field) {}
  Field field;
};

// Strips the integer syntax's white space plus U+001C..U+001F from both ends.
std::string_view trim_entry(std::string_view text);

// Reads one entry named name: trimmed, not empty, an integer, within the
// optional bounds. Throws InputError with the message for the first failure.
lcg_random::IntText _read_int(std::string_view var, std::string_view name,
                              std::optional<std::int64_t> lo = std::nullopt,
                              std::optional<std::int64_t> hi = std::nullopt);

// Checks the four entry texts (UTF-8) and the check box in a fixed order and
// gives the run's parameters, or throws InputError for the first problem.
GenerateParams read_params(std::string_view count_text, std::string_view lo_text,
                           std::string_view hi_text, std::string_view seed_text, bool allow_dup);

// UTF-16 to UTF-8, keeping an unpaired surrogate as its 3-byte form so that
// quoting can show it instead of losing it.
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace lcg_app
