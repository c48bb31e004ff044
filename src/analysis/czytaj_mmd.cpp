#include "analysis/czytaj_mmd.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "analysis/mmd_scanner.h"
#include "analysis/model_reader.h"
#include "platform/thread_spare.h"

namespace kirsal {

namespace {

struct Raport {
  const std::string& kat;
  const std::string& mmd;
  std::vector<Uwaga> uwagi;

  void dodaj(RodzajUwagi rodzaj, const std::string& model, const std::string& submodel = {},
             const std::string& klucz = {}) {
    uwagi.push_back(Uwaga{rodzaj, kat, mmd, model, submodel, klucz});
  }
  void r1(const std::string& plik_modelu) { dodaj(RodzajUwagi::kBrakModeluGlownego, plik_modelu); }
  void r2(const std::string& plik_modelu) { dodaj(RodzajUwagi::kBrakModeluKabiny, plik_modelu); }
  void r3(const std::string& plik_modelu, const std::string& nazwa, const std::string& klucz) {
    dodaj(RodzajUwagi::kBrakSubmodelu, plik_modelu, nazwa, klucz);
  }
  void r4(const std::string& plik_modelu, const std::string& nazwa) {
    dodaj(RodzajUwagi::kSelfIllumFalse, plik_modelu, nazwa);
  }
  void r5(const std::string& plik_modelu, const std::string& nazwa) {
    dodaj(RodzajUwagi::kSelfIllumTrue, plik_modelu, nazwa);
  }
};

bool czy_pominac_kabine(const std::string& plik_modelu, const WpisyMmd& w,
                        const OpcjeAnalizy& opcje) {
  if (opcje.pomijaj_identyczne && equals_ci(plik_modelu, w.model_glowny)) return true;
  for (const auto& prefiks : opcje.poczatki_kabin)
    if (starts_with_ci(plik_modelu, prefiks)) return true;
  return false;
}

void sprawdz_model_glowny(const std::string& plik_modelu, const WpisyMmd& w, const Model& model,
                          Raport& raport) {
  for (const auto& wpis : w.wpisy_anim)
    if (!model.ma_poczatek(wpis.prefiks)) raport.r3(plik_modelu, wpis.prefiks, wpis.klucz);
}

// Whether cab `kabina` (a kKabina bit) has rows to check.
bool ma_wpisy(const WpisyMmd& w, std::uint8_t kabina) {
  for (const auto& wpis : w.wpisy_ruchu)
    if (wpis.kabiny & kabina) return true;
  for (const auto& wpis : w.wpisy_lampek)
    if (wpis.kabiny & kabina) return true;
  return false;
}

// What the rows found in the model of the cabs checked so far. The cabs
// mostly share one model: a row that two of them check is looked up once.
struct Znalezione {
  std::shared_ptr<const Model> model;  // the model of the cabs below
  std::uint8_t kabiny = 0;             // the cabs whose rows have their submodel in `sub`
  std::vector<std::size_t> sub;        // per row: the movement rows, then the lamp rows
};

void sprawdz_kabine(const std::string& plik_modelu, std::uint8_t kabina, const WpisyMmd& w,
                    const std::shared_ptr<const Model>& model, Znalezione& z, Raport& raport) {
  if (z.model != model) {
    z.model = model;
    z.kabiny = 0;
  }
  z.sub.resize(w.wpisy_ruchu.size() + w.wpisy_lampek.size());
  auto znajdz = [&](std::size_t wiersz, std::uint8_t kabiny, const std::string& nazwa) {
    if (!(kabiny & z.kabiny)) z.sub[wiersz] = model->znajdz(nazwa);
    return z.sub[wiersz];
  };

  for (std::size_t k = 0; k < w.wpisy_ruchu.size(); ++k) {
    const WpisRuchu& wpis = w.wpisy_ruchu[k];
    if ((wpis.kabiny & kabina) && znajdz(k, wpis.kabiny, wpis.nazwa) == Model::npos)
      raport.r3(plik_modelu, wpis.nazwa, wpis.klucz);
  }

  std::vector<const WpisLampki*> brakujace;
  for (std::size_t k = 0; k < w.wpisy_lampek.size(); ++k) {
    const WpisLampki& wpis = w.wpisy_lampek[k];
    if (!(wpis.kabiny & kabina)) continue;
    const std::size_t sub = znajdz(w.wpisy_ruchu.size() + k, wpis.kabiny, wpis.nazwa);
    if (sub == Model::npos) {
      brakujace.push_back(&wpis);
      continue;
    }
    // Only the first submodel of the name is compared.
    const char stan = model->selfillum(sub);
    if (stan == 0) continue;
    if (wpis.oczekiwany == '1' && stan != '1') raport.r4(plik_modelu, wpis.nazwa);
    if (wpis.oczekiwany == '2' && stan != '2') raport.r5(plik_modelu, wpis.nazwa);
  }
  for (const auto* wpis : brakujace) raport.r3(plik_modelu, wpis->nazwa, wpis->klucz);
  z.kabiny |= kabina;
}

}  // namespace

std::string linia_wyniku(const Uwaga& u) {
  std::string linia = "Plik: " + u.kat + u.mmd;
  switch (u.rodzaj) {
    case RodzajUwagi::kBrakModeluGlownego:
      linia += " Brak definicji głównego modelu lub brak pliku t3d z głównym modelem.";
      break;
    case RodzajUwagi::kBrakModeluKabiny:
      linia +=
          " Brak definicji modelu kabiny lub brak pliku t3d kabiny. Plik t3d z kabina " + u.model;
      break;
    case RodzajUwagi::kBrakSubmodelu:
      linia +=
          " Plik t3d: " + u.model + " Brak submodelu: " + u.submodel + " z wpisu mmd: " + u.klucz;
      break;
    case RodzajUwagi::kSelfIllumFalse:
      linia += " Plik t3d: " + u.model + " Submodel: " + u.submodel + " ma SelfIllum na False";
      break;
    case RodzajUwagi::kSelfIllumTrue:
      linia += " Plik t3d: " + u.model + " Submodel: " + u.submodel + " ma SelfIllum na True";
      break;
  }
  return linia;
}

namespace {
// The entries' storage, kept for the next vehicle file (see thread_spare.h).
struct SpareWpisy final : ThreadSpare {
  static constexpr std::size_t kKeptRows = 4096;  // more go back to the heap
  WpisyMmd w;
  void release() override { w = {}; }
};
}  // namespace

std::vector<Uwaga> uwagi_mmd(const std::string& kat, const std::string& mmd,
                             const OpcjeAnalizy& opcje, Srodowisko& env) {
  thread_local SpareWpisy spare;
  WpisyMmd& w = spare.w;
  czytaj_wpisy_mmd(env.fs, env.codec, kat + mmd, env.warnings, w);
  std::vector<Uwaga> uwagi = sprawdz_wpisy_mmd(kat, mmd, w, opcje, env);
  if (w.wpisy_ruchu.capacity() + w.wpisy_lampek.capacity() + w.wpisy_anim.capacity() >
      SpareWpisy::kKeptRows)
    spare.release();
  return uwagi;
}

std::vector<std::string> analizuj_mmd(const std::string& kat, const std::string& mmd,
                                      const OpcjeAnalizy& opcje, Srodowisko& env) {
  std::vector<std::string> linie;
  for (const Uwaga& u : uwagi_mmd(kat, mmd, opcje, env)) linie.push_back(linia_wyniku(u));
  return linie;
}

std::vector<Uwaga> sprawdz_wpisy_mmd(const std::string& kat, const std::string& mmd,
                                     const WpisyMmd& w, const OpcjeAnalizy& opcje,
                                     Srodowisko& env) {
  Raport raport{kat, mmd, {}};

  // A model is read only when entries are checked against it: nothing else
  // depends on its contents.
  if (!w.wpisy_anim.empty()) {
    const std::string& plik_modelu = w.model_glowny;
    std::shared_ptr<const Model> model;
    if (!plik_modelu.empty())
      model = czytaj_model(env.fs, env.codec, kat, plik_modelu, env.cache, env.warnings,
                           opcje.katalog_danych);
    if (model && model->wczytano)
      sprawdz_model_glowny(plik_modelu, w, *model, raport);
    else
      raport.r1(plik_modelu);
  }

  // Cab 0, the machine room, is checked after cab 2 in the same way.
  Znalezione znalezione;
  const std::pair<const std::string*, std::uint8_t> kabiny[] = {
      {&w.model_kabiny1, kKabina1}, {&w.model_kabiny2, kKabina2}, {&w.model_kabiny0, kKabina0}};
  for (const auto& [plik, kabina] : kabiny) {
    const std::string& plik_modelu = *plik;
    if (!ma_wpisy(w, kabina)) continue;
    if (czy_pominac_kabine(plik_modelu, w, opcje)) continue;
    std::shared_ptr<const Model> model;
    if (!plik_modelu.empty())
      model = czytaj_model(env.fs, env.codec, kat, plik_modelu, env.cache, env.warnings,
                           opcje.katalog_danych);
    if (!model || !model->wczytano)
      raport.r2(plik_modelu);
    else
      sprawdz_kabine(plik_modelu, kabina, w, model, znalezione, raport);
  }
  return std::move(raport.uwagi);
}

}  // namespace kirsal
