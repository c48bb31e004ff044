#pragma once
// Every kind of vehicle-file entry the reader recognises, in one table: how
// its line is recognised, and which table its rows go to. The value is always
// the line's second piece (or the piece after a "{"). The readers' prefilters
// (the letter pairs the byte scanner marks, the first letters worth a look,
// "may this line give a row") are derived from this table; a new kind of
// entry is one row here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/ascii_ci.h"
#include "analysis/oczysc_linie.h"
#include "analysis/wpisy_mmd.h"
#include "platform/byte_scan.h"

namespace kirsal {

enum class Rozpoznanie : std::uint8_t {
  kKluczWLinii,    // the line holds `klucz` anywhere
  kSlowoWSrodku,   // a piece is `klucz`, with a piece before it and one after it
  kPoczatekLinii,  // the first piece begins with `klucz`, ends with `konczy` and holds `zawiera`
};

enum class Cel : std::uint8_t {
  kModelGlowny,  // a model's name: the first one in the file counts
  kModelKabiny1,
  kModelKabiny2,
  kModelKabiny0,
  kRuch,    // a moving part, checked by the cabs of its section
  kLampka,  // a lamp: rows value + "_on" and value + "_off", checked by the cabs of its section
  kAnim,    // an animation prefix, checked against the main model
};
inline constexpr int kLiczbaCeli = 7;
/// A set of targets, bit Cel.
using Cele = std::uint8_t;
inline constexpr Cele bit(Cel c) { return static_cast<Cele>(1u << static_cast<int>(c)); }

struct RodzajWpisu {
  Rozpoznanie jak;
  std::string_view klucz;  // lower-case ASCII, compared ignoring ASCII case
  Cel cel;
  std::string_view konczy = {};
  std::string_view zawiera = {};
};

inline constexpr RodzajWpisu kRodzajeWpisow[] = {
    {Rozpoznanie::kKluczWLinii, "models:", Cel::kModelGlowny},
    {Rozpoznanie::kKluczWLinii, "cab1model:", Cel::kModelKabiny1},
    {Rozpoznanie::kKluczWLinii, "cab2model:", Cel::kModelKabiny2},
    {Rozpoznanie::kKluczWLinii, "cab0model:", Cel::kModelKabiny0},
    {Rozpoznanie::kSlowoWSrodku, "mov", Cel::kRuch},
    {Rozpoznanie::kSlowoWSrodku, "rot", Cel::kRuch},
    {Rozpoznanie::kPoczatekLinii, "i-", Cel::kLampka, ":"},
    {Rozpoznanie::kPoczatekLinii, "anim", Cel::kAnim, {}, "prefix:"},
};

// ---- Derived from the table.

constexpr bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z'); }

/// Where a key that may stand anywhere in a line is anchored: the first two
/// letters of its longest run of letters. A line holding the key holds its
/// pair there, and cleaning never makes two letters neighbours, so a line
/// without any anchor pair can give such a row only through its first piece.
constexpr std::size_t kotwica(std::string_view klucz) {
  std::size_t best = 0, best_len = 0;
  for (std::size_t i = 0; i < klucz.size();) {
    if (!is_ascii_letter(klucz[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < klucz.size() && is_ascii_letter(klucz[j])) ++j;
    if (j - i > best_len) best = i, best_len = j - i;
    i = j;
  }
  return best;
}

constexpr bool w_linii(const RodzajWpisu& r) { return r.jak != Rozpoznanie::kPoczatekLinii; }

/// The distinct anchor pairs of the keys that may stand anywhere in a line.
inline constexpr auto kParyKotwic = [] {
  std::array<LetterPair, std::size(kRodzajeWpisow)> all{};
  std::size_t n = 0;
  for (const RodzajWpisu& r : kRodzajeWpisow) {
    if (!w_linii(r)) continue;
    const std::size_t k = kotwica(r.klucz);
    if (k + 1 >= r.klucz.size() || !is_ascii_letter(r.klucz[k + 1])) throw "key without a pair";
    const LetterPair p{r.klucz[k], r.klucz[k + 1]};
    bool seen = false;
    for (std::size_t i = 0; i < n; ++i)
      seen = seen || (all[i].first == p.first && all[i].second == p.second);
    if (!seen) all[n++] = p;
  }
  return std::pair{all, n};
}();

/// Whether a line whose first piece begins with this byte may give a row
/// through that piece alone (any ASCII case).
inline constexpr auto kPierwszeLitery = [] {
  std::array<bool, 256> letters{};
  for (const RodzajWpisu& r : kRodzajeWpisow) {
    if (w_linii(r)) continue;
    const auto c = static_cast<unsigned char>(r.klucz[0]);
    letters[c] = true;
    if (c >= 'a' && c <= 'z') letters[c - 'a' + 'A'] = true;
  }
  return letters;
}();

// ---- Matching, inline: the fast path asks at every line that may give a
// row (bench/run.sh, bench/scan_bench.cpp).

namespace detail {

inline constexpr std::size_t kRodzaje = std::size(kRodzajeWpisow);

// The in-line rows by their anchor pair (in kParyKotwic order), each with
// where its pair lies in its key; and the first-piece rows.
struct Kotwiczone {
  std::size_t wiersz, przesuniecie;
};
inline constexpr auto kWKotwicach = [] {
  std::array<std::array<Kotwiczone, kRodzaje>, kRodzaje> by_pair{};
  std::array<std::size_t, kRodzaje> counts{};
  const auto& [pary, ile] = kParyKotwic;
  for (std::size_t i = 0; i < kRodzaje; ++i) {
    const RodzajWpisu& r = kRodzajeWpisow[i];
    if (!w_linii(r)) continue;
    const std::size_t o = kotwica(r.klucz);
    for (std::size_t k = 0; k < ile; ++k)
      if (pary[k].first == r.klucz[o] && pary[k].second == r.klucz[o + 1])
        by_pair[k][counts[k]++] = {i, o};
  }
  return std::pair{by_pair, counts};
}();

// Per anchor pair, the bytes (lower case) that may follow it in a line that
// holds one of its keys there: most pairs in a line are other words.
inline constexpr auto kPoKotwicy = [] {
  std::array<std::array<bool, 256>, kRodzaje> after{};
  const auto& [by_pair, counts] = kWKotwicach;
  for (std::size_t k = 0; k < kRodzaje; ++k)
    for (std::size_t j = 0; j < counts[k]; ++j) {
      const auto [wiersz, o] = by_pair[k][j];
      const std::string_view key = kRodzajeWpisow[wiersz].klucz;
      if (o + 2 < key.size())
        after[k][static_cast<unsigned char>(key[o + 2])] = true;
      else
        after[k].fill(true);
    }
  return after;
}();

inline constexpr auto kPierwszeKawalki = [] {
  std::array<std::size_t, kRodzaje> rows{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < kRodzaje; ++i)
    if (!w_linii(kRodzajeWpisow[i])) rows[n++] = i;
  return std::pair{rows, n};
}();

inline bool konczy(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace detail

/// Whether a line whose first piece starts `od_pierwszego` (its bytes from
/// there on) may give a row through that piece.
inline bool pierwszy_zasila(std::string_view od_pierwszego) {
  const auto& [rows, n] = detail::kPierwszeKawalki;
  for (std::size_t k = 0; k < n; ++k)
    if (ascii::starts_with_ci(od_pierwszego, kRodzajeWpisow[rows[k]].klucz)) return true;
  return false;
}

/// The targets of the first-piece rows that the first piece `pierwszy`, and
/// `zlozony`, the same case-folded, match.
inline Cele cele_pierwszego(std::string_view pierwszy, std::string_view zlozony) {
  Cele cele = 0;
  const auto& [rows, n] = detail::kPierwszeKawalki;
  for (std::size_t k = 0; k < n; ++k) {
    const RodzajWpisu& r = kRodzajeWpisow[rows[k]];
    if (zlozony.starts_with(r.klucz) && detail::konczy(pierwszy, r.konczy) &&
        (r.zawiera.empty() || zlozony.find(r.zawiera) != std::string_view::npos))
      cele |= bit(r.cel);
  }
  return cele;
}

/// The same for a raw first piece whose keys are ASCII bytes
/// (Codec::ascii_keys_exact), compared ignoring ASCII case.
inline Cele cele_pierwszego_ascii(std::string_view pierwszy) {
  Cele cele = 0;
  const auto& [rows, n] = detail::kPierwszeKawalki;
  for (std::size_t k = 0; k < n; ++k) {
    const RodzajWpisu& r = kRodzajeWpisow[rows[k]];
    if (ascii::starts_with_ci(pierwszy, r.klucz) && detail::konczy(pierwszy, r.konczy) &&
        (r.zawiera.empty() || ascii::contains_ci(pierwszy, r.zawiera)))
      cele |= bit(r.cel);
  }
  return cele;
}

/// The targets of the in-line rows whose key the raw line data[first, e)
/// holds anchored on the pair that starts at `p`.
inline Cele cele_przy_parze(std::string_view data, std::size_t first, std::size_t p,
                            std::size_t e) {
  Cele cele = 0;
  if (p + 1 >= e) return cele;
  const char a = ascii::lower(data[p]), b = ascii::lower(data[p + 1]);
  const auto& [pary, ile] = kParyKotwic;
  std::size_t para = 0;
  while (para < ile && !(pary[para].first == a && pary[para].second == b)) ++para;
  if (para == ile) return cele;
  if (p + 2 < e && !detail::kPoKotwicy[para][static_cast<unsigned char>(ascii::lower(data[p + 2]))])
    return cele;
  const auto& [by_pair, counts] = detail::kWKotwicach;
  for (std::size_t k = 0; k < counts[para]; ++k) {
    const auto [wiersz, o] = by_pair[para][k];
    const RodzajWpisu& r = kRodzajeWpisow[wiersz];
    if (p < first + o) continue;
    const std::size_t at = p - o;  // where the key would begin
    const std::size_t end = at + r.klucz.size();
    if (end > e || !ascii::starts_with_ci(data.substr(at), r.klucz)) continue;
    if (r.jak == Rozpoznanie::kSlowoWSrodku) {
      // A whole piece, not the first, with a piece after it.
      if (at == first || !czy_odstep(data[at - 1]) || end == e || !czy_odstep(data[end])) continue;
      if (nastepny(data.substr(0, e), end, false) == e) continue;
    }
    cele |= bit(r.cel);
  }
  return cele;
}

/// Whether a raw line whose keys are ASCII bytes (Codec::ascii_keys_exact)
/// may give any row; a line that may not gives none.
bool moze_zasilic(std::string_view linia);

// ---- Applying the table to one line.

/// The first three pieces of a line (the pieces are the runs of bytes
/// between blanks, raw or cleaned alike).
struct Kawalki {
  std::string_view czesci[3];
  std::size_t ile = 0;
};

/// The rows a cleaned line (decoded, not empty, no comment) gives, from `z`.
void skanuj_oczyszczona(std::string_view linia, Zrodlo z, WpisyMmd& w);

/// Adds the rows of the targets `cele` for a line with pieces `k`.
/// `text(piece, out)` puts into `out` the text stored for a piece.
template <typename Text>
void dodaj_wiersze(Cele cele, const Kawalki& k, Zrodlo z, WpisyMmd& w, const Text& text) {
  if (cele == 0 || k.ile < 2) return;
  // Block syntax "key: { value ... }": the value is the piece after the
  // brace, or what follows a brace glued to it ("{nastawnik").
  std::string_view wartosc = k.czesci[1];
  if (wartosc == "{") {
    if (k.ile < 3) return;
    wartosc = k.czesci[2];
  } else if (wartosc.starts_with('{')) {
    wartosc.remove_prefix(1);
  }
  if (wartosc == "}") return;  // an empty block names nothing
  const std::string_view klucz = k.czesci[0];
  auto model = [&](Cel c, std::string& nazwa, Zrodlo& skad) {
    if ((cele & bit(c)) && nazwa.empty()) {
      text(wartosc, nazwa);
      skad = z;
    }
  };
  model(Cel::kModelGlowny, w.model_glowny, w.zrodlo_glownego);
  model(Cel::kModelKabiny1, w.model_kabiny1, w.zrodlo_kabiny1);
  model(Cel::kModelKabiny2, w.model_kabiny2, w.zrodlo_kabiny2);
  model(Cel::kModelKabiny0, w.model_kabiny0, w.zrodlo_kabiny0);
  if (cele & bit(Cel::kRuch)) {
    WpisRuchu& r = w.wpisy_ruchu.emplace_back();
    text(klucz, r.klucz);
    text(wartosc, r.nazwa);
    r.zrodlo = z;
  }
  if (cele & bit(Cel::kLampka)) {
    using namespace std::string_view_literals;
    for (const auto& [koncowka, stan] :
         {std::pair{"_on"sv, kSelfIllumOn}, std::pair{"_off"sv, kSelfIllumOff}}) {
      WpisLampki& r = w.wpisy_lampek.emplace_back();
      text(klucz, r.klucz);
      text(wartosc, r.nazwa);
      r.nazwa += koncowka;
      r.oczekiwany = stan;
      r.zrodlo = z;
    }
  }
  if (cele & bit(Cel::kAnim)) {
    WpisAnim& r = w.wpisy_anim.emplace_back();
    text(klucz, r.klucz);
    text(wartosc, r.prefiks);
    r.zrodlo = z;
  }
}

}  // namespace kirsal
