#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kirsal {

/// Semicolons and tabs become spaces, spaces at both ends go, runs of spaces
/// shrink to one. Nothing else changes.
void oczysc_linie(std::string& linia);

/// Cuts a cleaned line at single spaces (no empty pieces).
std::vector<std::string_view> podziel(std::string_view linia);

}  // namespace kirsal
