#include "entropy.h"

#include <cerrno>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#include <bcrypt.h>
#else
#include <sys/random.h>
#endif

namespace lcg_random {

namespace {
EntropyReader current_reader = nullptr;
}

void read_system_entropy(unsigned char* out, std::size_t n) {
#if defined(_WIN32)
  const NTSTATUS status =
      BCryptGenRandom(nullptr, out, static_cast<ULONG>(n), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (!BCRYPT_SUCCESS(status))
    throw EntropyError("cannot read the system's entropy source: BCryptGenRandom failed with status " +
                       std::to_string(static_cast<long>(status)));
#else
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = getrandom(out + done, n - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      throw EntropyError("cannot read the system's entropy source (getrandom): " +
                         std::string(std::strerror(err)) + " [errno " + std::to_string(err) + "]");
    }
    done += static_cast<std::size_t>(got);
  }
#endif
}

void read_entropy(unsigned char* out, std::size_t n) {
  if (current_reader != nullptr)
    current_reader(out, n);
  else
    read_system_entropy(out, n);
}

EntropyReader set_entropy_reader(EntropyReader reader) {
  const EntropyReader previous = current_reader;
  current_reader = reader;
  return previous;
}

}  // namespace lcg_random
