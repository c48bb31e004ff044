#pragma once

namespace kirsal::ui {

/// The text of the help window, UTF-8, CR LF after every line.
extern const char kTekstPomocy[];

}  // namespace kirsal::ui
