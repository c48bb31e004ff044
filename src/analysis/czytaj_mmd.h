#pragma once
// One vehicle definition file, end to end: scan, read the models, check, and
// the report lines.

#include <string>
#include <vector>

#include "analysis/srodowisko.h"
#include "analysis/uwaga.h"
#include "analysis/wpisy_mmd.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace kirsal {

/// The findings for the vehicle file kat + mmd, in the order of their lines.
std::vector<Uwaga> uwagi_mmd(const std::string& kat, const std::string& mmd,
                             const OpcjeAnalizy& opcje, Srodowisko& env);

/// The findings for entries already scanned from that file, in the order of
/// their lines.
std::vector<Uwaga> sprawdz_wpisy_mmd(const std::string& kat, const std::string& mmd,
                                     const WpisyMmd& w, const OpcjeAnalizy& opcje, Srodowisko& env);

/// Appends one line + CR LF in the code page. False when it could not be written.
bool dopisz_wynik(FileSystem& fs, const Codec& codec, const std::string& plik_wyniku,
                  const std::string& linia_wyniku);

/// uwagi_mmd, then every line appended to plik_wyniku. False when a line
/// could not be written (the lines after it are not attempted).
bool czytaj_mmd(const std::string& kat, const std::string& mmd, const OpcjeAnalizy& opcje,
                Srodowisko& env, const std::string& plik_wyniku);

}  // namespace kirsal
