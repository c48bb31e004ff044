#include "analysis/mmd_lines.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/ascii_ci.h"
#include "analysis/includes.h"
#include "analysis/oczysc_linie.h"
#include "analysis/warnings.h"
#include "platform/line_reader.h"

namespace kirsal {

namespace {

bool ma_kawalek(std::string_view linia, std::string_view kawalek) {
  for (std::size_t i = 0; i <= linia.size();) {
    std::size_t end = linia.find(' ', i);
    if (end == std::string_view::npos) end = linia.size();
    if (linia.substr(i, end - i) == kawalek) return true;
    i = end + 1;
  }
  return false;
}

// The cab whose section a line with this piece 0 starts, or -1.
int sekcja_kabiny(std::string_view klucz) {
  if (klucz.size() != 15 || !ascii::starts_with_ci(klucz, "cab") ||
      !ascii::equals_ci(klucz.substr(4), "definition:"))
    return -1;
  return klucz[3] >= '0' && klucz[3] <= '2' ? klucz[3] - '0' : -1;
}

}  // namespace

void SkanerMmd::linia(std::string linia) {
  oczysc_linie(linia);
  if (linia.empty() || linia.starts_with("//")) return;
  if (w_bloku_) {
    blok_ += ' ';
    blok_ += linia;
    if (ma_kawalek(linia, "}")) {
      w_bloku_ = false;
      logiczna(blok_);
    }
    return;
  }
  if (linia == "{" || linia.ends_with(" {")) {
    w_bloku_ = true;
    blok_ = std::move(linia);
    return;
  }
  logiczna(linia);
}

void SkanerMmd::koniec() {
  if (!w_bloku_) return;
  w_bloku_ = false;
  logiczna(blok_);
}

void SkanerMmd::logiczna(const std::string& linia) {
  if (const int n = sekcja_kabiny(std::string_view(linia).substr(0, linia.find(' '))); n >= 0) {
    if (!sekcje_) {
      // Rows before the first section belong to no cab.
      for (auto& r : w_.wpisy_ruchu) r.kabiny = 0;
      for (auto& r : w_.wpisy_lampek) r.kabiny = 0;
      sekcje_ = true;
    }
    // Cab 1 and cab 2 read on to the next cab 0 section; cab 0 to the next section.
    kabiny_ = n == 0 ? kKabina0 : static_cast<std::uint8_t>((kabiny_ & ~kKabina0) | kKabina(n));
  }
  const std::size_t ruchu = w_.wpisy_ruchu.size();
  const std::size_t lampek = w_.wpisy_lampek.size();
  skanuj_oczyszczona(linia, w_);
  if (!sekcje_) return;
  for (std::size_t i = ruchu; i < w_.wpisy_ruchu.size(); ++i) w_.wpisy_ruchu[i].kabiny = kabiny_;
  for (std::size_t i = lampek; i < w_.wpisy_lampek.size(); ++i) w_.wpisy_lampek[i].kabiny = kabiny_;
}

bool moze_dolaczac_lub_dzielic(std::string_view od_pierwszego) {
  // Only the piece's start is known: "include:" or "cab1definition:x" pass too.
  return ascii::starts_with_ci(od_pierwszego, "include") ||
         sekcja_kabiny(od_pierwszego.substr(0, 15)) >= 0;
}

namespace {

// An include over one or more lines: "include FILE PARAM... end" or
// "include [ FILE FILE... ] PARAM... end", comments left out.
struct Dolaczenie {
  std::vector<std::string> kawalki;  // after "include", up to "end"
};

class Rozwijacz {
 public:
  Rozwijacz(FileSystem& fs, const Codec& codec, const std::string& path, WarningSink* warnings,
            WpisyMmd& w)
      : fs_(fs),
        codec_(codec),
        warnings_(warnings),
        katalog_(path.substr(0, path.find_last_of(kSeparator == '\\' ? "\\/" : "/") + 1)),
        skaner_(w),
        lancuch_(fs, path) {}

  // One file's lines: `parametry` null for the vehicle file itself.
  class Plik {
   public:
    Plik(Rozwijacz& r, const std::vector<std::string>* parametry) : r_(r), parametry_(parametry) {}
    void linia(std::string_view surowa);
    void koniec() {
      if (dolaczenie_) r_.dolacz(*std::exchange(dolaczenie_, std::nullopt));
    }

   private:
    // Takes the pieces of a line into the include; true when its "end" came,
    // with the pieces after it left in `reszta`.
    bool zbierz(std::string linia, std::string& reszta);

    Rozwijacz& r_;
    const std::vector<std::string>* parametry_;
    std::optional<Dolaczenie> dolaczenie_;
  };

  void dolacz(const Dolaczenie& d);
  SkanerMmd& skaner() { return skaner_; }

 private:
  FileSystem& fs_;
  const Codec& codec_;
  WarningSink* warnings_;
  const std::string katalog_;  // included files, nested ones too, are below the vehicle's folder
  SkanerMmd skaner_;
  IncludeChain lancuch_;
};

bool Rozwijacz::Plik::zbierz(std::string linia, std::string& reszta) {
  if (const std::size_t komentarz = linia.find("//"); komentarz != std::string::npos)
    linia.resize(komentarz);
  oczysc_linie(linia);
  const auto kawalki = podziel(linia);
  for (std::size_t k = 0; k < kawalki.size(); ++k) {
    if (ascii::equals_ci(kawalki[k], "end")) {
      for (std::size_t j = k + 1; j < kawalki.size(); ++j) {
        if (!reszta.empty()) reszta += ' ';
        reszta.append(kawalki[j]);
      }
      return true;
    }
    dolaczenie_->kawalki.emplace_back(kawalki[k]);
  }
  return false;
}

void Rozwijacz::Plik::linia(std::string_view surowa) {
  // Most lines are none of ours: outside a block and an include, a line
  // without a brace that starts no include and no section and can feed no
  // test is passed over before it is decoded.
  if (!dolaczenie_ && !r_.skaner_.w_bloku() && r_.codec_.ascii_keys_exact() &&
      (!parametry_ || surowa.find('(') == std::string_view::npos) &&
      surowa.find('{') == std::string_view::npos) {
    const std::string_view rest = surowa.substr(nastepny(surowa, 0, false));
    if (rest.empty() || rest.starts_with("//")) return;
    if (!ascii::starts_with_ci(rest, "include") && !ascii::starts_with_ci(rest, "cab") &&
        !moze_zasilic_testy(surowa))
      return;
  }
  std::string linia = r_.codec_.decode(surowa);
  if (parametry_) linia = substitute_parameters(linia, *parametry_);
  std::string reszta;
  if (dolaczenie_) {
    if (!zbierz(std::move(linia), reszta)) return;
  } else {
    oczysc_linie(linia);
    if (linia.starts_with("//") ||
        !ascii::equals_ci(std::string_view(linia).substr(0, linia.find(' ')), "include")) {
      r_.skaner_.linia(std::move(linia));
      return;
    }
    dolaczenie_.emplace();
    if (!zbierz(linia.substr(7), reszta)) return;
  }
  r_.dolacz(*std::exchange(dolaczenie_, std::nullopt));
  // What follows "end" on its line stands after the included lines.
  if (!reszta.empty()) r_.skaner_.linia(std::move(reszta));
}

void Rozwijacz::dolacz(const Dolaczenie& d) {
  const auto& k = d.kawalki;
  std::size_t parametry_od = 1;
  std::string_view plik = k.empty() ? std::string_view() : k[0];
  if (plik == "[") {
    // A set stands for its first file.
    std::size_t koniec_zbioru = 1;
    while (koniec_zbioru < k.size() && k[koniec_zbioru] != "]") ++koniec_zbioru;
    plik = koniec_zbioru > 1 ? std::string_view(k[1]) : std::string_view();
    parametry_od = std::min(koniec_zbioru + 1, k.size());
  }
  if (plik.empty()) return;
  const std::vector<std::string> parametry(k.begin() + static_cast<std::ptrdiff_t>(parametry_od),
                                           k.end());
  std::string path;
  const auto file = open_included(fs_, katalog_, plik, lancuch_, warnings_, path);
  if (!file) return;
  // Read whole before any line counts: a file that fails half way adds nothing.
  std::vector<std::string> linie;
  LineReader reader(*file);
  for (std::string linia; reader.next(linia);) linie.push_back(std::move(linia));
  if (reader.failed()) {
    if (warnings_) warnings_->warning(warning_cannot_read(path));
    return;
  }
  lancuch_.enter(path);
  Plik dolaczony(*this, &parametry);
  for (const auto& linia : linie) dolaczony.linia(linia);
  dolaczony.koniec();
  lancuch_.leave();
}

}  // namespace

struct WierszeMmd::Stan {
  Stan(FileSystem& fs, const Codec& codec, const std::string& path, WarningSink* warnings,
       WpisyMmd& wpisy)
      : rozwijacz(fs, codec, path, warnings, wpisy), plik(rozwijacz, nullptr) {}
  Rozwijacz rozwijacz;
  Rozwijacz::Plik plik;
};

WierszeMmd::WierszeMmd(FileSystem& fs, const Codec& codec, const std::string& path,
                       WarningSink* warnings, WpisyMmd& wpisy)
    : stan_(std::make_unique<Stan>(fs, codec, path, warnings, wpisy)) {}

WierszeMmd::~WierszeMmd() = default;

void WierszeMmd::linia(std::string_view surowa) { stan_->plik.linia(surowa); }

void WierszeMmd::koniec() {
  stan_->plik.koniec();
  stan_->rozwijacz.skaner().koniec();
}

}  // namespace kirsal
