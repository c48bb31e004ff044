#include "analysis/model.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>

#include "analysis/name_table.h"

namespace kirsal {

// Hot: every row of every vehicle file is looked up in a model, and every
// model read is indexed once (bench/run.sh). The order and the query's
// folding cost no allocation.
namespace {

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

// The lookups of one model, each built by the first vehicle that asks it.
struct Model::Lookups {
  std::mutex building;
  std::atomic<bool> by_name_built{false}, by_prefix_built{false}, by_ascii_built{false};
  NameTable by_name;
  // The names with A-Z lowered, which keeps their lengths: they end where the names do.
  std::string ascii_lowered;
  NameTable by_ascii;
  // The submodels by folded name, each with the name's first eight bytes.
  struct Keyed {
    std::uint64_t head;
    std::uint32_t sub;
  };
  std::vector<Keyed> by_prefix;
};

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

DistinctNames::DistinctNames(Model& model, std::size_t bytes) : model_(model) {
  // A name and its NUL are seldom fewer than eight bytes: room for as many
  // names as that gives, up to 32 K names at first.
  table_.reset(std::min<std::size_t>(bytes / 8, 32 * 1024));
}

// Hot: every name of every binary model comes here (bench/run.sh). Each is
// decoded straight into the model's names and taken back when it is there
// already: no name costs an allocation of its own.
void DistinctNames::add(std::string_view bytes, const Codec& codec) {
  Model& m = model_;
  auto name_of = [&m](std::size_t i) { return m.nazwa(i); };
  if ((m.liczba() + 1) * 2 > table_.size()) table_.grow(name_of);
  const std::size_t from = m.nazwy_.size();
  codec.decode_append(bytes, m.nazwy_);
  const std::string_view name = std::string_view(m.nazwy_).substr(from);
  if (table_.find_or_add(name, m.liczba(), name_of) == NameTable::kNone) {
    m.koniec_.push_back(m.nazwy_.size());
    m.selfillum_.push_back(0);
    return;
  }
  m.nazwy_.resize(from);
}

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

void Model::build_by_name() const {
  Lookups& l = *lookups_;
  build_once(l.by_name_built, l.building, [&] {
    auto folded_of = [this](std::size_t i) { return zlozona(i); };
    l.by_name.reset(liczba());
    // The first of names that fold alike is kept.
    for (std::size_t i = 0; i < liczba(); ++i) l.by_name.find_or_add(zlozona(i), i, folded_of);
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

void Model::build_by_ascii() const {
  Lookups& l = *lookups_;
  build_once(l.by_ascii_built, l.building, [&] {
    l.ascii_lowered = nazwy_;
    for (char& c : l.ascii_lowered)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    auto lowered_of = [&](std::size_t i) { return kawalek(l.ascii_lowered, koniec_, i); };
    l.by_ascii.reset(liczba());
    for (std::size_t i = 0; i < liczba(); ++i) l.by_ascii.find_or_add(lowered_of(i), i, lowered_of);
  });
}

std::size_t Model::znajdz_ascii(std::string_view nazwa) const {
  if (!lookups_ || pusty()) return npos;
  if (nazwa.empty()) return 0;
  if (!lookups_->by_ascii_built.load(std::memory_order_acquire)) build_by_ascii();
  const Lookups& l = *lookups_;
  char short_name[64];
  std::string long_name;
  std::string_view q;
  if (nazwa.size() <= sizeof short_name) {
    for (std::size_t i = 0; i < nazwa.size(); ++i) {
      const char c = nazwa[i];
      short_name[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    q = std::string_view(short_name, nazwa.size());
  } else {
    long_name.assign(nazwa);
    for (char& c : long_name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    q = long_name;
  }
  const std::size_t sub =
      l.by_ascii.find(q, [&](std::size_t i) { return kawalek(l.ascii_lowered, koniec_, i); });
  return sub == NameTable::kNone ? npos : sub;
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
  if (!lookups_ || pusty()) return npos;
  const Lookups& l = lookups_by_name();
  const FoldedQuery query(nazwa);
  const std::size_t sub =
      l.by_name.find(query.view(), [this](std::size_t i) { return zlozona(i); });
  return sub == NameTable::kNone ? npos : sub;
}

}  // namespace kirsal
