#pragma once
// How the analysis run reaches the window (or the terminal). The run never
// touches widgets; the window program and kirsal-cli implement this.

#include <cstddef>
#include <string>

#include "analysis/uwaga.h"

namespace kirsal {

/// Configuration messages: a modal box in the window program, stderr in the CLI.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void show_message(const std::string& text) = 0;
};

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  /// What the run is doing ("FAZA - ..."); empty once it is over.
  virtual void set_phase(const std::string& text) = 0;
  /// The vehicle file being analysed ("Czytam plik: " and its path); empty once it is over.
  virtual void set_current_file(const std::string& text) = 0;
  /// Lets the window run its pending handlers (repaint, clicks) to their end.
  virtual void process_events() = 0;
  virtual void set_busy(bool busy) = 0;
  virtual void set_analyse_enabled(bool enabled) = 0;
  /// A finding, once its line is in the result file, in the file's order.
  virtual void finding(const Uwaga& /*uwaga*/) {}
  /// A file the run could not read; the run goes on.
  virtual void warning(const std::string& text) = 0;
  /// A warning met checking the vehicle file `vehicle` (an included file
  /// missing, a file that cannot be read): that file was not fully checked.
  /// Comes before the vehicle's findings.
  virtual void vehicle_warning(const std::string& /*vehicle*/, const std::string& text) {
    warning(text);
  }
  /// Something the user must act on (the result file cannot be written).
  virtual void error(const std::string& text) = 0;
  /// Asked before each vehicle file: true ends the run there (window closed,
  /// a signal), and the old result file stays as it was.
  virtual bool stop_requested() { return false; }
  /// Asked on the run's thread every StopRequest::kAskEvery or so while a
  /// vehicle file is being read (a window handles its events here): true
  /// ends the run as stop_requested() does, within that file.
  virtual bool stop_now() { return false; }
  /// Vehicle files done so far, of `total`: before each vehicle file, and
  /// once at the end. A window shows it at a pace of its own.
  virtual void progress(std::size_t /*done*/, std::size_t /*total*/) {}
};

}  // namespace kirsal
