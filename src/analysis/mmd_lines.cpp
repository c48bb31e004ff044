#include "analysis/mmd_lines.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/ascii_ci.h"
#include "analysis/includes.h"
#include "analysis/mmd_entries.h"
#include "analysis/mmd_scanner.h"
#include "analysis/oczysc_linie.h"
#include "analysis/warnings.h"
#include "platform/line_reader.h"
#include "platform/utf8.h"

namespace kirsal {

namespace {

// An include over one or more lines: "include FILE PARAM... end" or
// "include [ FILE FILE... ] PARAM... end", comments left out.
struct Dolaczenie {
  std::vector<std::string> kawalki;  // after "include", up to "end"
};

class Rozwijacz {
 public:
  Rozwijacz(FileSystem& fs, const Codec& codec, const std::string& path, WarningSink* warnings,
            WpisyMmd& w, Budget& budget)
      : fs_(fs),
        codec_(codec),
        warnings_(warnings),
        katalog_(path.substr(0, path.find_last_of(kSeparator == '\\' ? "\\/" : "/") + 1)),
        w_(w),
        budget_(budget),
        skaner_(w),
        lancuch_(fs, path) {}

  // One file's lines, from line `linia`: `parametry` null for the vehicle
  // file itself, `plik` the file as Zrodlo names it.
  class Plik {
   public:
    Plik(Rozwijacz& r, const std::vector<std::string>* parametry, std::uint32_t plik,
         std::uint64_t linia)
        : r_(r), parametry_(parametry), zrodlo_{plik, linia - 1} {}
    // False once the budget is spent.
    bool linia(std::string_view surowa);
    void koniec() {
      if (dolaczenie_) r_.dolacz(*std::exchange(dolaczenie_, std::nullopt));
    }

   private:
    // Takes the pieces of a line into the include; true when its "end" came,
    // with the pieces after it left in `reszta`.
    bool zbierz(std::string linia, std::string& reszta);

    Rozwijacz& r_;
    const std::vector<std::string>* parametry_;
    Zrodlo zrodlo_;  // of the line last given
    std::optional<Dolaczenie> dolaczenie_;
  };

  void dolacz(const Dolaczenie& d);
  SkanerMmd& skaner() { return skaner_; }

 private:
  // The included file as Zrodlo names it.
  std::uint32_t numer_pliku(const std::string& path) {
    auto& p = w_.pliki;
    const auto at = std::find(p.begin(), p.end(), path);
    if (at != p.end()) return static_cast<std::uint32_t>(at - p.begin() + 1);
    p.push_back(path);
    return static_cast<std::uint32_t>(p.size());
  }

  // What the rows and the scanner were before an included file, so that one
  // that fails half way is taken back: it adds nothing.
  struct Punkt {
    std::size_t anim, ruchu, lampek, pliki;
    bool modele[4];  // which model names were still to come
    Zrodlo zrodla[4];
    SkanerMmd::Stan skaner;
  };
  std::array<std::string*, 4> modele() {
    return {&w_.model_glowny, &w_.model_kabiny1, &w_.model_kabiny2, &w_.model_kabiny0};
  }
  std::array<Zrodlo*, 4> zrodla() {
    return {&w_.zrodlo_glownego, &w_.zrodlo_kabiny1, &w_.zrodlo_kabiny2, &w_.zrodlo_kabiny0};
  }
  Punkt punkt() {
    Punkt p{w_.wpisy_anim.size(),
            w_.wpisy_ruchu.size(),
            w_.wpisy_lampek.size(),
            w_.pliki.size(),
            {},
            {},
            skaner_.stan()};
    for (std::size_t i = 0; i < 4; ++i) {
      p.modele[i] = modele()[i]->empty();
      p.zrodla[i] = *zrodla()[i];
    }
    return p;
  }
  void cofnij(Punkt p) {
    w_.wpisy_anim.resize(p.anim);
    w_.wpisy_ruchu.resize(p.ruchu);
    w_.wpisy_lampek.resize(p.lampek);
    w_.pliki.resize(p.pliki);
    for (std::size_t i = 0; i < 4; ++i) {
      if (p.modele[i]) modele()[i]->clear();
      *zrodla()[i] = p.zrodla[i];
    }
    skaner_.przywroc(std::move(p.skaner));
  }

  FileSystem& fs_;
  const Codec& codec_;
  WarningSink* warnings_;
  const std::string katalog_;  // included files, nested ones too, are below the vehicle's folder
  WpisyMmd& w_;
  Budget& budget_;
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

// A line with its parameters in place, no longer than any line, cut where a
// UTF-8 character begins. What they add is charged as read.
std::string z_parametrami(const std::string& linia, const std::vector<std::string>& parametry,
                          Budget& budget) {
  constexpr std::size_t kLongestCharacter = 4;
  const std::size_t most = std::max(linia.size(), kLongestHeld);  // decoded, a line may be longer
  std::string out = substitute_parameters(linia, parametry, most + kLongestCharacter);
  out.resize(utf8::whole_prefix(out, most));
  if (out.size() > linia.size()) budget.bytes(out.size() - linia.size());
  return out;
}

bool Rozwijacz::Plik::linia(std::string_view surowa) {
  Budget& budget = r_.budget_;
  if (!budget.lines(1) || !budget.rows(r_.w_.wiersze())) return false;
  ++zrodlo_.linia;
  // Most lines are none of ours: outside a block and an include, a line
  // without a brace that starts no include and no section and can feed no
  // test is passed over before it is decoded.
  if (!dolaczenie_ && !r_.skaner_.w_bloku() && r_.codec_.ascii_keys_exact() &&
      (!parametry_ || surowa.find('(') == std::string_view::npos) &&
      surowa.find('{') == std::string_view::npos) {
    const std::string_view rest = surowa.substr(nastepny(surowa, 0, false));
    if (rest.empty() || rest.starts_with("//")) return true;
    if (!moze_dolaczac_lub_dzielic(rest) && !moze_zasilic(surowa)) return true;
  }
  std::string linia = r_.codec_.decode(surowa);
  if (parametry_) linia = z_parametrami(linia, *parametry_, budget);
  std::string reszta;
  if (dolaczenie_) {
    if (!zbierz(std::move(linia), reszta)) return true;
  } else {
    oczysc_linie(linia);
    if (linia.starts_with("//") ||
        !ascii::equals_ci(std::string_view(linia).substr(0, linia.find(' ')), kSlowoDolaczenia)) {
      r_.skaner_.linia(std::move(linia), zrodlo_);
      return true;
    }
    dolaczenie_.emplace();
    if (!zbierz(linia.substr(kSlowoDolaczenia.size()), reszta)) return true;
  }
  r_.dolacz(*std::exchange(dolaczenie_, std::nullopt));
  // What follows "end" on its line stands after the included lines.
  if (!reszta.empty()) r_.skaner_.linia(std::move(reszta), zrodlo_);
  return !budget.spent();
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
  const auto file = open_included(fs_, katalog_, plik, lancuch_, warnings_, path, budget_);
  if (!file) return;
  // Read line by line like the vehicle file; a file that fails half way is
  // taken back to where it began, so that it adds nothing.
  Punkt przed = punkt();
  lancuch_.enter(path);
  Plik dolaczony(*this, &parametry, numer_pliku(path), 1);
  LineBlocks blocks(*file);
  std::string_view block;
  bool dalej = true;
  while (dalej && blocks.next(block))
    for (std::size_t at = 0; dalej && at < block.size();) {
      const Line line = cut_line(block, at, blocks.ends());
      dalej = dolaczony.linia(line.bytes);
      at = line.next;
    }
  if (!blocks.failed()) dolaczony.koniec();
  lancuch_.leave();
  if (file->cut()) budget_.pass(Budget::Limit::kBytes);
  if (blocks.failed()) {
    cofnij(std::move(przed));
    if (warnings_) warnings_->warning(warning_cannot_read(path));
  }
}

}  // namespace

struct WierszeMmd::Stan {
  Stan(FileSystem& fs, const Codec& codec, const std::string& path, WarningSink* warnings,
       WpisyMmd& wpisy, Budget& budget, std::uint64_t pierwsza_linia)
      : rozwijacz(fs, codec, path, warnings, wpisy, budget),
        plik(rozwijacz, nullptr, 0, pierwsza_linia) {}
  Rozwijacz rozwijacz;
  Rozwijacz::Plik plik;
};

WierszeMmd::WierszeMmd(FileSystem& fs, const Codec& codec, const std::string& path,
                       WarningSink* warnings, WpisyMmd& wpisy, Budget& budget,
                       std::uint64_t pierwsza_linia)
    : stan_(std::make_unique<Stan>(fs, codec, path, warnings, wpisy, budget, pierwsza_linia)) {}

WierszeMmd::~WierszeMmd() = default;

bool WierszeMmd::linia(std::string_view surowa) { return stan_->plik.linia(surowa); }

void WierszeMmd::koniec() {
  stan_->plik.koniec();
  stan_->rozwijacz.skaner().koniec();
}

}  // namespace kirsal
