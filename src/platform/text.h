#pragma once
// Text encoding, case folding and locale ordering. Inside the program text is
// UTF-8; files are 8-bit text in the ANSI code page and are decoded at the edge.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kirsal {

/// A single-byte ANSI code page (or UTF-8, passed through unchanged).
/// Decoding maps each byte to one character; encoding maps back, and a
/// character the code page lacks becomes "?". Every byte round-trips.
class Codec {
 public:
  /// The code page by name: an iconv name on Linux, "ACP" or a number on
  /// Windows. nullopt when the name is unknown or not a single-byte code page.
  static std::optional<Codec> by_name(const std::string& name);
  /// The system's ANSI code page: CP_ACP on Windows; on Linux
  /// KIRSAL_CODEPAGE when set, else Windows-1250.
  static std::optional<Codec> system();
  /// The name system() uses (for messages).
  static std::string system_name();

  const std::string& name() const { return name_; }
  bool is_utf8() const { return utf8_; }

  std::string decode(std::string_view bytes) const;
  void decode_append(std::string_view bytes, std::string& out) const;
  std::string encode(std::string_view utf8) const;

  /// True when bytes below 0x80 decode to themselves, every other byte to a
  /// character beyond ASCII, and no such character folds to ASCII: then
  /// cleaning, splitting and searching ASCII keys may work on the raw bytes.
  bool ascii_keys_exact() const { return ascii_keys_exact_; }

  /// For byte scans: the ASCII letter or digit that byte `b` folds to, or 0.
  /// Exact for single-byte code pages: "nam0" may be searched byte by byte.
  unsigned char folded_ascii(unsigned char b) const { return folded_ascii_[b]; }

  /// Builds a codec from the decoded character of every byte (0 marks a
  /// byte the code page leaves undefined; it decodes to U+0080 + (b - 0x80)).
  static Codec from_table(std::string name, const std::array<char32_t, 256>& table);
  static Codec utf8_passthrough(std::string name);

 private:
  std::string name_;
  bool utf8_ = false;
  bool ascii_identity_ = true;  // bytes below 0x80 decode to themselves
  bool ascii_keys_exact_ = true;
  std::array<std::string, 256> decoded_;    // UTF-8 of each byte
  std::shared_ptr<const void> encode_map_;  // char32_t -> byte
  std::array<unsigned char, 256> folded_ascii_{};
};

/// Simple Unicode case folding of each character (ICU u_foldCase or the same
/// table). Bytes that are not valid UTF-8 pass unchanged.
std::string fold_case(std::string_view utf8);
/// fold_case(utf8) appended to `out`.
void fold_case_append(std::string_view utf8, std::string& out);
/// When `s` is all ASCII: fold_case(s) written to out[0, s.size()), and true.
/// Else false, with `out` holding anything.
bool fold_ascii(std::string_view s, char* out);
char32_t fold_char(char32_t c);

bool equals_ci(std::string_view a, std::string_view b);
/// True when the first characters of `s` equal `prefix`, ignoring case.
bool starts_with_ci(std::string_view s, std::string_view prefix);
bool ends_with_ci(std::string_view s, std::string_view suffix);
bool contains_ci(std::string_view s, std::string_view needle);

/// The user's locale collation, ignoring case (ICU at secondary strength; on
/// Windows CompareStringEx with NORM_IGNORECASE).
class Collation {
 public:
  /// The locale named by LC_ALL, else LC_COLLATE, else LANG; Polish when none.
  static std::unique_ptr<Collation> for_user_locale();
  virtual ~Collation() = default;
  /// <0, 0, >0
  virtual int compare(std::string_view a, std::string_view b) const = 0;
  /// Bytes whose memcmp order equals compare()'s order (equal keys iff compare == 0).
  virtual std::string sort_key(std::string_view s) const = 0;
  /// The same ordering in an object of its own, for another thread: one
  /// object is used by one thread at a time.
  virtual std::unique_ptr<Collation> clone() const = 0;
};

}  // namespace kirsal
