#pragma once

namespace kirsal::ui {

/// The window program: the single-instance test, start-up, the main window.
/// With KIRSAL_SCREENSHOTS naming a folder, it saves screenshot-main.png and
/// screenshot-help.png of its two windows there and ends (for the documentation).
int app_main(int argc, char** argv);

}  // namespace kirsal::ui
