#include "distinct.h"

#include <cstdlib>
#include <new>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace lcg_random {

namespace {

constexpr std::uint64_t EMPTY = ~std::uint64_t{0};

// Small bitmaps come zeroed from the heap (cheaper than a mapping); large ones
// as fresh pages straight from the system: zero, and not touched until used.
constexpr std::size_t SMALL_BITMAP = std::size_t{1} << 18;

void* zeroed_pages(std::size_t bytes) {
  if (bytes <= SMALL_BITMAP) {
    void* p = std::calloc(bytes, 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
#if defined(_WIN32)
  void* p = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (p == nullptr) throw std::bad_alloc();
#else
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
#endif
  return p;
}

void release_pages(void* p, std::size_t bytes) {
  if (bytes <= SMALL_BITMAP) return std::free(p);
#if defined(_WIN32)
  (void)bytes;
  VirtualFree(p, 0, MEM_RELEASE);
#else
  munmap(p, bytes);
#endif
}

std::uint64_t* new_table(std::size_t slots) {
  auto* t = static_cast<std::uint64_t*>(std::malloc(slots * sizeof(std::uint64_t)));
  if (t == nullptr) throw std::bad_alloc();
  for (std::size_t i = 0; i < slots; ++i) t[i] = EMPTY;
  return t;
}

// Fibonacci hashing spreads keys that differ in their high bits only.
std::size_t slot_of(std::uint64_t key, std::size_t mask) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 32) & mask;
}

}  // namespace

DistinctSet::DistinctSet(std::int64_t lo, std::int64_t hi) : _lo(static_cast<std::uint64_t>(lo)) {
  const std::uint64_t last = static_cast<std::uint64_t>(hi) - _lo;  // span - 1
  if (last < NARROW_SPAN) {
    _bits_bytes = static_cast<std::size_t>((last / 64 + 1) * sizeof(std::uint64_t));
    _bits = static_cast<std::uint64_t*>(zeroed_pages(_bits_bytes));
  } else {
    _mask = 1023;
    _table = new_table(_mask + 1);
  }
}

DistinctSet::~DistinctSet() {
  if (_bits != nullptr) release_pages(_bits, _bits_bytes);
  std::free(_table);
}

bool DistinctSet::_insert_hashed(std::uint64_t key) {
  if (key == EMPTY) {
    if (_has_empty_key) return false;
    _has_empty_key = true;
    ++_size;
    return true;
  }
  for (std::size_t i = slot_of(key, _mask);; i = (i + 1) & _mask) {
    if (_table[i] == key) return false;
    if (_table[i] == EMPTY) {
      _table[i] = key;
      // At most half full keeps probe runs short.
      if (++_size * 2 > _mask) _grow();
      return true;
    }
  }
}

void DistinctSet::_grow() {
  const std::size_t old_slots = _mask + 1;
  std::uint64_t* old = _table;
  _mask = old_slots * 2 - 1;
  _table = new_table(old_slots * 2);
  for (std::size_t j = 0; j < old_slots; ++j) {
    if (old[j] == EMPTY) continue;
    std::size_t i = slot_of(old[j], _mask);
    while (_table[i] != EMPTY) i = (i + 1) & _mask;
    _table[i] = old[j];
  }
  std::free(old);
}

std::size_t DistinctSet::insert_new(const std::int64_t* in, std::size_t n, std::int64_t* out, std::size_t room,
                                    std::size_t* copied) {
  std::size_t taken = 0, kept = 0;
  if (_bits != nullptr) {
    // Copies of the members: the stores below could otherwise alias them.
    const std::uint64_t lo = _lo;
    std::uint64_t* const bits = _bits;
    const auto keep_if_new = [&](std::int64_t v) {
      const std::uint64_t i = static_cast<std::uint64_t>(v) - lo;
      std::uint64_t& word = bits[i / 64];
      const std::uint64_t bit = std::uint64_t{1} << (i % 64);
      const std::uint64_t before = word;
      word = before | bit;
      out[kept] = v;  // kept < room: a slot of out; it stays only when v is new
      kept += (before & bit) == 0;
    };
    if (room >= n) {
      // Every value fits: no check of the room in the loop.
      for (; taken < n; ++taken) keep_if_new(in[taken]);
    } else {
      for (; taken < n && kept < room; ++taken) keep_if_new(in[taken]);
    }
    _size += kept;
  } else {
    for (; taken < n && kept < room; ++taken)
      if (_insert_hashed(static_cast<std::uint64_t>(in[taken]) - _lo)) out[kept++] = in[taken];
  }
  *copied = kept;
  return taken;
}

}  // namespace lcg_random
