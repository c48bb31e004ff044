#pragma once
// Submodel names of a 3D model: its binary form (.e3d) when that is present,
// else its text form (.t3d) with each submodel's selfillum state.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/text.h"

namespace kirsal {

class WarningSink;

struct Submodel {
  std::string nazwa;
  char selfillum = 0;  // '1' true, '2' false, 0 no statement
};

struct Model {
  bool wczytano = false;      // a model file was accepted
  bool wczytano_e3d = false;  // ... and it was the binary form
  std::vector<Submodel> submodele;

  /// Case-folded names, and the first submodel of each folded name; filled
  /// by index() so that many vehicles can check against one parsed model.
  std::vector<std::string> zlozone;
  std::unordered_map<std::string, std::size_t> pierwszy;
  void index();
  /// The first submodel whose whole name equals `folded_name`, or nullptr.
  const Submodel* znajdz(const std::string& folded_name) const;
};

/// The binary form's file name: without its last four characters, + ".e3d".
/// Empty when the name is shorter than four characters (no binary form).
std::string nazwa_e3d(std::string_view plik_modelu);
/// The name used for files: one trailing "#" (the simulator's marker) dropped.
std::string_view nazwa_pliku_modelu(std::string_view plik_modelu);

/// Parses a binary model's bytes (the whole file). `accepted` in the result is true.
Model parsuj_e3d(InputFile& file, const Codec& codec, bool* read_error);
/// Parses a text model.
Model parsuj_t3d(InputFile& file, const Codec& codec, bool* read_error);

/// Reads one model file at its resolved path. Absent, shorter than 4 bytes
/// or unreadable (with a warning): not accepted.
Model czytaj_plik_modelu(FileSystem& fs, const Codec& codec, const std::string& path,
                         bool binary, WarningSink* warnings);

class ModelCache;

/// The model `plik_modelu` of the vehicle folder `kat`: the binary form when
/// it is accepted, else the text form. Never null.
std::shared_ptr<const Model> czytaj_model(FileSystem& fs, const Codec& codec,
                                          const std::string& kat, std::string_view plik_modelu,
                                          ModelCache* cache, WarningSink* warnings);

}  // namespace kirsal
