#pragma once
// A vehicle under the simulator's rules: its models pass and its three cab
// passes, read as the simulator reads them, each lookup the simulator makes
// made in the models it makes it in, and each one that fails a finding.

#include <string>
#include <vector>

#include "analysis/srodowisko.h"
#include "analysis/uwaga.h"

namespace kirsal {

/// The findings for the vehicle file kat + mmd under the simulator's rules,
/// in the order of their lines: the models part in file order, then cab 1,
/// cab 2 and cab 0, each in the order its pass reads its entries.
std::vector<Uwaga> uwagi_symulatora(const std::string& kat, const std::string& mmd,
                                    const OpcjeAnalizy& opcje, Srodowisko& env);

}  // namespace kirsal
