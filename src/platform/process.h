#pragma once
// Process-level queries: the program's folder and the single running instance.

#include <memory>
#include <string>
#include <vector>

namespace kirsal {

/// The folder that holds the running program file, without a trailing separator.
std::string program_folder();

/// The program's arguments (argv[0] included) as UTF-8: on Windows taken from
/// the wide-character command line, since argv there is in the ANSI code page.
std::vector<std::string> program_arguments(int argc, char** argv);

/// Whether the standard error stream is a terminal (progress is shown then).
bool stderr_is_terminal();
/// From now on, writing to a pipe or socket whose reader has gone fails
/// quietly instead of ending the process.
void ignore_closed_outputs();
/// Writes UTF-8 text to the standard error stream as the terminal expects it.
/// A write that fails is not reported.
void write_stderr(const std::string& utf8);
/// Writes bytes to the standard output stream unchanged.
void write_stdout(const std::string& text);

/// From now on an interrupt (SIGINT, SIGTERM; on Windows Ctrl+C, Ctrl+Break)
/// is only recorded, for interrupt_signal() to report; a second one ends the
/// program at once with exit status `second_status`. An interrupt the program
/// was started ignoring stays ignored.
void catch_interrupts(int second_status);
/// The number of the first interrupt caught (SIGINT 2, SIGTERM 15), or 0.
int interrupt_signal();

/// Gives the memory that the heap holds free back to the system: the window
/// program stays open after a run whose models took tens of MB on threads
/// of their own.
void return_free_memory();

/// Held for the life of the window program; another program instance that
/// tries to take it learns that one is running.
class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
  /// nullptr when another instance already holds it.
  static std::unique_ptr<InstanceLock> acquire(const std::string& name);
};

}  // namespace kirsal
