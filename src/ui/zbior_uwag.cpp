#include "ui/zbior_uwag.h"

#include <algorithm>
#include <utility>

#include "analysis/model_lookup.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "run/result_file.h"
#include "run/terminal_text.h"

namespace kirsal::ui {

namespace {

bool separator(char c) { return c == '/' || c == '\\'; }

// The file name of a model name as a vehicle file writes it, where "\" and
// "/" both separate.
std::string_view nazwa_pliku(std::string_view nazwa) {
  const auto at = std::find_if(nazwa.rbegin(), nazwa.rend(), separator);
  return nazwa.substr(static_cast<std::size_t>(nazwa.rend() - at));
}

// `path` with the platform's separator for either one, "." steps left out
// and ".." steps taken back, the way the file system walks it.
std::string czysta(std::string_view path) {
  std::vector<std::string_view> kroki;
  std::size_t from = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !separator(path[i])) continue;
    const std::string_view krok = path.substr(from, i - from);
    from = i + 1;
    // A separator at the start stays (a root, or a Windows network name).
    if (krok == "." ||
        (krok.empty() && !(kroki.empty() || (kroki.size() == 1 && kroki[0].empty()))))
      continue;
    if (krok == ".." && !kroki.empty() && kroki.back() != ".." && !kroki.back().empty()) {
      kroki.pop_back();
      continue;
    }
    kroki.push_back(krok);
  }
  std::string out;
  for (std::size_t k = 0; k < kroki.size(); ++k) {
    if (k) out += kSeparator;
    out += kroki[k];
  }
  return out;
}

}  // namespace

ZbiorUwag::ZbiorUwag(std::string sciezka_dostepu, const Codec* codec)
    : dane_(std::move(sciezka_dostepu)), codec_(codec) {
  id({});
}

ZbiorUwag::Id ZbiorUwag::id(std::string_view s) {
  if (const auto it = ids_.find(s); it != ids_.end()) return it->second;
  const auto n = static_cast<Id>(teksty_.size());
  teksty_.emplace_back(s);
  ids_.emplace(teksty_.back(), n);
  return n;
}

ZbiorUwag::Id ZbiorUwag::id_pojazdu(std::string_view kat, std::string_view mmd) {
  auto jest = [&](const Pojazd& p) {
    return p.sciezka.size() == kat.size() + mmd.size() && p.kat == kat.size() &&
           p.sciezka.compare(0, kat.size(), kat) == 0 &&
           p.sciezka.compare(kat.size(), mmd.size(), mmd) == 0;
  };
  if (ostatni_pojazd_ < pojazdy_.size() && jest(pojazdy_[ostatni_pojazd_])) return ostatni_pojazd_;
  std::string sciezka;
  sciezka.reserve(kat.size() + mmd.size());
  sciezka.append(kat).append(mmd);
  const auto [it, nowy] = ids_pojazdow_.try_emplace(sciezka, static_cast<Id>(pojazdy_.size()));
  if (nowy) {
    const Id pokaz = id(pokazana(sciezka));
    pojazdy_.push_back(Pojazd{std::move(sciezka), kat.size(), pokaz});
  }
  return ostatni_pojazd_ = it->second;
}

ZbiorUwag::Id ZbiorUwag::id_pliku_modelu(const Uwaga& u, Id pojazd) {
  if (!u.sciezka_modelu.empty()) return id(fold_case(u.sciezka_modelu));
  // The findings of one vehicle mostly name one or two models.
  if (!wiersze_.empty()) {
    const Wiersz& poprzedni = wiersze_.back();
    if (poprzedni.pojazd == pojazd && poprzedni.sciezka_modelu == 0 &&
        tekst(poprzedni.model) == u.model)
      return poprzedni.plik_modelu;
  }
  if (u.model.empty()) return id("\x01" + pojazdy_[pojazd].sciezka);
  std::string sciezka(u.kat);
  sciezka += nazwa_pliku_modelu(u.model);
  return id(fold_case(czysta(sciezka)));
}

void ZbiorUwag::dodaj(const Uwaga& u) {
  const Id p = id_pojazdu(u.kat, u.mmd);
  const Id plik = id_pliku_modelu(u, p);
  // A line past 4 billion is no real vehicle file's: it is shown as the last one.
  const auto linia = static_cast<std::uint32_t>(std::min<std::uint64_t>(u.linia, UINT32_MAX));
  const int kabina = u.kabina >= 0 && u.kabina <= 2 ? u.kabina : kModelGlownyUwagi;
  wiersze_.push_back(Wiersz{p, id(u.model), id(u.submodel), id(u.klucz), id(u.plik_wpisu),
                            id(u.sciezka_modelu), plik, 0, 0, linia, u.rodzaj,
                            static_cast<std::int8_t>(kabina)});
  if (pojazdy_[p].uwagi++ == 0) ++z_uwagami_;
}

void ZbiorUwag::niepelny(const std::string& sciezka_pojazdu) {
  const std::size_t kat = sciezka_pojazdu.size() - file_name_of(sciezka_pojazdu).size();
  Pojazd& p = pojazdy_[id_pojazdu(std::string_view(sciezka_pojazdu).substr(0, kat),
                                  std::string_view(sciezka_pojazdu).substr(kat))];
  if (!p.niepelny) ++niepelne_;
  p.niepelny = true;
}

void ZbiorUwag::zakoncz() {
  // Model files by the file name shown: a name that two of them share is
  // shown with its folder.
  std::unordered_map<std::string, Id> pierwszy;  // folded file name -> first model file
  std::unordered_map<Id, bool> dwuznaczny;       // model file -> its name is shared
  for (const Wiersz& w : wiersze_) {
    if (w.model == 0 || dwuznaczny.count(w.plik_modelu)) continue;
    const auto [it, nowy] = pierwszy.try_emplace(
        fold_case(nazwa_pliku(nazwa_pliku_modelu(tekst(w.model)))), w.plik_modelu);
    dwuznaczny[w.plik_modelu] = !nowy && it->second != w.plik_modelu;
    if (dwuznaczny[w.plik_modelu]) dwuznaczny[it->second] = true;
  }
  // One vehicle's findings come together, and mostly name one model and
  // one included file.
  const Wiersz* poprzedni = nullptr;
  for (Wiersz& w : wiersze_) {
    const bool ten_pojazd = poprzedni && poprzedni->pojazd == w.pojazd;
    if (ten_pojazd && poprzedni->model == w.model && poprzedni->plik_modelu == w.plik_modelu) {
      w.model_pokaz = poprzedni->model_pokaz;
    } else {
      w.model_pokaz = w.model;
      if (w.model != 0 && dwuznaczny[w.plik_modelu])
        w.model_pokaz = id(pokazana(folder_modelu(w) + std::string(nazwa_pliku(tekst(w.model)))));
    }
    if (ten_pojazd && poprzedni->plik_wpisu == w.plik_wpisu) {
      w.wpis_pokaz = poprzedni->wpis_pokaz;
    } else if (w.plik_wpisu != 0) {
      // Included files lie below the vehicle's folder, where one looks for them.
      const Pojazd& p = pojazdy_[w.pojazd];
      const std::string& plik = tekst(w.plik_wpisu);
      w.wpis_pokaz = plik.size() > p.kat && plik.compare(0, p.kat, p.sciezka, 0, p.kat) == 0
                         ? id(std::string_view(plik).substr(p.kat))
                         : id(pokazana(plik));
    }
    poprzedni = &w;
  }
}

ZbiorUwag ZbiorUwag::zastap(const std::vector<std::string>& sprawdzone,
                            const std::vector<SprawdzonyPojazd>& nowe) const {
  // The same texts and vehicle files under the same numbers, so that the
  // other rows are copied as they are; the lookups point into the copy's texts.
  ZbiorUwag z(dane_, codec_);
  z.teksty_ = teksty_;
  z.ids_.clear();
  for (std::size_t t = 0; t < z.teksty_.size(); ++t)
    z.ids_.emplace(z.teksty_[t], static_cast<Id>(t));
  z.pojazdy_ = pojazdy_;
  z.ids_pojazdow_ = ids_pojazdow_;
  std::vector<char> ponownie(pojazdy_.size(), 0);
  for (const std::string& s : sprawdzone)
    if (const auto it = ids_pojazdow_.find(s); it != ids_pojazdow_.end()) ponownie[it->second] = 1;
  for (std::size_t p = 0; p < z.pojazdy_.size(); ++p) {
    z.pojazdy_[p].uwagi = 0;
    if (ponownie[p]) z.pojazdy_[p].niepelny = false;
    z.niepelne_ += z.pojazdy_[p].niepelny;
  }
  std::unordered_map<std::string, const SprawdzonyPojazd*> wg_sciezki;
  for (const SprawdzonyPojazd& n : nowe) wg_sciezki[n.sciezka] = &n;
  for (const Wiersz& w : wiersze_) {
    if (!ponownie[w.pojazd]) {
      z.wiersze_.push_back(w);
      if (z.pojazdy_[w.pojazd].uwagi++ == 0) ++z.z_uwagami_;
      continue;
    }
    // Its findings now, once, where its first old one stood.
    const auto it = wg_sciezki.find(pojazdy_[w.pojazd].sciezka);
    if (it == wg_sciezki.end()) continue;
    if (!it->second->ostrzezenia.empty()) z.niepelny(it->first);
    for (const Uwaga& u : it->second->uwagi) z.dodaj(u);
    wg_sciezki.erase(it);
  }
  return z;
}

const std::string& ZbiorUwag::zlozony(Id id) const {
  while (zlozone_.size() < teksty_.size()) zlozone_.push_back(fold_case(teksty_[zlozone_.size()]));
  return zlozone_[id];
}

Uwaga ZbiorUwag::uwaga(std::size_t i) const {
  const Wiersz& w = wiersze_[i];
  const Pojazd& p = pojazdy_[w.pojazd];
  Uwaga u;
  u.rodzaj = w.rodzaj;
  u.kat = p.sciezka.substr(0, p.kat);
  u.mmd = p.sciezka.substr(p.kat);
  u.model = tekst(w.model);
  u.submodel = tekst(w.submodel);
  u.klucz = tekst(w.klucz);
  u.kabina = w.kabina;
  u.plik_wpisu = tekst(w.plik_wpisu);
  u.linia = w.linia;
  u.sciezka_modelu = tekst(w.sciezka_modelu);
  return u;
}

std::string ZbiorUwag::folder_modelu(std::size_t i) const { return folder_modelu(wiersze_[i]); }

std::string ZbiorUwag::folder_modelu(const Wiersz& w) const {
  if (w.sciezka_modelu != 0) {
    const std::string& plik = tekst(w.sciezka_modelu);
    return plik.substr(0, plik.size() - file_name_of(plik).size());
  }
  const std::string& model = tekst(w.model);
  if (model.empty()) return {};
  const Pojazd& p = pojazdy_[w.pojazd];
  const std::string_view nazwa = nazwa_pliku(model);
  return czysta(p.sciezka.substr(0, p.kat) + model.substr(0, model.size() - nazwa.size())) +
         kSeparator;
}

std::string ZbiorUwag::pokazana(std::string_view sciezka) const {
  if (!dane_.empty() && sciezka.size() > dane_.size() && sciezka.starts_with(dane_))
    return std::string(sciezka.substr(dane_.size()));
  return std::string(sciezka);
}

std::string ZbiorUwag::pokazany(std::string_view tekst) const {
  return codec_ ? shown_text(tekst, *codec_) : terminal_safe(tekst);
}

std::string ZbiorUwag::wiersz(std::size_t i) const {
  return codec_ ? wiersz_wyniku(uwaga(i), *codec_) : linia_wyniku(uwaga(i));
}

}  // namespace kirsal::ui
