#pragma once
// Submodel names of a 3D model: its binary form (.e3d) when that is present,
// else its text form (.t3d) with each submodel's selfillum state.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/text.h"

namespace kirsal {

class WarningSink;

/// The submodel names of one model in reading order, packed into a few
/// buffers: a cache holds thousands of these, and a name per allocation made
/// building and dropping them cost more than reading.
struct Model {
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  bool wczytano = false;      // a model file was read
  bool wczytano_e3d = false;  // ... and it was the binary form
  std::string sciezka;        // the file it was read from

  /// Adds a submodel (no selfillum statement yet).
  void dodaj(std::string_view nazwa);
  /// Adds a submodel whose name is `bajty` decoded.
  void dodaj(std::string_view bajty, const Codec& codec);
  /// The last submodel's selfillum state: '1' true, '2' false.
  void ustaw_selfillum(char stan) { selfillum_.back() = stan; }
  /// Keeps the first `n` submodels only.
  void obetnij(std::size_t n);
  /// Room for names of `bytes` bytes in all, so that adding them allocates once.
  void rezerwuj(std::size_t bytes);

  std::size_t liczba() const { return selfillum_.size(); }
  bool pusty() const { return selfillum_.empty(); }
  std::string_view nazwa(std::size_t i) const { return kawalek(nazwy_, koniec_, i); }
  /// '1' true, '2' false, 0 no statement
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
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t sub = 0;  // submodel + 1, 0 free
  };
  void grow();
  Model& model_;
  std::vector<Slot> slots_;
};

/// The binary form's file name: without its last four characters, + ".e3d".
/// Empty when the name is shorter than four characters (no binary form).
std::string nazwa_e3d(std::string_view plik_modelu);
/// The name used for files: one trailing "#" (the simulator's marker) dropped.
std::string_view nazwa_pliku_modelu(std::string_view plik_modelu);

/// What parsing a model file gave: the model, and whether reading it failed
/// part way (the model is then to be taken as absent).
struct ParsedModel {
  Model model;
  bool read_error = false;
};

/// Parses a binary model's bytes (the whole file). The model's `wczytano`
/// and `wczytano_e3d` are true.
ParsedModel parsuj_e3d(InputFile& file, const Codec& codec);
/// Where a text model's include lines find their files.
struct T3dIncludes {
  FileSystem& fs;
  const std::string& katalog_danych;  // the data folder (holding Dynamic), ending with a separator
  const std::string& path;            // the model's own file
  WarningSink* warnings = nullptr;
};

/// Parses a text model, its include lines passed over. The model's
/// `wczytano` is true.
ParsedModel parsuj_t3d(InputFile& file, const Codec& codec);
/// The same, each include line's file read in its place.
ParsedModel parsuj_t3d(InputFile& file, const Codec& codec, const T3dIncludes& includes);

/// Reads one model file at its resolved path. Absent, shorter than 4 bytes
/// or unreadable (with a warning): not read (`wczytano` false). A text
/// model's included files are below `katalog_danych`; none are read when it
/// is empty.
Model czytaj_plik_modelu(FileSystem& fs, const Codec& codec, const std::string& path, bool binary,
                         WarningSink* warnings, const std::string& katalog_danych = {});

class ModelCache;

/// The model `plik_modelu` of the vehicle folder `kat`: the binary form when
/// it can be read, else the text form. Never null. Each model is read once
/// per cache; a caller that asks for a model another thread is reading
/// waits for it.
std::shared_ptr<const Model> czytaj_model(FileSystem& fs, const Codec& codec,
                                          const std::string& kat, std::string_view plik_modelu,
                                          ModelCache& cache, WarningSink* warnings,
                                          const std::string& katalog_danych = {});

}  // namespace kirsal
