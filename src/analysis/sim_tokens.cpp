#include "analysis/sim_tokens.h"

#include <array>
#include <climits>

#include "analysis/warnings.h"
#include "platform/line_cutter.h"

namespace kirsal::sim {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

enum : std::uint8_t { kZnak, kSeparator, kUkosnik, kCudzyslowZnak, kPrzecinekZnak, kNawiasZnak };

constexpr auto kKlasy = [] {
  std::array<std::uint8_t, 256> k{};
  for (const char c : {' ', '\t', '\r', '\n', ';'}) k[static_cast<unsigned char>(c)] = kSeparator;
  k['/'] = kUkosnik;
  k['"'] = kCudzyslowZnak;
  k[','] = kPrzecinekZnak;
  k['('] = kNawiasZnak;
  k[')'] = kNawiasZnak;
  return k;
}();

std::uint8_t klasa(char c) { return kKlasy[static_cast<unsigned char>(c)]; }

// Hot: every byte of every vehicle file and its included files, once per
// vehicle (bench/run.sh, the simulator's rules). Cuts the bytes into tokens
// at the usual separators, comments left out; a token's bytes keep its quotes.
void tnij(PlikTokenow& p, std::size_t& zostalo, bool& za_duzo) {
  const std::string_view b = p.bajty;
  const std::size_t n = b.size();
  std::size_t i = b.starts_with(kBom) ? kBom.size() : 0;
  // Lines end as everywhere else: at CR (CR LF counts once) in a file that
  // holds one, else at LF.
  const char konczy = b.find('\r') != std::string_view::npos ? '\r' : '\n';
  std::uint32_t linia = 1;
  while (i < n) {
    const char c = b[i];
    const std::uint8_t k = klasa(c);
    if (k == kSeparator) {
      linia += c == konczy;
      ++i;
      continue;
    }
    if (k == kUkosnik && i + 1 < n && b[i + 1] == '/') {
      while (i < n && b[i] != '\r' && b[i] != '\n') ++i;
      continue;
    }
    if (k == kUkosnik && i + 1 < n && b[i + 1] == '*') {
      const std::size_t end = b.find("*/", i + 2);
      const std::size_t to = end == std::string_view::npos ? n : end + 2;
      for (; i < to; ++i) linia += b[i] == konczy;
      continue;
    }
    if (zostalo == 0) {
      za_duzo = true;
      return;
    }
    --zostalo;
    PlikTokenow::Surowy t{static_cast<std::uint32_t>(i), 0, linia, 0};
    while (i < n) {
      const char d = b[i];
      const std::uint8_t kd = klasa(d);
      if (kd == kZnak) {
        ++i;
        continue;
      }
      if (kd == kSeparator) break;
      if (kd == kUkosnik && i + 1 < n && (b[i + 1] == '/' || b[i + 1] == '*')) break;
      if (kd == kCudzyslowZnak) {
        // Glued up to the next quote, a backslash taking the byte after it.
        t.znaki |= PlikTokenow::kCudzyslow;
        for (++i; i < n && b[i] != '"'; ++i) {
          if (b[i] == '\\' && i + 1 < n) ++i;
          linia += b[i] == konczy;
        }
        if (i < n) ++i;
        continue;
      }
      if (kd == kPrzecinekZnak) t.znaki |= PlikTokenow::kPrzecinek;
      if (kd == kNawiasZnak) {
        t.znaki |= PlikTokenow::kNawias;
        if (d == '(' && i + 1 < n && b[i + 1] == 'p') t.znaki |= PlikTokenow::kParametr;
      }
      ++i;
    }
    t.d = static_cast<std::uint32_t>(i - t.od);
    p.tokeny.push_back(t);
  }
}

// The text of a raw token's bytes, quotes taken out, cut at the separators
// `podzial` outside quotes: each piece into `out`, at most kLongestHeld bytes.
template <typename Out>
void kawalki(std::string_view raw, unsigned podzial, Out&& out) {
  std::string piece;
  bool in_quotes = false;
  auto flush = [&] {
    if (!piece.empty()) out(std::move(piece));
    piece.clear();
  };
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '"') {
      in_quotes = !in_quotes;
      continue;
    }
    if (in_quotes && c == '\\' && i + 1 < raw.size()) {
      if (piece.size() < kLongestHeld) piece += raw[++i];
      continue;
    }
    if (!in_quotes && (((podzial & kPrzecinki) && c == ',') ||
                       ((podzial & kNawiasy) && (c == '(' || c == ')')))) {
      flush();
      continue;
    }
    if (piece.size() < kLongestHeld) piece += c;
  }
  flush();
}

// Every (pN) of `t` put in from `wartosci`: the N-th value, or "none".
std::string z_parametrami(std::string_view t, const std::vector<std::string>& wartosci) {
  std::string out;
  std::size_t done = 0;
  for (std::size_t at = t.find("(p"); at != std::string_view::npos; at = t.find("(p", at + 1)) {
    const std::size_t close = t.find(')', at + 2);
    if (close == std::string_view::npos) break;
    const int n = jako_int(t.substr(at + 2, close - at - 2));
    out.append(t.substr(done, at - done));
    out += n >= 1 && static_cast<std::size_t>(n) <= wartosci.size()
               ? wartosci[static_cast<std::size_t>(n) - 1]
               : std::string("none");
    done = close + 1;
    at = close;
  }
  out.append(t.substr(done));
  if (out.size() > kLongestHeld) out.resize(kLongestHeld);
  return out;
}

bool read_all(InputFile& file, std::string& out) {
  out.resize(static_cast<std::size_t>(file.size()));
  std::size_t have = 0;
  while (have < out.size()) {
    const std::int64_t n = file.read_at(have, out.data() + have, out.size() - have);
    if (n < 0) return false;
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  out.resize(have);
  return true;
}

}  // namespace

int jako_int(std::string_view s) {
  std::size_t i = 0;
  bool ujemna = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ujemna = s[i++] == '-';
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (ujemna) v = -v;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

std::string male(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool rowne(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

PlikiPojazdu::PlikiPojazdu(FileSystem& fs, const std::string& sciezka, WarningSink* warnings,
                           WpisyMmd& zrodla)
    : fs_(fs),
      warnings_(warnings),
      katalog_(sciezka.substr(0, sciezka.find_last_of(kSeparator == '\\' ? "\\/" : "/") + 1)),
      zrodla_(zrodla) {
  pojazd_ = wczytaj(sciezka, true);
}

const PlikTokenow* PlikiPojazdu::dolaczony(const std::string& sciezka) {
  for (const auto& p : pliki_)
    if (p->sciezka == sciezka) return p.get();
  return wczytaj(sciezka, false);
}

const PlikTokenow* PlikiPojazdu::wczytaj(const std::string& sciezka, bool pojazd) {
  auto file = fs_.open_read(sciezka);
  auto p = std::make_unique<PlikTokenow>();
  p->sciezka = sciezka;
  if (!file || !read_all(*file, p->bajty)) {
    if (warnings_) warnings_->warning(warning_cannot_read(sciezka));
    if (pojazd) nieczytelny_ = true;
    return nullptr;
  }
  if (!pojazd) {
    zrodla_.pliki.push_back(sciezka);
    p->numer = static_cast<std::uint32_t>(zrodla_.pliki.size());
  }
  std::size_t zostalo = kNajwiecejTokenow - tokenow_;
  const bool byl_za_duzy = za_duzo_;
  tnij(*p, zostalo, za_duzo_);
  tokenow_ = kNajwiecejTokenow - zostalo;
  if (za_duzo_ && !byl_za_duzy && warnings_)
    warnings_->warning("Pojazd ma więcej niż " + std::to_string(kNajwiecejTokenow) +
                       " słów; dalsze pominięto: " + sciezka);
  pliki_.push_back(std::move(p));
  return pliki_.back().get();
}

Tokeny::Tokeny(PlikiPojazdu& pliki, const std::vector<std::string>* parametry)
    : pliki_(pliki), parametry_(parametry), lancuch_(pliki.fs(), pliki.pojazd() ? pliki.pojazd()->sciezka : std::string()) {
  if (!pliki.pojazd()) return;
  Ramka& r = ramki_.emplace_back();
  r.plik = pliki.pojazd();
  if (parametry) {
    r.parametry = *parametry;
    r.wartosci = &r.parametry;
  }
}

bool Tokeny::surowy(std::string_view& tekst, Zrodlo& z, unsigned podzial) {
  if (kawalek_ < kawalki_.size()) {
    tekst = kawalki_[kawalek_++];
    z = zrodlo_kawalkow_;
    return true;
  }
  while (!ramki_.empty()) {
    Ramka& r = ramki_.back();
    if (r.nastepny >= r.plik->tokeny.size()) {
      ramki_.pop_back();
      if (!ramki_.empty()) lancuch_.leave();
      continue;
    }
    const PlikTokenow::Surowy& s = r.plik->tokeny[r.nastepny++];
    const std::string_view raw(r.plik->bajty.data() + s.od, s.d);
    z = {r.plik->numer, s.linia};
    const bool tnie = ((podzial & kPrzecinki) && (s.znaki & PlikTokenow::kPrzecinek)) ||
                      ((podzial & kNawiasy) && (s.znaki & PlikTokenow::kNawias));
    const bool parametry = (s.znaki & PlikTokenow::kParametr) && r.wartosci;
    if (tnie || (s.znaki & PlikTokenow::kCudzyslow) || parametry) {
      kawalki_.clear();
      kawalek_ = 0;
      kawalki(raw, tnie ? podzial : kZwykly, [&](std::string piece) {
        kawalki_.push_back(parametry ? z_parametrami(piece, *r.wartosci) : std::move(piece));
      });
      // A quoted empty token ("") is a token all the same.
      if (kawalki_.empty() && !tnie) kawalki_.emplace_back();
      if (kawalki_.empty()) continue;
      zrodlo_kawalkow_ = z;
      tekst = kawalki_[kawalek_++];
      return true;
    }
    tekst = raw.substr(0, kLongestHeld);
    return true;
  }
  return false;
}

void Tokeny::dolacz(Zrodlo z) {
  (void)z;
  std::string_view t;
  Zrodlo gdzie;
  if (!surowy(t, gdzie, kZwykly)) return;
  std::string nazwa = male(t);
  if (nazwa == "[") {
    // A set stands for its first file.
    nazwa.clear();
    while (surowy(t, gdzie, kZwykly) && t != "]")
      if (nazwa.empty()) nazwa = male(t);
  }
  for (char& c : nazwa)
    if (c == '\\') c = '/';
  std::vector<std::string> parametry;
  while (surowy(t, gdzie, kZwykly) && t != "end") parametry.emplace_back(t);
  if (nazwa.empty()) return;
  std::string sciezka;
  const auto file =
      open_included(pliki_.fs(), pliki_.katalog(), nazwa, lancuch_, pliki_.warnings(), sciezka);
  if (!file) return;
  const PlikTokenow* plik = pliki_.dolaczony(sciezka);
  if (!plik || plik->tokeny.empty()) return;
  const std::vector<std::string>* wyzej = ramki_.empty() ? nullptr : ramki_.back().wartosci;
  Ramka& r = ramki_.emplace_back();
  r.plik = plik;
  r.parametry = std::move(parametry);
  // Without parameters of its own, a file takes those of the file around it.
  r.wartosci = r.parametry.empty() ? wyzej : &r.parametry;
  lancuch_.enter(sciezka);
}

bool Tokeny::nastepny(Token& t, unsigned podzial, bool jako_zapisany) {
  if (oddany_) {
    oddany_ = false;
    t = ostatni_;
    return true;
  }
  for (;;) {
    std::string_view tekst;
    Zrodlo z;
    if (!surowy(tekst, z, podzial)) return false;
    if (jako_zapisany ? tekst == "include" : rowne(tekst, "include")) {
      dolacz(z);
      continue;
    }
    t = {tekst, z};
    return true;
  }
}

void Tokeny::oddaj(const Token& t) {
  ostatni_tekst_.assign(t.tekst);
  ostatni_ = {ostatni_tekst_, t.zrodlo};
  oddany_ = true;
}

}  // namespace kirsal::sim
