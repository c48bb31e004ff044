#include "analysis/sim_tokens.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>

#include "analysis/warnings.h"
#include "platform/line_cutter.h"
#include "platform/thread_spare.h"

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
  const std::string_view b = p.tekst();
  const std::size_t n = b.size();
  // The buffer holds a separator after the file's last byte: a token's run
  // of ordinary bytes needs no test of the end.
  const char* const d = p.bajty.data();
  std::size_t i = b.starts_with(kBom) ? kBom.size() : 0;
  p.tokeny.reserve(n / 4);
  while (i < n) {
    const std::uint8_t k = klasa(d[i]);
    if (k == kSeparator) {
      ++i;
      continue;
    }
    if (k == kUkosnik && d[i + 1] == '/') {
      while (i < n && d[i] != '\r' && d[i] != '\n') ++i;
      continue;
    }
    if (k == kUkosnik && d[i + 1] == '*') {
      const std::size_t end = b.find("*/", i + 2);
      i = end == std::string_view::npos ? n : end + 2;
      continue;
    }
    if (zostalo == 0) {
      za_duzo = true;
      return;
    }
    --zostalo;
    PlikTokenow::Surowy t{static_cast<std::uint32_t>(i), 0, 0};
    for (;;) {
      while (klasa(d[i]) == kZnak) ++i;
      if (i >= n) break;
      const std::uint8_t kd = klasa(d[i]);
      if (kd == kSeparator) break;
      if (kd == kUkosnik && (d[i + 1] == '/' || d[i + 1] == '*')) break;
      if (kd == kCudzyslowZnak) {
        // Glued up to the next quote, a backslash taking the byte after it.
        t.znaki |= PlikTokenow::kCudzyslow;
        for (++i; i < n && d[i] != '"'; ++i)
          if (d[i] == '\\' && i + 1 < n) ++i;
        if (i < n) ++i;
        continue;
      }
      if (kd == kPrzecinekZnak) t.znaki |= PlikTokenow::kPrzecinek;
      if (kd == kNawiasZnak) {
        t.znaki |= PlikTokenow::kNawias;
        if (d[i] == '(' && d[i + 1] == 'p') t.znaki |= PlikTokenow::kParametr;
      }
      ++i;
    }
    t.d = static_cast<std::uint32_t>(std::min(i, n) - t.od);
    if (d[t.od + t.d - 1] == ':') t.znaki |= PlikTokenow::kDwukropek;
    p.tokeny.push_back(t);
  }
}

// The text of a raw token's bytes, quotes taken out, cut at the separators
// `podzial` outside quotes: each piece into `out`, at most kLongestHeld
// bytes, with whether it held a quote.
template <typename Out>
void kawalki(std::string_view raw, unsigned podzial, Out&& out) {
  std::string piece;
  bool in_quotes = false;
  bool quoted = false;
  auto flush = [&] {
    if (!piece.empty() || quoted) out(std::move(piece), quoted);
    piece.clear();
    quoted = false;
  };
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '"') {
      in_quotes = !in_quotes;
      quoted = true;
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

// Every (pN) of `t` put in from `wartosci`: the N-th value, or "none"; at
// most kLongestHeld bytes, what they add charged to `budget` (`starczylo`
// false once it has no more).
std::string z_parametrami(std::string_view t, const std::vector<std::string>& wartosci,
                          Budget& budget, bool& starczylo) {
  std::string out;
  std::size_t done = 0;
  auto append = [&](std::string_view piece) {
    out.append(piece.substr(0, kLongestHeld - out.size()));
  };
  for (std::size_t at = t.find("(p"); at != std::string_view::npos && out.size() < kLongestHeld;
       at = t.find("(p", at + 1)) {
    const std::size_t close = t.find(')', at + 2);
    if (close == std::string_view::npos) break;
    const int n = jako_int(t.substr(at + 2, close - at - 2));
    append(t.substr(done, at - done));
    append(n >= 1 && static_cast<std::size_t>(n) <= wartosci.size()
               ? std::string_view(wartosci[static_cast<std::size_t>(n) - 1])
               : std::string_view("none"));
    done = close + 1;
    at = close;
  }
  if (out.size() < kLongestHeld) append(t.substr(done));
  if (out.size() > t.size() && !budget.bytes(out.size() - t.size())) starczylo = false;
  return out;
}

// The file's bytes, at most `most` of them, and a separator after them.
bool read_all(InputFile& file, PlikTokenow::Bajty& out, std::uint64_t most) {
  const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), most));
  out.przygotuj(size);
  std::size_t have = 0;
  while (have < size) {
    const std::int64_t n = file.read_at(have, out.data() + have, size - have);
    if (n < 0) return false;
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  out.data()[have] = ' ';
  out.rozmiar = have;
  return true;
}

}  // namespace

std::uint64_t PlikTokenow::linia(std::uint32_t od) const {
  if (!policzone_) {
    // Lines end as everywhere else: at CR (CR LF counts once) in a file that
    // holds one, else at LF.
    const std::string_view b = tekst();
    const char konczy = b.find('\r') != std::string_view::npos ? '\r' : '\n';
    for (std::size_t i = b.find(konczy); i != std::string_view::npos; i = b.find(konczy, i + 1))
      konce_.push_back(static_cast<std::uint32_t>(i));
    policzone_ = true;
  }
  return 1 + static_cast<std::uint64_t>(std::lower_bound(konce_.begin(), konce_.end(), od) -
                                        konce_.begin());
}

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

namespace {

// The files of the last vehicles, their bytes' and tokens' storage kept for
// the next vehicle's: a run reads thousands of vehicles on each thread (see
// thread_spare.h). Those of a large file go back to the heap.
struct SparePliki final : ThreadSpare {
  static constexpr std::size_t kKept = 8;
  static constexpr std::size_t kMostTokens = 64 * 1024;
  static constexpr std::size_t kMostBytes = 1u << 20;
  std::vector<std::unique_ptr<PlikTokenow>> pliki;
  void release() override { std::vector<std::unique_ptr<PlikTokenow>>().swap(pliki); }

  std::unique_ptr<PlikTokenow> wez() {
    if (pliki.empty()) return std::make_unique<PlikTokenow>();
    auto p = std::move(pliki.back());
    pliki.pop_back();
    return p;
  }
  void oddaj(std::unique_ptr<PlikTokenow> p) {
    if (pliki.size() >= kKept || p->tokeny.capacity() > kMostTokens ||
        p->bajty.pojemnosc > kMostBytes)
      return;
    p->wyczysc();
    pliki.push_back(std::move(p));
  }
};

}  // namespace

void PlikTokenow::wyczysc() {
  sciezka.clear();
  bajty.rozmiar = 0;
  tokeny.clear();
  numer = 0;
  konce_.clear();
  policzone_ = false;
}

PlikiPojazdu::~PlikiPojazdu() {
  SparePliki& spare = ThreadSpare::kept<SparePliki>();
  for (auto& p : pliki_) spare.oddaj(std::move(p));
}

PlikiPojazdu::PlikiPojazdu(FileSystem& fs, const std::string& sciezka, WarningSink* warnings,
                           WpisyMmd& zrodla, Budget& budget)
    : fs_(fs),
      warnings_(warnings),
      katalog_(sciezka.substr(0, sciezka.find_last_of(kSeparator == '\\' ? "\\/" : "/") + 1)),
      zrodla_(zrodla),
      budget_(budget) {
  pojazd_ = wczytaj(sciezka, true);
}

const PlikTokenow* PlikiPojazdu::dolaczony(const std::string& sciezka) {
  for (const auto& p : pliki_)
    if (p->sciezka == sciezka) return p.get();
  return wczytaj(sciezka, false);
}

const PlikTokenow* PlikiPojazdu::wczytaj(const std::string& sciezka, bool pojazd) {
  auto opened = fs_.open_read(sciezka);
  auto p = ThreadSpare::kept<SparePliki>().wez();
  // Files of 4 GB and more are not among a vehicle's; offsets are 32-bit.
  if (opened && opened->size() >= UINT32_MAX) opened.reset();
  std::optional<BudgetedFile> file;
  if (opened) file.emplace(std::move(opened), budget_);
  p->sciezka = sciezka;
  const std::uint64_t most = budget_.bytes_left();
  const bool read = file && read_all(*file, p->bajty, most);
  if (file && (file->cut() || file->size() > most)) budget_.pass(Budget::Limit::kBytes);
  if (!read) {
    if (warnings_) warnings_->warning(warning_cannot_read(sciezka));
    if (pojazd) nieczytelny_ = true;
    return nullptr;
  }
  if (!pojazd) {
    zrodla_.pliki.push_back(sciezka);
    p->numer = static_cast<std::uint32_t>(zrodla_.pliki.size());
  }
  const std::uint64_t mozna = budget_.tokens_left();
  std::size_t zostalo = static_cast<std::size_t>(std::min<std::uint64_t>(mozna, SIZE_MAX));
  bool za_duzo = false;
  tnij(*p, zostalo, za_duzo);
  budget_.tokens(mozna - zostalo + (za_duzo ? 1 : 0));
  pliki_.push_back(std::move(p));
  return pliki_.back().get();
}

Tokeny::Tokeny(PlikiPojazdu& pliki, const std::vector<std::string>* parametry)
    : pliki_(pliki),
      lancuch_(pliki.fs(), pliki.pojazd() ? pliki.pojazd()->sciezka : std::string()) {
  if (!pliki.pojazd()) return;
  Ramka& r = ramki_.emplace_back();
  r.plik = pliki.pojazd();
  if (parametry) {
    r.parametry = *parametry;
    r.wartosci = 0;
  }
}

Tokeny::Ramka* Tokeny::biezaca() {
  while (!ramki_.empty()) {
    Ramka& r = ramki_.back();
    if (r.nastepny < r.plik->tokeny.size()) return &r;
    ramki_.pop_back();
    if (!ramki_.empty()) lancuch_.leave();
  }
  return nullptr;
}

bool Tokeny::surowy(std::string_view& tekst, Pozycja& z, unsigned podzial) {
  cudzyslow_ = false;
  // What (pN) adds past the budget, or a run asked to stop, ends the reading;
  // tokens cut within it are read to their end.
  if (!starczylo_ || pliki_.budget().stopped()) return false;
  if (kawalek_ < kawalki_.size()) {
    cudzyslow_ = kawalki_cudzyslow_[kawalek_];
    tekst = kawalki_[kawalek_++];
    z = pozycja_kawalkow_;
    return true;
  }
  while (Ramka* rp = biezaca()) {
    Ramka& r = *rp;
    const PlikTokenow::Surowy& s = r.plik->tokeny[r.nastepny++];
    const std::string_view raw(r.plik->bajty.data() + s.od, s.d);
    z = {r.plik, s.od};
    const bool tnie = ((podzial & kPrzecinki) && (s.znaki & PlikTokenow::kPrzecinek)) ||
                      ((podzial & kNawiasy) && (s.znaki & PlikTokenow::kNawias));
    const std::vector<std::string>* const w = wartosci(r);
    const bool parametry = (s.znaki & PlikTokenow::kParametr) && w;
    if (tnie || (s.znaki & PlikTokenow::kCudzyslow) || parametry) {
      kawalki_.clear();
      kawalki_cudzyslow_.clear();
      kawalek_ = 0;
      kawalki(raw, tnie ? podzial : kZwykly, [&](std::string piece, bool quoted) {
        kawalki_.push_back(parametry ? z_parametrami(piece, *w, pliki_.budget(), starczylo_)
                                     : std::move(piece));
        kawalki_cudzyslow_.push_back(quoted);
      });
      if (kawalki_.empty()) continue;
      pozycja_kawalkow_ = z;
      cudzyslow_ = kawalki_cudzyslow_[kawalek_];
      tekst = kawalki_[kawalek_++];
      return true;
    }
    tekst = raw.substr(0, kLongestHeld);
    return true;
  }
  return false;
}

void Tokeny::dolacz() {
  std::string_view t;
  Pozycja gdzie;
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
  const auto file = open_included(pliki_.fs(), pliki_.katalog(), nazwa, lancuch_, pliki_.warnings(),
                                  sciezka, pliki_.budget());
  if (!file) return;
  const PlikTokenow* plik = pliki_.dolaczony(sciezka);
  if (!plik || plik->tokeny.empty()) return;
  const int wyzej = ramki_.empty() ? -1 : ramki_.back().wartosci;
  Ramka& r = ramki_.emplace_back();
  r.plik = plik;
  r.parametry = std::move(parametry);
  // Without parameters of its own, a file takes those of the file around it.
  r.wartosci = r.parametry.empty() ? wyzej : static_cast<int>(ramki_.size() - 1);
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
    Pozycja z;
    if (!surowy(tekst, z, podzial)) return false;
    t = {tekst, z, cudzyslow_};
    if (jako_zapisany ? tekst == "include" : t.jest("include")) {
      dolacz();
      continue;
    }
    return true;
  }
}

// Hot: the passes go through every token of a vehicle four times, most of
// them looking for a few words (bench/run.sh, the simulator's rules).
bool Tokeny::szukaj(std::initializer_list<std::string_view> slowa, Token& t, std::size_t& ktory,
                    bool klucze) {
  auto jedno = [&](const Token& w) {
    ktory = 0;
    for (const std::string_view s : slowa) {
      if (w.jest(s)) return true;
      ++ktory;
    }
    return klucze && w.tekst.ends_with(':');
  };
  // Most tokens are passed over by their length alone.
  constexpr std::size_t kDolacz = 7;  // "include"
  std::uint64_t dlugosci = std::uint64_t{1} << kDolacz;
  for (const std::string_view s : slowa)
    dlugosci |= s.size() < 64 ? std::uint64_t{1} << s.size() : 0;
  constexpr std::uint8_t kRobione = PlikTokenow::kCudzyslow | PlikTokenow::kParametr;
  for (;;) {
    if (!starczylo_ || pliki_.budget().stopped()) return false;
    // What is waiting, and tokens whose text must be made, the usual way.
    if (oddany_ || kawalek_ < kawalki_.size()) {
      if (!nastepny(t)) return false;
      if (jedno(t)) return true;
      continue;
    }
    Ramka* r = biezaca();
    if (!r) return false;
    const PlikTokenow::Surowy* const tokeny = r->plik->tokeny.data();
    const std::size_t n = r->plik->tokeny.size();
    std::size_t i = r->nastepny;
    for (; i < n; ++i) {
      const PlikTokenow::Surowy& s = tokeny[i];
      if (s.znaki & kRobione) break;
      const bool klucz = klucze && (s.znaki & PlikTokenow::kDwukropek);
      if (!klucz && (s.d >= 64 || !(dlugosci >> s.d & 1))) continue;
      const char* const bajty = r->plik->bajty.data();
      const std::string_view raw(bajty + s.od, s.d);
      const Pozycja z{r->plik, s.od};
      if (s.d == kDolacz && rowne(raw, "include")) {
        r->nastepny = i + 1;
        dolacz();
        break;
      }
      const Token w{raw, z};
      if (jedno(w)) {
        r->nastepny = i + 1;
        t = w;
        return true;
      }
    }
    if (i >= n || !(tokeny[i].znaki & kRobione)) {
      if (i >= n) r->nastepny = n;
      continue;
    }
    r->nastepny = i;
    if (!nastepny(t)) return false;
    if (jedno(t)) return true;
  }
}

Male::Male(const Token& t) : Male(t.tekst, !t.cudzyslow) {}

Male::Male(std::string_view s, bool lower) {
  char* to = krotki_;
  if (s.size() > sizeof krotki_) {
    dlugi_.resize(s.size());
    to = dlugi_.data();
  }
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    to[i] = lower && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  v_ = std::string_view(to, s.size());
}

void Tokeny::oddaj(const Token& t) {
  ostatni_tekst_.assign(t.tekst);
  ostatni_ = {ostatni_tekst_, t.pozycja, t.cudzyslow};
  oddany_ = true;
}

}  // namespace kirsal::sim
