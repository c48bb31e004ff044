#pragma once
// Case-insensitive tests of ASCII keys on raw bytes. Exact only for text whose
// bytes beyond ASCII never fold to ASCII (Codec::ascii_keys_exact()).

#include <cstddef>
#include <string_view>

namespace kirsal::ascii {

inline char lower(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch; }

/// `s` begins with `key` (lower case), ignoring ASCII case.
inline bool starts_with_ci(std::string_view s, std::string_view key) {
  if (s.size() < key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i)
    if (lower(s[i]) != key[i]) return false;
  return true;
}

/// `s` is `key` (lower case), ignoring ASCII case.
inline bool equals_ci(std::string_view s, std::string_view key) {
  return s.size() == key.size() && starts_with_ci(s, key);
}

/// `s` holds `key` (lower case, not empty), ignoring ASCII case.
inline bool contains_ci(std::string_view s, std::string_view key) {
  const char first = key[0];
  for (std::size_t i = 0; i + key.size() <= s.size(); ++i)
    if (lower(s[i]) == first && starts_with_ci(s.substr(i), key)) return true;
  return false;
}

}  // namespace kirsal::ascii
