#pragma once

namespace kirsal::ui {

/// The window program: the single-instance test, start-up, the main window.
/// With KIRSAL_SCREENSHOTS naming a folder, it saves screenshot-main.png and
/// screenshot-help.png of its two windows there, runs one analysis, saves
/// screenshot-wyniki.png of the results window beside the main window and
/// ends (for the documentation).
int app_main(int argc, char** argv);

/// Qt's own texts (context menus, standard buttons) in Polish, where Qt's
/// translations are installed: beside the program in "translations", or
/// where Qt keeps them. False when none was found; the English ones stay.
bool polskie_teksty_qt();

}  // namespace kirsal::ui
