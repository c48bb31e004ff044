#pragma once
// The findings of one run as the results window holds them: each text once,
// each finding a row of numbers. As Uwaga objects and widget items, a run of
// 225,000 findings took 700 MB (bench/README.md, the results window).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/uwaga.h"
#include "platform/text.h"
#include "run/analysis_run.h"

namespace kirsal::ui {

class ZbiorUwag {
 public:
  using Id = std::uint32_t;  // a text of the store; 0 is the empty text

  struct Wiersz {
    Id pojazd;    // index of its vehicle file
    Id model;     // as the vehicle file names it
    Id submodel;  // the texts as the finding holds them
    Id klucz;
    Id plik_wpisu;      // full path; 0: the vehicle file itself
    Id sciezka_modelu;  // the model file read; 0: none was
    // Which model file it is, letter case ignored as the simulator's file
    // system does; a finding without a model name has its vehicle's own.
    Id plik_modelu;
    Id model_pokaz;  // the model as shown: with its folder where two models share a name
    Id wpis_pokaz;   // the included file as shown: below the vehicle's folder
    std::uint32_t linia;
    RodzajUwagi rodzaj;
    std::int8_t kabina;  // 1, 2 or 0; kModelGlownyUwagi for the main model
  };

  struct Pojazd {
    std::string sciezka;      // the vehicle file's full path
    std::size_t kat;          // the length of its folder, separator included
    Id pokaz;                 // the path as shown: below the data folder
    std::uint32_t uwagi = 0;  // its findings
    bool niepelny = false;    // its check gave a warning (a missing included file, say)
  };

  /// Paths are shown below `sciezka_dostepu` (the data folder, ending with
  /// its separator); a name that is not UTF-8 is read in `codec` (null:
  /// shown escaped).
  explicit ZbiorUwag(std::string sciezka_dostepu, const Codec* codec = nullptr);
  ZbiorUwag() : ZbiorUwag(std::string()) {}
  // Its lookups point into its own texts: a copy would point into another's.
  ZbiorUwag(const ZbiorUwag&) = delete;
  ZbiorUwag& operator=(const ZbiorUwag&) = delete;
  ZbiorUwag(ZbiorUwag&&) = default;
  ZbiorUwag& operator=(ZbiorUwag&&) = default;

  /// Adds a finding after the others, in the result file's order.
  void dodaj(const Uwaga& u);
  /// Marks a vehicle file whose check was not complete; it need have no findings.
  void niepelny(const std::string& sciezka_pojazdu);
  /// After the last finding: the texts shown that depend on all of them.
  void zakoncz();
  /// The same findings, but for those of the vehicle files `sprawdzone`
  /// (files with findings here), checked again: `nowe` in their place, where
  /// they stood; a file that `nowe` lacks has none now.
  ZbiorUwag zastap(const std::vector<std::string>& sprawdzone,
                   const std::vector<SprawdzonyPojazd>& nowe) const;

  std::size_t size() const { return wiersze_.size(); }
  bool empty() const { return wiersze_.empty(); }
  const Wiersz& operator[](std::size_t i) const { return wiersze_[i]; }
  const std::string& tekst(Id id) const { return teksty_[id]; }
  std::size_t teksty() const { return teksty_.size(); }
  /// The text folded for a search ignoring case (fold_case).
  const std::string& zlozony(Id id) const;

  const Pojazd& pojazd(Id id) const { return pojazdy_[id]; }
  std::size_t pojazdy() const { return pojazdy_.size(); }
  /// Vehicle files with findings.
  std::size_t z_uwagami() const { return z_uwagami_; }
  /// Vehicle files that were not fully checked.
  std::size_t niepelne() const { return niepelne_; }
  const std::string& sciezka_dostepu() const { return dane_; }

  /// The finding as the run gave it.
  Uwaga uwaga(std::size_t i) const;
  /// The folder of the finding's model file (of the one it names when none
  /// was read), separator included; empty without a model name.
  std::string folder_modelu(std::size_t i) const;

  /// A path as shown: below the data folder when it lies there.
  std::string pokazana(std::string_view sciezka) const;
  /// A text as the window shows it (shown_text): control characters
  /// escaped, a name that is not UTF-8 read in the code page.
  std::string pokazany(std::string_view tekst) const;
  /// Finding i's line as the result file holds it (wiersz_wyniku).
  std::string wiersz(std::size_t i) const;

 private:
  Id id(std::string_view s);
  Id id_pojazdu(std::string_view kat, std::string_view mmd);
  Id id_pliku_modelu(const Uwaga& u, Id pojazd);
  std::string folder_modelu(const Wiersz& w) const;

  std::string dane_;
  const Codec* codec_;
  std::deque<std::string> teksty_;  // elements never move: indexed by views
  std::unordered_map<std::string_view, Id> ids_;
  mutable std::vector<std::string> zlozone_;
  std::vector<Pojazd> pojazdy_;
  std::unordered_map<std::string, Id> ids_pojazdow_;
  std::deque<Wiersz> wiersze_;  // grows without a copy of itself
  std::size_t z_uwagami_ = 0;
  std::size_t niepelne_ = 0;
  Id ostatni_pojazd_ = 0;  // findings of one vehicle come one after another
};

}  // namespace kirsal::ui
