/*
 * Passes the program's arguments to cli_main as a null-terminated argv whose pointers borrow the
 * strings in args.
 */
#include <string>
#include <vector>

#include "platform/process.h"
#include "run/cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args = kirsal::program_arguments(argc, argv);
  std::vector<char*> utf8_argv;
  for (auto& a : args) utf8_argv.push_back(a.data());
  utf8_argv.push_back(nullptr);
  return kirsal::cli_main(static_cast<int>(args.size()), utf8_argv.data());
}
