#pragma once

namespace kirsal {

/// Selfillum states, as the text model reader records them and the lamp rows
/// expect them; 0 is no statement.
inline constexpr char kSelfIllumOn = '1', kSelfIllumOff = '2';

}  // namespace kirsal
