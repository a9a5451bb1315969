// read_params on four arbitrary texts and a flag: parameters within their
// limits, or one InputError with a message; nothing else.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "params.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool allow_dup = data[0] & 1;
  // The rest: four texts separated by NUL bytes (missing ones are empty).
  std::vector<std::string> texts(4);
  std::size_t field = 0;
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0 && field < 3) {
      ++field;
      continue;
    }
    texts[field] += static_cast<char>(data[i]);
  }
  try {
    const auto p = lcg_app::read_params(texts[0], texts[1], texts[2], texts[3], allow_dup);
    check(p.count >= 1 && p.count <= lcg_app::MAX_N, "count limits");
    check(p.lo >= lcg_app::GLOBAL_LO && p.hi <= lcg_app::GLOBAL_HI && p.lo <= p.hi, "range limits");
    check(p.allow_dup || p.count <= p.hi - p.lo + 1, "capacity");
    check(p.allow_dup == allow_dup, "flag");
    if (p.seed) check(p.seed->digits().size() <= lcg_random::IntText::MAX_DIGITS, "seed digits");
  } catch (const lcg_app::InputError& e) {
    check(std::string(e.what()).size() > 0, "message");
  }
  return 0;
}
