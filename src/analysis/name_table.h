#pragma once
// The hash table of a model's names: its lookups by name, and the names of a
// binary model kept once each while it is read.
//
// Hot: every row of every vehicle file is looked up here, and every name of
// every binary model passes here (bench/run.sh). The names are short: they
// are taken eight bytes at a time.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace kirsal {

/// A hash of a name's bytes.
inline std::uint64_t hash_of(std::string_view s) {
  constexpr std::uint64_t kMul = 0xff51afd7ed558ccdull;
  const char* p = s.data();
  const std::size_t n = s.size();
  std::uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
  auto mix = [&](std::uint64_t w) {
    h = (h ^ w) * kMul;
    h ^= h >> 32;
  };
  // Eight bytes at a time, the last eight overlapping the ones before; a
  // shorter name as its first four and last four bytes, or byte by byte.
  if (n >= 8) {
    std::uint64_t w;
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      std::memcpy(&w, p + i, 8);
      mix(w);
    }
    std::memcpy(&w, p + n - 8, 8);
    mix(w);
  } else if (n >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    mix(first | (std::uint64_t{last} << 32));
  } else {
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < n; ++i)
      w |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    mix(w);
  }
  h *= 0xc4ceb9fe1a85ec53ull;
  return h ^ (h >> 29);
}

/// Open addressing on names: a slot holds part of the name's hash, so that
/// most slots of other names are passed without comparing. The names
/// themselves stay where their owner keeps them, given by `name_of(sub)`.
class NameTable {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t sub = 0;  // submodel + 1, 0 free
  };
  bool empty() const { return slots_.empty(); }
  std::size_t size() const { return slots_.size(); }
  /// Room for about `names` names, at most half the slots taken.
  void reset(std::size_t names) {
    std::size_t size = 16;
    while (size < names * 2) size *= 2;
    slots_.assign(size, {});
  }
  /// The submodel named `name`; when there is none, `sub` is entered for it
  /// and npos returned.
  template <typename NameOf>
  std::size_t find_or_add(std::string_view name, std::size_t sub, const NameOf& name_of) {
    const std::uint64_t h = hash_of(name);
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = h & mask;; s = (s + 1) & mask) {
      Slot& slot = slots_[s];
      if (slot.sub == 0) {
        slot = {tag, static_cast<std::uint32_t>(sub + 1)};
        return kNone;
      }
      if (slot.tag == tag && name_of(slot.sub - 1) == name) return slot.sub - 1;
    }
  }
  /// The submodel named `name`, or kNone.
  template <typename NameOf>
  std::size_t find(std::string_view name, const NameOf& name_of) const {
    const std::uint64_t h = hash_of(name);
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = h & mask; slots_[s].sub != 0; s = (s + 1) & mask) {
      const Slot& slot = slots_[s];
      if (slot.tag == tag && name_of(slot.sub - 1) == name) return slot.sub - 1;
    }
    return kNone;
  }
  /// Twice the slots, the names in them entered again.
  template <typename NameOf>
  void grow(const NameOf& name_of) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(2 * old.size(), {});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& o : old) {
      if (o.sub == 0) continue;
      std::size_t s = hash_of(name_of(o.sub - 1)) & mask;
      while (slots_[s].sub != 0) s = (s + 1) & mask;
      slots_[s] = o;
    }
  }

 private:
  std::vector<Slot> slots_;
};

}  // namespace kirsal
