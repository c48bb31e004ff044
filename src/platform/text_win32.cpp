// Code pages, case folding and collation on Windows.

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <string>

#include "platform/text.h"
#include "platform/utf16_win32.h"

namespace kirsal {

namespace {

// Entries must ascend by `from`, since fold_char finds them by binary search; a character without
// an entry folds to itself.
struct FoldPair {
  char32_t from;
  char32_t to;
};

// The same simple folding as ICU's u_foldCase, so that names match alike on
// Windows and Linux.
constexpr FoldPair kFoldTable[] = {
#include "platform/casefold_table.inc"
};

// A failed query counts as "no", so codec_for refuses a page it can learn nothing about.
bool is_single_byte(UINT code_page) {
  CPINFOEXW info{};
  return GetCPInfoExW(code_page, 0, &info) != 0 && info.MaxCharSize == 1;
}

// UTF-8 leaves before the table is built. A page with longer sequences, such as 932, gives
// nullopt, because 256 entries indexed by one byte cannot describe it.
std::optional<Codec> codec_for(UINT code_page, std::string name) {
  if (code_page == CP_UTF8) return Codec::utf8_passthrough(std::move(name));
  if (!IsValidCodePage(code_page) || !is_single_byte(code_page)) return std::nullopt;
  std::array<char32_t, 256> table{};
  // Byte 0 is skipped: its zeroed entry is already U+0000.
  for (int b = 1; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    wchar_t wide[2] = {};
    // With MB_ERR_INVALID_CHARS an undefined byte makes the call return 0 instead of yielding a
    // substitute character.
    const int n = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, &byte, 1, wide, 2);
    // A byte the code page leaves undefined stays 0 and decodes as U+0080 + (b - 0x80).
    if (n == 1) table[b] = static_cast<char32_t>(wide[0]);
  }
  return Codec::from_table(std::move(name), table);
}

// "1250", "cp1250", "windows-1250": the code page number, or 0.
UINT code_page_number(std::string_view name) {
  // At most one prefix comes off, so "windows-cp1250" fails at the 'c' below.
  for (std::string_view prefix : {"windows-", "cp"}) {
    if (starts_with_ci(name, prefix)) {
      name.remove_prefix(prefix.size());
      break;
    }
  }
  // Five digits give at most 99999, so the sum below cannot overflow.
  if (name.empty() || name.size() > 5) return 0;
  UINT n = 0;
  for (char ch : name) {
    if (ch < '0' || ch > '9') return 0;
    n = n * 10 + static_cast<UINT>(ch - '0');
  }
  return n;
}

class Win32Collation final : public Collation {
 public:
  int compare(std::string_view a, std::string_view b) const override {
    const std::wstring wa = win32::widen(a);
    const std::wstring wb = win32::widen(b);
    const int r = CompareStringEx(LOCALE_NAME_USER_DEFAULT, NORM_IGNORECASE, wa.c_str(), -1,
                                  wb.c_str(), -1, nullptr, nullptr, 0);
    // 0 means the call failed; plain code unit order then still gives a consistent answer.
    if (r == 0) return wa.compare(wb) < 0 ? -1 : (wa == wb ? 0 : 1);
    // The results 1, 2 and 3 become -1, 0 and 1.
    return r - CSTR_EQUAL;
  }

  std::string sort_key(std::string_view s) const override {
    const std::wstring ws = win32::widen(s);
    // The call without a buffer only measures: n is the key's size in bytes, terminator included.
    const int n = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE,
                                ws.c_str(), -1, nullptr, 0, nullptr, nullptr, 0);
    if (n <= 0) return narrow_fallback(ws);
    std::string key(static_cast<std::size_t>(n), '\0');
    // With LCMAP_SORTKEY the destination is a byte array, counted in bytes.
    LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, ws.c_str(), -1,
                  reinterpret_cast<LPWSTR>(key.data()), n, nullptr, nullptr, 0);
    if (!key.empty() && key.back() == '\0') key.pop_back();  // the key's terminator
    return key;
  }

  // The class has no fields, so a new object equals a copy.
  std::unique_ptr<Collation> clone() const override { return std::make_unique<Win32Collation>(); }

 private:
  // Only when the locale gives no key: big-endian UTF-16 orders by code unit.
  static std::string narrow_fallback(const std::wstring& ws) {
    std::string key;
    for (wchar_t w : ws) {
      // High byte first, so that comparing bytes compares code units: U+0141 (01 41) sorts after
      // U+007A (00 7A).
      key += static_cast<char>((w >> 8) & 0xFF);
      key += static_cast<char>(w & 0xFF);
    }
    return key;
  }
};

}  // namespace

char32_t fold_char(char32_t c) {
  const auto it = std::lower_bound(std::begin(kFoldTable), std::end(kFoldTable), c,
                                   [](const FoldPair& p, char32_t v) { return p.from < v; });
  // The search may stop at the next larger entry, hence the equality test.
  return (it != std::end(kFoldTable) && it->from == c) ? it->to : c;
}

std::optional<Codec> Codec::by_name(const std::string& name) {
  if (equals_ci(name, "ACP")) return system();
  if (equals_ci(name, "UTF-8") || equals_ci(name, "UTF8")) return codec_for(CP_UTF8, name);
  const UINT code_page = code_page_number(name);
  // This also refuses a literal "0", which Windows would take as CP_ACP.
  if (code_page == 0) return std::nullopt;
  // "cp65001" arrives here as CP_UTF8 and still gets the passthrough codec.
  return codec_for(code_page, name);
}

std::optional<Codec> Codec::system() { return codec_for(GetACP(), system_name()); }

// Bare digits, a form by_name accepts back.
std::string Codec::system_name() { return std::to_string(GetACP()); }

std::unique_ptr<Collation> Collation::for_user_locale() {
  return std::make_unique<Win32Collation>();
}

}  // namespace kirsal
