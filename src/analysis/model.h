#pragma once
// The submodel names of one 3D model, with the lookups the checks make in
// them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/name_table.h"
#include "platform/text.h"

namespace kirsal {

/// The submodel names of one model in reading order, packed into a few
/// buffers: a cache holds thousands of these, and a name per allocation made
/// building and dropping them cost more than reading.
class Model {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  bool wczytano = false;      // a model file was read
  bool wczytano_e3d = false;  // ... and it was the binary form
  std::string sciezka;        // the file it was read from

  /// Adds a submodel (no selfillum statement yet).
  void dodaj(std::string_view nazwa);
  /// Adds a submodel whose name is `bajty` decoded.
  void dodaj(std::string_view bajty, const Codec& codec);
  /// The last submodel's selfillum state (kSelfIllumOn / kSelfIllumOff).
  void ustaw_selfillum(char stan) { selfillum_.back() = stan; }
  /// Keeps the first `n` submodels only.
  void obetnij(std::size_t n);
  /// Room for names of `bytes` bytes in all, so that adding them allocates once.
  void rezerwuj(std::size_t bytes);

  std::size_t liczba() const { return selfillum_.size(); }
  bool pusty() const { return selfillum_.empty(); }
  std::string_view nazwa(std::size_t i) const { return kawalek(nazwy_, koniec_, i); }
  /// The selfillum state, 0 when the model states none.
  char selfillum(std::size_t i) const { return selfillum_[i]; }

  /// Case-folds the names; after it, the model is only read, by any number
  /// of vehicles at once. Each lookup below is built when it is first asked:
  /// a cab model is only searched by whole names, a main model only by
  /// prefixes.
  void index();
  /// The i-th name case-folded (after index()).
  std::string_view zlozona(std::size_t i) const {
    return kawalek(zlozone_, koniec_zlozonej_.empty() ? koniec_ : koniec_zlozonej_, i);
  }
  /// The first submodel whose name is `nazwa`, both case-folded, or npos.
  std::size_t znajdz(std::string_view nazwa) const;
  /// Whether a submodel's name, case-folded, begins with `prefiks` case-folded.
  bool ma_poczatek(std::string_view prefiks) const;
  /// The first submodel whose name is `nazwa` ignoring the case of A-Z only,
  /// as the simulator compares them; an empty name finds the first
  /// submodel. npos when there is none.
  std::size_t znajdz_ascii(std::string_view nazwa) const;

 private:
  friend class DistinctNames;
  struct Lookups;
  static std::string_view kawalek(const std::string& all, const std::vector<std::size_t>& ends,
                                  std::size_t i) {
    const std::size_t from = i == 0 ? 0 : ends[i - 1];
    return std::string_view(all).substr(from, ends[i] - from);
  }
  const Lookups& lookups_by_name() const;  // built when first asked
  const Lookups& lookups_by_prefix() const;
  void build_by_name() const;
  void build_by_prefix() const;
  void build_by_ascii() const;

  std::string nazwy_;
  std::vector<std::size_t> koniec_;
  std::vector<char> selfillum_;
  std::string zlozone_;
  std::vector<std::size_t> koniec_zlozonej_;  // empty when the folded names end where the names do
  std::shared_ptr<Lookups> lookups_;          // made by index(), filled on first use
};

/// Adds names to a model each once, in the order they are first met: a
/// names area of millions of copies of a few names is held as those few.
class DistinctNames {
 public:
  /// `bytes`: how many bytes the names take at most, for the table's first size.
  DistinctNames(Model& model, std::size_t bytes);
  /// Adds the name `bytes` decoded, unless the model holds it already.
  void add(std::string_view bytes, const Codec& codec);

 private:
  Model& model_;
  NameTable table_;  // the model's names by their place
};

/// What parsing a model file gave: the model, and whether reading it failed
/// part way (the model is then to be taken as absent).
struct ParsedModel {
  Model model;
  bool read_error = false;
};

}  // namespace kirsal
