#pragma once
// One finding about a vehicle file, with the fields it is made of. Its line
// in the result file is made from them by linia_wyniku alone.

#include <cstdint>
#include <string>

namespace kirsal {

enum class RodzajUwagi {
  kBrakModeluGlownego,  // animation prefixes, but no main model could be read
  kBrakModeluKabiny,    // cab entries, but the cab model could not be read
  kBrakSubmodelu,       // no submodel for an entry
  kSelfIllumFalse,      // a lamp's "_on" submodel is not self-illuminated
  kSelfIllumTrue,       // a lamp's "_off" submodel is self-illuminated
  kBrakModelu,          // a model that an entry names cannot be found (the simulator's rules)
};

/// Uwaga::kabina of a finding about the main model.
inline constexpr int kModelGlownyUwagi = -1;

struct Uwaga {
  RodzajUwagi rodzaj = RodzajUwagi::kBrakSubmodelu;
  std::string kat;       // the vehicle file's folder, ending with the separator
  std::string mmd;       // the vehicle file's name
  std::string model;     // the model file as the vehicle file names it (may be empty)
  std::string submodel;  // empty for a missing model
  std::string klucz;     // the entry's key; empty where the finding has no entry
  // Not in the result line: where the finding comes from.
  int kabina = kModelGlownyUwagi;  // 1, 2 or 0 for a cab's finding
  std::string plik_wpisu = {};     // the included file the entry stands in; empty: the vehicle file
  std::uint64_t linia = 0;         // the entry's line in that file, from 1; 0 when there is none
  std::string sciezka_modelu = {};  // the model file that was read; empty when none was

  std::string sciezka_pojazdu() const { return kat + mmd; }
  bool operator==(const Uwaga&) const = default;
};

/// A finding of `rodzaj` about the vehicle file kat + mmd and the model
/// `model`, for cab `kabina`, its entry at `linia` of `plik_wpisu`.
Uwaga nowa_uwaga(RodzajUwagi rodzaj, const std::string& kat, const std::string& mmd,
                 const std::string& model, int kabina, const std::string& plik_wpisu,
                 std::uint64_t linia);

/// The finding's line of the result file (UTF-8, without line end).
std::string linia_wyniku(const Uwaga& u);

}  // namespace kirsal
