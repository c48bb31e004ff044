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

}  // namespace kirsal
