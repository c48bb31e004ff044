#include "analysis/model_reader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>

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

void Model::dodaj(std::string_view bajty, const Codec& codec) {
  codec.decode_append(bajty, nazwy_);
  koniec_.push_back(nazwy_.size());
  selfillum_.push_back(0);
}

void Model::rezerwuj(std::size_t bytes) {
  // Most names are a few bytes more than eight.
  nazwy_.reserve(bytes);
  koniec_.reserve(bytes / 8);
  selfillum_.reserve(bytes / 8);
}

void Model::obetnij(std::size_t n) {
  if (n >= liczba()) return;
  nazwy_.resize(n == 0 ? 0 : koniec_[n - 1]);
  koniec_.resize(n);
  selfillum_.resize(n);
}

// The lookups of one model, each built by the first vehicle that asks it.
struct Model::Lookups {
  std::mutex building;
  std::atomic<bool> by_name_built{false}, by_prefix_built{false};
  // Open addressing on the folded names: a slot holds part of the name's
  // hash, so that most slots of other names are passed without comparing.
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t sub = 0;  // submodel + 1, 0 free
  };
  std::vector<Slot> slots;
  // The submodels by folded name, each with the name's first eight bytes.
  struct Keyed {
    std::uint64_t head;
    std::uint32_t sub;
  };
  std::vector<Keyed> by_prefix;
};

void Model::index() {
  // Nearly every name keeps its length when folded (ASCII, Polish letters):
  // the folded names then lie where the names do, with the same ends.
  zlozone_.resize(nazwy_.size());
  bool same_ends = true;
  for (std::size_t i = 0; i < liczba() && same_ends; ++i) {
    const std::string_view name = nazwa(i);
    char* const to = zlozone_.data() + (i == 0 ? 0 : koniec_[i - 1]);
    if (fold_ascii(name, to)) continue;
    const std::string folded = fold_case(name);
    same_ends = folded.size() == name.size();
    std::memcpy(to, folded.data(), same_ends ? folded.size() : 0);
  }
  if (!same_ends) {
    zlozone_.clear();
    koniec_zlozonej_.clear();
    koniec_zlozonej_.reserve(liczba());
    for (std::size_t i = 0; i < liczba(); ++i) {
      fold_case_append(nazwa(i), zlozone_);
      koniec_zlozonej_.push_back(zlozone_.size());
    }
  }
  lookups_ = std::make_shared<Lookups>();
}

// Hot: every row of every vehicle file is looked up in a model, and every
// model read is indexed once (bench/run.sh). The names are short: they are
// taken eight bytes at a time, and the hash, the order and the query's
// folding cost no allocation.
namespace {

std::uint64_t hash_of(std::string_view s) {
  constexpr std::uint64_t kMul = 0xff51afd7ed558ccdull;
  const char* p = s.data();
  const std::size_t n = s.size();
  std::uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
  auto mix = [&](std::uint64_t w) {
    h = (h ^ w) * kMul;
    h ^= h >> 32;
  };
  // Eight bytes at a time, the last eight overlapping the ones before; a
  // shorter name as its first four and last four bytes, or byte by byte.
  if (n >= 8) {
    std::uint64_t w;
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      std::memcpy(&w, p + i, 8);
      mix(w);
    }
    std::memcpy(&w, p + n - 8, 8);
    mix(w);
  } else if (n >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    mix(first | (std::uint64_t{last} << 32));
  } else {
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < n; ++i)
      w |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    mix(w);
  }
  h *= 0xc4ceb9fe1a85ec53ull;
  return h ^ (h >> 29);
}

// A name's first eight bytes as one number that orders as they do (the
// missing bytes of a shorter name as zeros, which orders it first). Names
// in that order are in the order of the names themselves.
std::uint64_t head_of(std::string_view s) {
  unsigned char bytes[8] = {};
  std::memcpy(bytes, s.data(), std::min<std::size_t>(s.size(), sizeof bytes));
  std::uint64_t head = 0;
  for (const unsigned char b : bytes) head = (head << 8) | b;
  return head;
}

// The asked name case-folded: on the stack when it is ASCII and short, as
// nearly every name is.
class FoldedQuery {
 public:
  explicit FoldedQuery(std::string_view name) {
    if (name.size() <= sizeof(short_) && fold_ascii(name, short_)) {
      view_ = std::string_view(short_, name.size());
    } else {
      view_ = long_.emplace(fold_case(name));
    }
  }
  std::string_view view() const { return view_; }

 private:
  char short_[64];
  std::optional<std::string> long_;
  std::string_view view_;
};

// Runs `build` unless `built`, in one thread; the others wait for it. The
// callers test `built` first themselves, where nothing else is called.
template <typename Build>
void build_once(std::atomic<bool>& built, std::mutex& mutex, Build&& build) {
  std::lock_guard lock(mutex);
  if (built.load(std::memory_order_relaxed)) return;
  build();
  built.store(true, std::memory_order_release);
}

}  // namespace

void Model::build_by_name() const {
  Lookups& l = *lookups_;
  build_once(l.by_name_built, l.building, [&] {
    std::size_t size = 16;
    while (size < liczba() * 2) size *= 2;
    l.slots.assign(size, {});
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < liczba(); ++i) {
      const std::uint64_t h = hash_of(zlozona(i));
      const auto tag = static_cast<std::uint32_t>(h >> 32);
      for (std::size_t s = h & mask;; s = (s + 1) & mask) {
        Lookups::Slot& slot = l.slots[s];
        if (slot.sub == 0) {
          slot = {tag, static_cast<std::uint32_t>(i + 1)};
          break;
        }
        // The first of equal names is kept.
        if (slot.tag == tag && zlozona(slot.sub - 1) == zlozona(i)) break;
      }
    }
  });
}

void Model::build_by_prefix() const {
  Lookups& l = *lookups_;
  build_once(l.by_prefix_built, l.building, [&] {
    // Most names differ in their first eight bytes: those are compared as
    // one number first.
    l.by_prefix.resize(liczba());
    for (std::size_t i = 0; i < liczba(); ++i)
      l.by_prefix[i] = {head_of(zlozona(i)), static_cast<std::uint32_t>(i)};
    std::sort(l.by_prefix.begin(), l.by_prefix.end(),
              [&](const Lookups::Keyed& a, const Lookups::Keyed& b) {
                if (a.head != b.head) return a.head < b.head;
                return zlozona(a.sub) < zlozona(b.sub);
              });
  });
}

inline const Model::Lookups& Model::lookups_by_name() const {
  if (!lookups_->by_name_built.load(std::memory_order_acquire)) build_by_name();
  return *lookups_;
}

inline const Model::Lookups& Model::lookups_by_prefix() const {
  if (!lookups_->by_prefix_built.load(std::memory_order_acquire)) build_by_prefix();
  return *lookups_;
}

bool Model::ma_poczatek(std::string_view prefiks) const {
  if (!lookups_) return false;
  const Lookups& l = lookups_by_prefix();
  const FoldedQuery query(prefiks);
  const std::string_view p = query.view();
  const std::uint64_t head = head_of(p);
  // The names sorted: those that begin with the prefix come first among
  // the names not below it.
  const auto it = std::lower_bound(l.by_prefix.begin(), l.by_prefix.end(), p,
                                   [&](const Lookups::Keyed& k, std::string_view q) {
                                     if (k.head != head) return k.head < head;
                                     return zlozona(k.sub) < q;
                                   });
  return it != l.by_prefix.end() && zlozona(it->sub).starts_with(p);
}

std::size_t Model::znajdz(std::string_view nazwa) const {
  if (!lookups_) return npos;
  const Lookups& l = lookups_by_name();
  const FoldedQuery query(nazwa);
  const std::string_view folded = query.view();
  const std::uint64_t h = hash_of(folded);
  const auto tag = static_cast<std::uint32_t>(h >> 32);
  const std::size_t mask = l.slots.size() - 1;
  for (std::size_t s = h & mask; l.slots[s].sub != 0; s = (s + 1) & mask) {
    const Lookups::Slot& slot = l.slots[s];
    if (slot.tag == tag && zlozona(slot.sub - 1) == folded) return slot.sub - 1;
  }
  return npos;
}

DistinctNames::DistinctNames(Model& model, std::size_t bytes) : model_(model) {
  // A name and its NUL are seldom fewer than eight bytes: room for as many
  // names as that gives, at most half the slots taken, up to 64 K slots at first.
  std::size_t size = 16;
  while (size < 64 * 1024 && size * 4 < bytes) size *= 2;
  slots_.assign(size, {});
}

void DistinctNames::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(2 * old.size(), {});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& o : old) {
    if (o.sub == 0) continue;
    std::size_t s = hash_of(model_.nazwa(o.sub - 1)) & mask;
    while (slots_[s].sub != 0) s = (s + 1) & mask;
    slots_[s] = o;
  }
}

// Hot: every name of every binary model comes here (bench/run.sh). Each is
// decoded straight into the model's names and taken back when it is there
// already: no name costs an allocation of its own.
void DistinctNames::add(std::string_view bytes, const Codec& codec) {
  Model& m = model_;
  if ((m.liczba() + 1) * 2 > slots_.size()) grow();
  const std::size_t from = m.nazwy_.size();
  codec.decode_append(bytes, m.nazwy_);
  const std::string_view name = std::string_view(m.nazwy_).substr(from);
  const std::uint64_t h = hash_of(name);
  const auto tag = static_cast<std::uint32_t>(h >> 32);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t s = h & mask;; s = (s + 1) & mask) {
    Slot& slot = slots_[s];
    if (slot.sub == 0) {
      slot = {tag, static_cast<std::uint32_t>(m.liczba() + 1)};
      m.koniec_.push_back(m.nazwy_.size());
      m.selfillum_.push_back(0);
      return;
    }
    if (slot.tag == tag && m.nazwa(slot.sub - 1) == name) {
      m.nazwy_.resize(from);
      return;
    }
  }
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
  parsed.model.sciezka = path;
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

FolderModels& folder_models() {
  thread_local FolderModels models;
  return models;
}

}  // namespace

std::shared_ptr<const Model> czytaj_model(FileSystem& fs, const Codec& codec,
                                          const std::string& kat, std::string_view plik_modelu,
                                          ModelCache& cache, WarningSink* warnings,
                                          const std::string& katalog_danych) {
  FolderModels& here = folder_models();
  here.enter(cache.id(), kat);
  FolderModels::Named* slot = nullptr;
  for (auto& n : here.named)
    if (n.plik == plik_modelu) {
      if (auto model = n.model.lock()) return model;
      slot = &n;
      break;
    }
  auto model = znajdz_model(fs, codec, kat, plik_modelu, cache, warnings, katalog_danych);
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

}  // namespace kirsal
