#include "analysis/czytaj_mmd.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "analysis/mmd_reader.h"
#include "analysis/model_cache.h"
#include "analysis/model_lookup.h"
#include "analysis/sim_reader.h"
#include "platform/thread_spare.h"

namespace kirsal {

namespace {

// The findings of one vehicle file, in the order of their lines.
struct Raport {
  const std::string& kat;
  const std::string& mmd;
  const WpisyMmd& w;
  std::vector<Uwaga> uwagi;

  Uwaga& dodaj(RodzajUwagi rodzaj, int kabina, const std::string& model, Zrodlo z,
               const Model* czytany) {
    Uwaga& u =
        uwagi.emplace_back(nowa_uwaga(rodzaj, kat, mmd, model, kabina, w.plik_zrodla(z), z.linia));
    if (czytany) u.sciezka_modelu = czytany->sciezka;
    return u;
  }
  void brak_modelu_glownego(const std::string& model) {
    dodaj(RodzajUwagi::kBrakModeluGlownego, kModelGlownyUwagi, model, w.zrodlo_glownego, nullptr);
  }
  void brak_modelu_kabiny(int kabina, const std::string& model, Zrodlo z) {
    dodaj(RodzajUwagi::kBrakModeluKabiny, kabina, model, z, nullptr);
  }
  void brak_submodelu(int kabina, const std::string& model, const Model& czytany,
                      const std::string& nazwa, const std::string& klucz, Zrodlo z) {
    Uwaga& u = dodaj(RodzajUwagi::kBrakSubmodelu, kabina, model, z, &czytany);
    u.submodel = nazwa;
    u.klucz = klucz;
  }
  // A lamp's submodel lit the wrong way: kSelfIllumFalse or kSelfIllumTrue.
  void selfillum(RodzajUwagi rodzaj, int kabina, const std::string& model, const Model& czytany,
                 const WpisLampki& lampka) {
    Uwaga& u = dodaj(rodzaj, kabina, model, lampka.zrodlo, &czytany);
    u.submodel = lampka.nazwa;
    u.klucz = lampka.klucz;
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
    if (!model.ma_poczatek(wpis.prefiks))
      raport.brak_submodelu(kModelGlownyUwagi, plik_modelu, model, wpis.prefiks, wpis.klucz,
                            wpis.zrodlo);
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

void sprawdz_kabine(const std::string& plik_modelu, int numer, const WpisyMmd& w,
                    const std::shared_ptr<const Model>& model, Znalezione& z, Raport& raport) {
  const std::uint8_t kabina = kKabina(numer);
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
      raport.brak_submodelu(numer, plik_modelu, *model, wpis.nazwa, wpis.klucz, wpis.zrodlo);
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
    if (wpis.oczekiwany == kSelfIllumOn && stan != kSelfIllumOn)
      raport.selfillum(RodzajUwagi::kSelfIllumFalse, numer, plik_modelu, *model, wpis);
    if (wpis.oczekiwany == kSelfIllumOff && stan != kSelfIllumOff)
      raport.selfillum(RodzajUwagi::kSelfIllumTrue, numer, plik_modelu, *model, wpis);
  }
  for (const auto* wpis : brakujace)
    raport.brak_submodelu(numer, plik_modelu, *model, wpis->nazwa, wpis->klucz, wpis->zrodlo);
  z.kabiny |= kabina;
}

}  // namespace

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
  if (opcje.reguly == Reguly::kSymulator) return uwagi_symulatora(kat, mmd, opcje, env);
  SpareWpisy& spare = ThreadSpare::kept<SpareWpisy>();
  WpisyMmd& w = spare.w;
  env.budget.start();
  czytaj_wpisy_mmd(env.fs, env.codec, kat + mmd, env.warnings, w, env.budget);
  std::vector<Uwaga> uwagi = sprawdz_wpisy_mmd(kat, mmd, w, opcje, env);
  if (w.wpisy_ruchu.capacity() + w.wpisy_lampek.capacity() + w.wpisy_anim.capacity() >
      SpareWpisy::kKeptRows)
    spare.release();
  return uwagi;
}

std::vector<Uwaga> sprawdz_wpisy_mmd(const std::string& kat, const std::string& mmd,
                                     const WpisyMmd& w, const OpcjeAnalizy& opcje,
                                     Srodowisko& env) {
  Raport raport{kat, mmd, w, {}};

  // A model is read only when entries are checked against it: nothing else
  // depends on its contents.
  if (!w.wpisy_anim.empty()) {
    const std::string& plik_modelu = w.model_glowny;
    std::shared_ptr<const Model> model;
    if (!plik_modelu.empty()) model = czytaj_model(env, kat, plik_modelu, opcje);
    if (model && model->wczytano)
      sprawdz_model_glowny(plik_modelu, w, *model, raport);
    else
      raport.brak_modelu_glownego(plik_modelu);
  }

  // Cab 0, the machine room, is checked after cab 2 in the same way.
  Znalezione znalezione;
  struct Kabina {
    const std::string& plik_modelu;
    int numer;
    Zrodlo zrodlo;
  };
  const Kabina kabiny[] = {{w.model_kabiny1, 1, w.zrodlo_kabiny1},
                           {w.model_kabiny2, 2, w.zrodlo_kabiny2},
                           {w.model_kabiny0, 0, w.zrodlo_kabiny0}};
  for (const Kabina& kabina : kabiny) {
    const std::string& plik_modelu = kabina.plik_modelu;
    if (!ma_wpisy(w, kKabina(kabina.numer))) continue;
    if (czy_pominac_kabine(plik_modelu, w, opcje)) continue;
    std::shared_ptr<const Model> model;
    if (!plik_modelu.empty()) model = czytaj_model(env, kat, plik_modelu, opcje);
    if (!model || !model->wczytano)
      raport.brak_modelu_kabiny(kabina.numer, plik_modelu, kabina.zrodlo);
    else
      sprawdz_kabine(plik_modelu, kabina.numer, w, model, znalezione, raport);
  }
  return std::move(raport.uwagi);
}

}  // namespace kirsal
