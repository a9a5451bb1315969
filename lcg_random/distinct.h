// DistinctSet: the membership test of the no-repeat draw, sized by what is
// drawn, not by the range.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lcg_random {

// A set of integers of the closed range lo..hi (lo <= hi). Narrow ranges get
// one bit per value in memory that the system zeroes lazily, so setting it up
// costs nothing and only the pages of values drawn are ever touched; wide
// ranges (more than NARROW_SPAN values) get an open-addressing hash table
// that grows with the values inserted. Not copyable: it owns a large block.
class DistinctSet {
 public:
  static constexpr std::uint64_t NARROW_SPAN = std::uint64_t{1} << 28;  // a 32 MiB bitmap at most

  DistinctSet(std::int64_t lo, std::int64_t hi);
  ~DistinctSet();
  DistinctSet(const DistinctSet&) = delete;
  DistinctSet& operator=(const DistinctSet&) = delete;

  // Adds v (within lo..hi); true when it was not in the set before.
  bool insert(std::int64_t v) {
    const std::uint64_t i = static_cast<std::uint64_t>(v) - _lo;
    if (_bits != nullptr) {
      std::uint64_t& word = _bits[i / 64];
      const std::uint64_t bit = std::uint64_t{1} << (i % 64);
      const bool fresh = (word & bit) == 0;
      word |= bit;
      _size += fresh;
      return fresh;
    }
    return _insert_hashed(i);
  }

  // Inserts in[0], in[1], ... in order, copying each value not held before
  // to out, until n values are taken or room values copied. Returns how many
  // values were taken; *copied receives how many were copied. For narrow
  // ranges without a branch on the outcome: whether a drawn value is new is
  // as good as random, and a mispredicted branch costs more than a store.
  std::size_t insert_new(const std::int64_t* in, std::size_t n, std::int64_t* out, std::size_t room,
                         std::size_t* copied);

  // The number of distinct values inserted.
  std::size_t size() const { return _size; }

 private:
  bool _insert_hashed(std::uint64_t key);
  void _grow();

  std::uint64_t _lo;
  std::size_t _size = 0;
  std::uint64_t* _bits = nullptr;   // narrow ranges
  std::size_t _bits_bytes = 0;
  std::uint64_t* _table = nullptr;  // wide ranges: keys v - lo, EMPTY for a free slot
  std::size_t _mask = 0;
  bool _has_empty_key = false;      // whether the key equal to EMPTY is held
};

}  // namespace lcg_random
