#include "analysis/model_lookup.h"

#include <new>

#include "analysis/e3d_reader.h"
#include "analysis/model_cache.h"
#include "analysis/t3d_reader.h"
#include "analysis/warnings.h"
#include "platform/path_lookup.h"
#include "platform/thread_spare.h"
#include "platform/utf8.h"

namespace kirsal {

std::string_view nazwa_pliku_modelu(std::string_view plik_modelu) {
  if (plik_modelu.ends_with('#')) plik_modelu.remove_suffix(1);
  return plik_modelu;
}

std::string nazwa_e3d(std::string_view plik_modelu) {
  // Four characters, not bytes: a name may end in Polish letters.
  std::size_t count = 0;
  for (std::size_t i = 0; i < plik_modelu.size();) {
    utf8::next(plik_modelu, i);
    ++count;
  }
  if (count < 4) return {};
  std::size_t keep = count - 4;
  std::size_t i = 0;
  while (keep-- > 0) utf8::next(plik_modelu, i);
  return std::string(plik_modelu.substr(0, i)) + ".e3d";
}

Model czytaj_plik_modelu(FileSystem& fs, const Codec& codec, const std::string& path, bool binary,
                         WarningSink* warnings, const std::string& sciezka_dostepu,
                         StopRequest* stop) {
  Model model;
  auto opened = fs.open_read(path);
  if (!opened) {
    // Absent or not a regular file: no model; there but closed to us: say so.
    const auto length = fs.file_length(path);
    if (!length || *length < 4) return model;
    if (warnings) warnings->warning(warning_cannot_read(path));
    return model;
  }
  if (opened->size() < 4) return model;
  Budget budget(kModelLimits, stop);
  BudgetedFile file(std::move(opened), budget);
  const T3dIncludes includes{fs, sciezka_dostepu, path, warnings};
  ParsedModel parsed;
  try {
    parsed = binary
                 ? parsuj_e3d(file, codec, budget)
                 : parsuj_t3d(file, codec, sciezka_dostepu.empty() ? nullptr : &includes, budget);
  } catch (const std::bad_alloc&) {
    // More than the memory left can hold: named, and its vehicle yields
    // nothing, or is read again by a run that can free some.
    if (warnings) warnings->warning(warning_out_of_memory(path));
    throw;
  }
  if (file.cut()) budget.pass(Budget::Limit::kBytes);
  if (parsed.read_error) {
    if (warnings) warnings->warning(warning_cannot_read(path));
    return model;
  }
  if (budget.past() != Budget::Limit::kNone && !budget.stopped() && warnings)
    warnings->warning(warning_past_budget(path, budget));
  parsed.model.index();
  parsed.model.sciezka = path;
  return std::move(parsed.model);
}

namespace {

// A model file read through the run's cache: each is read once per run.
std::shared_ptr<const Model> wczytany(Srodowisko& env, const std::string& path, bool binary,
                                      const OpcjeAnalizy& opcje) {
  return env.cache.get((binary ? "b:" : "t:") + path, [&] {
    return czytaj_plik_modelu(env.fs, env.codec, path, binary, env.warnings, opcje.sciezka_dostepu,
                              env.budget.stop_request());
  });
}

// `folder` + `name` looked up ignoring case, once per run.
ModelCache::Path znaleziony(Srodowisko& env, const std::string& folder, std::string_view name) {
  const FoldedNamesSource names = [&](const std::string& f) {
    return env.cache.folded_names(env.fs, f);
  };
  return env.cache.resolved(folder + '\0' + std::string(name),
                            [&] { return find_ignoring_case(env.fs, folder, name, names); });
}

std::shared_ptr<const Model> znajdz_model(Srodowisko& env, const std::string& kat,
                                          std::string_view plik_modelu, const OpcjeAnalizy& opcje) {
  auto load = [&](const std::string& path, bool binary) {
    return wczytany(env, path, binary, opcje);
  };
  auto resolve = [&](std::string_view name) { return znaleziony(env, kat, name); };
  // A file the lookup found missing is not opened: it is simply not there.
  static const auto none = std::make_shared<const Model>();
  const std::string_view nazwa = nazwa_pliku_modelu(plik_modelu);
  if (const std::string e3d = nazwa_e3d(nazwa); !e3d.empty()) {
    if (const ModelCache::Path p = resolve(e3d); !p.absent) {
      auto model = load(p.path, true);
      if (model->wczytano) return model;
    }
  }
  const ModelCache::Path p = resolve(nazwa);
  return p.absent ? none : load(p.path, false);
}

// The models this thread was given for the vehicle folder it is in. A
// worker takes the vehicles of one folder one after another, and they name
// the same few models: comparing their names is cheaper than the cache's
// lookups, with the keys they build and their locks.
struct FolderModels final : ThreadSpare {
  static constexpr std::size_t kMax = 16;  // a folder naming more replaces the oldest
  std::uint64_t cache = 0;                 // ModelCache::id(): only the same run's answers count
  std::string kat;
  struct Named {
    std::string plik;
    std::weak_ptr<const Model> model;  // the model goes with its cache
  };
  std::vector<Named> named;
  std::size_t next = 0;

  void enter(std::uint64_t cache_id, const std::string& folder) {
    if (cache == cache_id && kat == folder) return;
    cache = cache_id;
    kat = folder;
    named.clear();
    next = 0;
  }
  void release() override {
    cache = 0;
    kat = {};
    named = {};
    next = 0;
  }
};

FolderModels& folder_models() { return ThreadSpare::kept<FolderModels>(); }

}  // namespace

std::shared_ptr<const Model> czytaj_model(Srodowisko& env, const std::string& kat,
                                          std::string_view plik_modelu, const OpcjeAnalizy& opcje) {
  FolderModels& here = folder_models();
  here.enter(env.cache.id(), kat);
  FolderModels::Named* slot = nullptr;
  for (auto& n : here.named)
    if (n.plik == plik_modelu) {
      if (auto model = n.model.lock()) return model;
      slot = &n;
      break;
    }
  auto model = znajdz_model(env, kat, plik_modelu, opcje);
  if (!slot) {
    if (here.named.size() < FolderModels::kMax)
      slot = &here.named.emplace_back();
    else
      slot = &here.named[here.next++ % FolderModels::kMax];
    slot->plik = plik_modelu;
  }
  slot->model = model;
  return model;
}

std::shared_ptr<const Model> model_symulatora(Srodowisko& env, const std::string& kat,
                                              std::string_view plik_modelu,
                                              const OpcjeAnalizy& opcje) {
  std::string nazwa(plik_modelu);
  for (char& c : nazwa)
    if (c == '\\') c = '/';
  nazwa.erase(0, nazwa.find_first_not_of('/'));
  // Everything from the last dot on is cut, unless that dot ends a "..".
  if (const std::size_t dot = nazwa.rfind('.');
      dot != std::string::npos && !(dot > 0 && nazwa[dot - 1] == '.'))
    nazwa.resize(dot);
  if (nazwa.empty()) return nullptr;
  // The vehicle's folder, then the same place below models/ in the data folder.
  const std::string& dane = opcje.sciezka_dostepu;
  const bool pod_danymi = !dane.empty() && kat.starts_with(dane);
  const std::string w_modelach =
      pod_danymi ? std::string("models") + kSeparator + kat.substr(dane.size()) + nazwa
                 : std::string();
  struct Miejsce {
    const std::string* folder;
    std::string nazwa;
    bool binary;
  };
  const Miejsce miejsca[] = {{&kat, nazwa + ".e3d", true},
                             {&dane, w_modelach + ".e3d", true},
                             {&kat, nazwa + ".t3d", false},
                             {&dane, w_modelach + ".t3d", false}};
  for (const Miejsce& m : miejsca) {
    if (m.folder == &dane && !pod_danymi) continue;
    const ModelCache::Path p = znaleziony(env, *m.folder, m.nazwa);
    if (p.absent || !env.fs.file_exists(p.path)) continue;
    // The form found is the one loaded: no other is tried, and a model
    // without submodels is none.
    const auto model = wczytany(env, p.path, m.binary, opcje);
    return model->wczytano && !model->pusty() ? model : nullptr;
  }
  return nullptr;
}

}  // namespace kirsal
