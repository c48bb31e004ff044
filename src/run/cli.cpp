/*
 * Turns the command line into one analysis run and the run's outcome into an exit status. The
 * arguments are parsed first, then start-up fills a RunState from the configuration, and the
 * options given override parts of it. The data folder, the result path and the targets are checked
 * before the run starts, so a bad one ends the program with status 2 and nothing analysed. During
 * the run a TerminalObserver carries phases, progress and warnings to stderr and passes an
 * interrupt on as a stop request.
 */
#include "run/cli.h"

#include <charconv>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/text.h"
#include "run/analysis_run.h"
#include "run/config.h"
#include "run/discovery.h"
#include "run/startup.h"
#include "run/targets.h"
#include "run/terminal_text.h"

namespace kirsal {

namespace {

constexpr const char* kUsage =
    "Użycie: kirsal-cli [--config PLIK] [--data FOLDER] [--result PLIK] [--analyse-same-cab]\n"
    "                   [--rules classic|simulator] [--jobs N] [--quiet] [--help] [--version]\n"
    "                   [POJAZD.mmd | FOLDER]...\n"
    "\n"
    "Sprawdza, czy submodele wypisane w plikach mmd są w modelach t3d/e3d, i zapisuje\n"
    "każdy brak jako jeden wiersz pliku wyniku.\n"
    "\n"
    "  --config PLIK        plik konfiguracji (domyślnie kirsal.ini obok programu)\n"
    "  --data FOLDER        folder danych symulatora zamiast podanego w konfiguracji\n"
    "  --result PLIK        plik wyniku (domyślnie wynik.txt obok programu)\n"
    "  --analyse-same-cab   analizuj też kabinę o tej samej nazwie pliku co model główny\n"
    "  --rules REGUŁY       classic: reguły klasyczne (domyślnie, albo [reguly] z\n"
    "                       konfiguracji); simulator: tylko to, czego symulator nie znajdzie\n"
    "  --jobs N             liczba wątków, od 1 do 1024 (domyślnie wszystkie rdzenie;\n"
    "                       1 = po kolei)\n"
    "  --quiet              bez postępu na stderr\n"
    "  --help               ten opis\n"
    "  --version            wersja programu\n"
    "  POJAZD.mmd, FOLDER   tylko te pliki mmd i foldery zamiast całej instalacji\n"
    "\n"
    "Kod wyjścia: 0 brak uwag, 1 zapisano uwagi, 2 błąd konfiguracji lub wywołania,\n"
    "130/143 przerwano (SIGINT/SIGTERM; plik wyniku zostaje bez zmian),\n"
    "3 przerwano drugi raz, koniec od razu (plik wyniku zostaje bez zmian).\n";

// A second interrupt ends the program at once, wherever it is.
constexpr int kExitInterruptedTwice = 3;

// The usage text above states the same upper bound in words, so the two have to change together.
constexpr unsigned kMaxJobs = 1024;

// Empty config and result mean "not given"; parse refuses an empty value for either, so the two
// cases cannot be confused.
struct CliOptions {
  std::string config;
  // Optional because an empty value is not the same as no option: --data "" still selects the
  // command line's folder and is then refused in cli_main.
  std::optional<std::string> data;
  std::string result;
  bool analyse_same_cab = false;
  std::optional<Reguly> rules;
  // 0 stands for "not given", which is free for this use because parse accepts no number below 1.
  unsigned jobs = 0;
  bool quiet = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> targets;
};

// Keeps its own copy of the configuration path but only a reference to the codec, which must
// outlive it.
class StderrMessages : public MessageSink {
 public:
  StderrMessages(std::string ini, const Codec& codec) : ini_(std::move(ini)), codec_(codec) {}
  void show_message(const std::string& text) override {
    // The configuration file may be another one than kirsal.ini: say which.
    write_stderr(shown_text(text == kMsgBrakIni ? text + ": " + ini_ : text, codec_) + "\n");
  }

 private:
  std::string ini_;
  const Codec& codec_;
};

// Stands in for StderrMessages while start-up runs with --data, where a missing or unusable
// configuration must not be reported as an error.
class SilentMessages : public MessageSink {
 public:
  void show_message(const std::string&) override {}
};

// With progress off, phases and the progress line are dropped, but warnings and errors are still
// written. The shown_ flag tells whether a progress line is standing on the terminal and has to be
// erased before other text.
class TerminalObserver : public RunObserver {
 public:
  TerminalObserver(bool progress, const Codec& codec) : progress_(progress), codec_(codec) {}
  void set_phase(const std::string& text) override {
    // A phase set twice in a row is printed once. An empty text prints nothing but is still
    // remembered below, so the same phase after it is printed again.
    if (progress_ && !text.empty() && text != phase_) {
      clear_line();
      write_stderr(text + "\n");
    }
    phase_ = text;
  }
  // Only remembers the name; it reaches the terminal with the next progress call, so it has to be
  // set before that call.
  void set_current_file(const std::string& text) override { file_ = text; }
  void process_events() override {}
  void set_busy(bool) override {}
  void set_analyse_enabled(bool) override {}
  bool stop_requested() override { return interrupt_signal() != 0; }
  bool stop_now() override { return interrupt_signal() != 0; }
  void warning(const std::string& text) override {
    clear_line();
    write_stderr(shown_text(text, codec_) + "\n");
  }
  void error(const std::string& text) override {
    clear_line();
    write_stderr(shown_text(text, codec_) + "\n");
  }
  void progress(std::size_t done, std::size_t total) override {
    if (!progress_) return;
    std::string line = "\r[" + std::to_string(done) + "/" + std::to_string(total) + "] ";
    line += shown_text(file_, codec_);
    // Cut before the erase sequence is added, so that a long path cannot cost the line its ending.
    // That sequence clears what a longer earlier line left to the right.
    line.resize(cut_at_character(line, 200).size());
    line += "\x1b[K";
    write_stderr(line);
    shown_ = true;
    // After the last file the line is removed, so whatever is written next starts on an empty
    // line.
    if (done == total) clear_line();
  }

 private:
  void clear_line() {
    if (shown_) write_stderr("\r\x1b[K");
    shown_ = false;
  }
  bool progress_;
  const Codec& codec_;
  bool shown_ = false;
  std::string phase_;
  std::string file_;
};

// Returns an error text, or empty when the arguments are fine.
std::string parse(int argc, char** argv, CliOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as it stands and moves i past it, so the loop does not read it again
    // as an option. A leading dash makes no difference: "--config --quiet" names a file called
    // --quiet.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (a == "--config") {
      if (!value(o.config)) return "Brak wartości opcji --config";
      if (o.config.empty()) return "Pusta wartość opcji --config";
    } else if (a == "--data") {
      std::string v;
      if (!value(v)) return "Brak wartości opcji --data";
      o.data = v;
    } else if (a == "--result") {
      if (!value(o.result)) return "Brak wartości opcji --result";
      if (o.result.empty()) return "Pusta wartość opcji --result";
    } else if (a == "--analyse-same-cab") {
      o.analyse_same_cab = true;
    } else if (a == "--rules") {
      std::string v;
      if (!value(v)) return "Brak wartości opcji --rules";
      if (v == "classic") {
        o.rules = Reguly::kKlasyczne;
      } else if (v == "simulator") {
        o.rules = Reguly::kSymulator;
      } else {
        return "Nieznane reguły: " + v + " (classic albo simulator)";
      }
    } else if (a == "--jobs") {
      std::string v;
      if (!value(v)) return "Brak wartości opcji --jobs";
      unsigned n = 0;
      // The whole text has to be the number: for "8x" the conversion succeeds but p stops at the
      // x, so it is refused. Empty text, "-1" and a number too large for unsigned come back as an
      // error in ec.
      const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec != std::errc() || p != v.data() + v.size() || n < 1 || n > kMaxJobs)
        return "Niepoprawna liczba wątków: " + v;
      o.jobs = n;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--") {
      // Everything after "--" is a target, which lets a file whose name starts with a dash be
      // given. This loop uses up the arguments, so the outer one ends as well.
      for (++i; i < argc; ++i) o.targets.emplace_back(argv[i]);
    } else if (a.starts_with("-") && a.size() > 1) {
      // A lone "-" is not taken for an option and falls through to the targets.
      return "Nieznana opcja: " + a;
    } else {
      o.targets.push_back(a);
    }
  }
  return {};
}

}  // namespace

int cli_main(int argc, char** argv) {
  // Warnings and progress are a side channel: a closed stderr ends no run.
  ignore_closed_outputs();
  CliOptions o;
  if (const std::string err = parse(argc, argv, o); !err.empty()) {
    write_stderr(err + "\n\n" + kUsage);
    return 2;
  }
  // Answered before the code page and the configuration are touched, so help and version work
  // without either. The whole command line must still parse: --help beside an unknown option gives
  // status 2.
  if (o.help) {
    write_stdout(kUsage);
    return 0;
  }
  if (o.version) {
    write_stdout(std::string("kirsal-cli ") + KIRSAL_VERSION + "\n");
    return 0;
  }
  const auto codec = Codec::system();
  if (!codec) {
    write_stderr("Nieznana lub nieobsługiwana strona kodowa: " + Codec::system_name() + "\n");
    return 2;
  }
  FileSystem& fs = system_file_system();
  const std::string folder = program_folder();
  const std::string ini = o.config.empty() ? folder + kSeparator + "kirsal.ini" : o.config;
  RunState state;
  StderrMessages messages(ini, *codec);
  SilentMessages silent;
  // With --data the configuration only gives the skipped cab prefixes, when there is one.
  const bool own_data = o.data.has_value();
  const StartupResult start =
      uruchom(state, folder, ini, fs, *codec,
              own_data ? static_cast<MessageSink&>(silent) : messages, o.rules);
  // Start-up's messages went to the silent sink, so an unknown rule set has to be reported here.
  if (own_data && state.reguly_nieznane) {
    messages.show_message(msg_nieznane_reguly(state.reguly_wartosc));
    return 2;
  }
  if (own_data) {
    state.sciezka_dostepu = *o.data;
    // foldery_dynamic appends the subfolder's name directly, so the path must end with the
    // separator: with "/" as separator, "/sim" becomes "/sim/".
    if (!state.sciezka_dostepu.empty() && state.sciezka_dostepu.back() != kSeparator)
      state.sciezka_dostepu += kSeparator;
    // The empty path is tested first because foldery_dynamic would take it for the current folder.
    if (state.sciezka_dostepu.empty() || foldery_dynamic(fs, state.sciezka_dostepu).empty()) {
      messages.show_message(msg_brak_dynamic(state.sciezka_dostepu));
      return 2;
    }
  } else if (start.message_shown) {
    // The sink has already written the reason to stderr, so nothing is added here.
    return 2;
  } else if (state.sciezka_dostepu.empty()) {
    messages.show_message(
        "Brak ścieżki dostępu w pliku kirsal.ini (pierwszy niepusty wiersz po [sciezka_dostepu]).");
    return 2;
  }
  if (!o.result.empty()) {
    // An empty answer means the path is accepted. The path is compared with the final data folder,
    // so this has to follow the choice between --data and the configuration.
    if (const std::string refused = sprawdz_plik_wyniku(fs, o.result, state.sciezka_dostepu);
        !refused.empty()) {
      messages.show_message(refused);
      return 2;
    }
    state.plik_wyniku = o.result;
  }
  const std::vector<std::string> dynamic = foldery_dynamic(fs, state.sciezka_dostepu);
  for (const auto& t : o.targets) {
    if (const std::string e = target_error(fs, t, dynamic); !e.empty()) {
      messages.show_message(e);
      return 2;
    }
  }

  RunOptions run;
  run.pomijaj_identyczne = !o.analyse_same_cab;
  // hardware_concurrency may return 0 when the number is not known; the maximum turns that into
  // one thread.
  run.jobs = o.jobs ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
  run.targets = o.targets;
  run.last_in_process = true;
  const auto collation = Collation::for_user_locale();
  // When stderr goes to a file or a pipe no progress line is drawn, and so no erase sequences are
  // written there either.
  TerminalObserver observer(!o.quiet && stderr_is_terminal(), *codec);
  catch_interrupts(kExitInterruptedTwice);
  const RunOutcome outcome = wykonaj_analize(state, fs, *codec, *collation, observer, run);
  // An interrupt after the last file leaves a whole result and changes nothing.
  if (const int sig = interrupt_signal();
      sig != 0 &&
      (outcome.status == RunStatus::kStopped || outcome.status == RunStatus::kResultFileError)) {
    if (outcome.status == RunStatus::kStopped)
      observer.error("Analiza przerwana; plik wyniku nie został zmieniony: " + state.plik_wyniku);
    // The shell's convention for a program ended by a signal: SIGINT is 2 and gives 130, SIGTERM
    // is 15 and gives 143.
    return 128 + sig;
  }
  switch (outcome.status) {
    case RunStatus::kNoFindings:
      return 0;
    case RunStatus::kFindings:
    case RunStatus::kStopped:
      return 1;
    case RunStatus::kResultFileError:
    case RunStatus::kOutOfMemory:
      return 2;
  }
  // Reached only by a value outside the enumeration; the switch has no default, so compilers can
  // point out a status added later.
  return 2;
}

}  // namespace kirsal
