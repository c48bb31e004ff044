#include "analysis/model_reader.h"

#include <algorithm>
#include <array>
#include <new>

#include "analysis/model_cache.h"
#include "analysis/warnings.h"
#include "platform/path_lookup.h"
#include "platform/thread_spare.h"
#include "platform/utf8.h"

namespace kirsal {

void Model::dodaj(std::string_view nazwa) {
  nazwy_ += nazwa;
  koniec_.push_back(nazwy_.size());
  selfillum_.push_back(0);
}

void Model::obetnij(std::size_t n) {
  if (n >= liczba()) return;
  nazwy_.resize(n == 0 ? 0 : koniec_[n - 1]);
  koniec_.resize(n);
  selfillum_.resize(n);
}

void Model::index() {
  zlozone_.clear();
  koniec_zlozonej_.clear();
  zlozone_.reserve(nazwy_.size());
  koniec_zlozonej_.reserve(liczba());
  for (std::size_t i = 0; i < liczba(); ++i) {
    fold_case_append(nazwa(i), zlozone_);
    koniec_zlozonej_.push_back(zlozone_.size());
  }
  sort_folded();
  std::size_t size = 16;
  while (size < liczba() * 2) size *= 2;
  sloty_.assign(size, 0);
  for (std::size_t i = 0; i < liczba(); ++i) {
    std::size_t s = std::hash<std::string_view>{}(zlozona(i)) & (size - 1);
    for (;; s = (s + 1) & (size - 1)) {
      if (sloty_[s] == 0) {
        sloty_[s] = i + 1;
        break;
      }
      if (zlozona(sloty_[s] - 1) == zlozona(i)) break;  // keeps the first of equal names
    }
  }
}

namespace {
// A name's first eight bytes as one number that orders as they do (the
// missing bytes of a shorter name as zeros, which orders it first).
std::uint64_t head_of(std::string_view s) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 8; ++i)
    head = (head << 8) | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
  return head;
}
}  // namespace

// Hot: every model read is indexed once (bench/run.sh). Most names differ
// in their first eight bytes, so those are compared as one number first.
void Model::sort_folded() {
  struct Keyed {
    std::uint64_t head;
    std::uint32_t i;
  };
  std::vector<Keyed> keyed(liczba());
  for (std::size_t i = 0; i < liczba(); ++i)
    keyed[i] = {head_of(zlozona(i)), static_cast<std::uint32_t>(i)};
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    if (a.head != b.head) return a.head < b.head;
    return zlozona(a.i) < zlozona(b.i);
  });
  po_kolei_.resize(liczba());
  for (std::size_t k = 0; k < keyed.size(); ++k) po_kolei_[k] = keyed[k].i;
}

bool Model::ma_poczatek(std::string_view folded_prefix) const {
  // The names sorted: those that begin with the prefix come first among
  // the names not below it.
  const auto it =
      std::lower_bound(po_kolei_.begin(), po_kolei_.end(), folded_prefix,
                       [&](std::uint32_t i, std::string_view p) { return zlozona(i) < p; });
  return it != po_kolei_.end() && zlozona(*it).starts_with(folded_prefix);
}

std::size_t Model::znajdz(std::string_view folded_name) const {
  if (sloty_.empty()) return npos;
  const std::size_t mask = sloty_.size() - 1;
  for (std::size_t s = std::hash<std::string_view>{}(folded_name)&mask; sloty_[s] != 0;
       s = (s + 1) & mask)
    if (zlozona(sloty_[s] - 1) == folded_name) return sloty_[s] - 1;
  return npos;
}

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
                         WarningSink* warnings, const std::string& katalog_danych) {
  Model model;
  auto file = fs.open_read(path);
  if (!file) {
    // Absent or not a regular file: no model; there but closed to us: say so.
    const auto length = fs.file_length(path);
    if (!length || *length < 4) return model;
    if (warnings) warnings->warning(warning_cannot_read(path));
    return model;
  }
  if (file->size() < 4) return model;
  const T3dIncludes includes{fs, katalog_danych, path, warnings};
  ParsedModel parsed;
  try {
    parsed = binary                   ? parsuj_e3d(*file, codec)
             : katalog_danych.empty() ? parsuj_t3d(*file, codec)
                                      : parsuj_t3d(*file, codec, includes);
  } catch (const std::bad_alloc&) {
    // There, but more than this machine can hold: unreadable like any other.
    parsed.read_error = true;
  }
  if (parsed.read_error) {
    if (warnings) warnings->warning(warning_cannot_read(path));
    return model;
  }
  parsed.model.index();
  return std::move(parsed.model);
}

namespace {

std::shared_ptr<const Model> znajdz_model(FileSystem& fs, const Codec& codec,
                                          const std::string& kat, std::string_view plik_modelu,
                                          ModelCache& cache, WarningSink* warnings,
                                          const std::string& katalog_danych) {
  auto load = [&](const std::string& path, bool binary) {
    return cache.get((binary ? "b:" : "t:") + path, [&] {
      return czytaj_plik_modelu(fs, codec, path, binary, warnings, katalog_danych);
    });
  };
  auto resolve = [&](std::string_view name) {
    const FoldedNamesSource names = [&](const std::string& folder) {
      return cache.folded_names(fs, folder);
    };
    return cache.resolved(kat + '\0' + std::string(name),
                          [&] { return find_ignoring_case(fs, kat, name, names); });
  };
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

// The models this thread was given last. A worker takes the vehicles of one
// folder one after another, and they name the same few models: comparing
// two names is cheaper than the cache's lookups with their locks.
struct RecentModels final : ThreadSpare {
  struct Recent {
    std::uint64_t cache = 0;  // ModelCache::id(): only the same run's answers count
    std::string kat, plik;
    std::weak_ptr<const Model> model;  // the model goes with its cache
  };
  std::array<Recent, 4> slots;
  std::size_t next = 0;

  void release() override {
    slots = {};
    next = 0;
  }
};

RecentModels& recent_models() {
  thread_local RecentModels recent;
  return recent;
}

}  // namespace

std::shared_ptr<const Model> czytaj_model(FileSystem& fs, const Codec& codec,
                                          const std::string& kat, std::string_view plik_modelu,
                                          ModelCache& cache, WarningSink* warnings,
                                          const std::string& katalog_danych) {
  RecentModels& recent = recent_models();
  for (const auto& r : recent.slots)
    if (r.cache == cache.id() && r.plik == plik_modelu && r.kat == kat)
      if (auto model = r.model.lock()) return model;
  auto model = znajdz_model(fs, codec, kat, plik_modelu, cache, warnings, katalog_danych);
  auto& r = recent.slots[recent.next++ % recent.slots.size()];
  r.cache = cache.id();
  r.kat = kat;
  r.plik = plik_modelu;
  r.model = model;
  return model;
}

}  // namespace kirsal
