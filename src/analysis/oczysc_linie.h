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

/// The bytes that cleaning turns into spaces.
inline bool czy_odstep(char ch) { return ch == ' ' || ch == '\t' || ch == ';'; }

/// The first position at or after `i` whose byte is a blank (`odstep`) or is
/// not one (`!odstep`); linia.size() when there is none.
std::size_t nastepny(std::string_view linia, std::size_t i, bool odstep);

/// Piece `k` (from 0) of the line as podziel would cut it once cleaned, read
/// from the raw line: the pieces are the runs of bytes between blanks. Empty
/// when the line has fewer pieces.
std::string_view kawalek_surowy(std::string_view linia, std::size_t k);

}  // namespace kirsal
