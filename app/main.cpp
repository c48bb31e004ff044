/*
 * Passes the command line to app_main and returns its exit status.
 */
#include "ui/app.h"

int main(int argc, char** argv) { return kirsal::ui::app_main(argc, argv); }
