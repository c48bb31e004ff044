#include "run/cli.h"

int main(int argc, char** argv) { return kirsal::cli_main(argc, argv); }
