// The operating system's entropy source, behind a seam that tests can replace.
#pragma once

#include <cstddef>
#include <stdexcept>

namespace lcg_random {

// The entropy source could not deliver; what() says why.
class EntropyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Fills out[0..n) with random bytes or throws EntropyError.
using EntropyReader = void (*)(unsigned char* out, std::size_t n);

// Reads from the system: getrandom(2) on Linux, BCryptGenRandom on Windows.
void read_system_entropy(unsigned char* out, std::size_t n);

// Reads through the current reader (the system's unless replaced).
void read_entropy(unsigned char* out, std::size_t n);

// Replaces the reader for this process and returns the previous one;
// nullptr restores the system's. Meant for tests that make entropy fail.
EntropyReader set_entropy_reader(EntropyReader reader);

}  // namespace lcg_random
