#pragma once
// The main window: the skip option, "Analiza", "Pomoc" and the two status
// labels. It holds the run state for the life of the program and is the
// run's observer and the start-up's message sink.

#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/text.h"
#include "run/observer.h"
#include "run/run_state.h"
#include "ui/layout_keeper.h"
#include "ui/wyniki.h"

class QCheckBox;
class QPushButton;

namespace kirsal::ui {

class Frmhelp;
class WrapLabel;

struct Form1Options {
  /// Empty: the folder that holds the program file.
  std::string folder_programu;
  /// Empty: kirsal.ini in the program folder.
  std::string plik_ini;
  /// Empty: wynik.txt in the program folder.
  std::string plik_wyniku;
  /// Null: modal message boxes.
  MessageSink* messages = nullptr;
  /// Null: the operating system's file system.
  FileSystem* fs = nullptr;
  /// How the results window opens files and folders; null: the system's way.
  Otwieracz otworz;
  /// The clock that paces what a run shows; null: the steady clock.
  std::function<std::chrono::steady_clock::time_point()> zegar;
};

/// Says when something done often is due again: at most once per `odstep`.
class Tempo {
 public:
  using Zegar = std::function<std::chrono::steady_clock::time_point()>;
  Tempo(std::chrono::milliseconds odstep, Zegar zegar);
  /// True when `odstep` has passed since it last was (and the first time).
  bool pora();
  /// The next pora() is true.
  void od_nowa() { ostatnio_.reset(); }

 private:
  std::chrono::milliseconds odstep_;
  Zegar zegar_;
  std::optional<std::chrono::steady_clock::time_point> ostatnio_;
};

class Form1 : public QWidget, public MessageSink, public RunObserver {
  Q_OBJECT

 public:
  explicit Form1(Form1Options options = {}, QWidget* parent = nullptr);
  ~Form1() override;

  /// The load handling: start-up after the single-instance test. Runs
  /// before the window is first shown; may show one message box.
  void zaladuj();

  /// The click on "Analiza": one analysis run. With `cele`: of those vehicle
  /// files and folders only, as kirsal-cli's arguments.
  void analiza(const std::vector<std::string>& cele = {});
  /// Files and folders dropped on a window: a run of their own, or a message
  /// when one of them cannot be analysed on its own.
  void upuszczono(const std::vector<std::string>& sciezki);
  /// The vehicle files of rows of the results window checked again, their
  /// models read afresh, with the last run's options: their rows replaced,
  /// and the result file written anew whole as a run would write it now.
  void sprawdz_ponownie(const std::vector<std::string>& pojazdy);
  /// The click on "Pomoc": the help window, modally.
  void pomoc();

  /// A modal box with `text`, an OK button only, no icon, caption "kirsal".
  static void pokaz_komunikat(QWidget* parent, const QString& text);

  QPushButton* command1() const { return command1_; }
  QPushButton* command2() const { return command2_; }
  QCheckBox* check1() const { return check1_; }
  WrapLabel* label1() const { return label1_; }
  WrapLabel* label2() const { return label2_; }
  /// The help window while it is open, else null.
  Frmhelp* frmhelp() const { return frmhelp_; }
  /// The results window once a run has opened it, else null.
  OknoWynikow* wyniki() const { return wyniki_.get(); }
  bool running() const { return running_; }

  // MessageSink
  void show_message(const std::string& text) override;

  // RunObserver
  void set_phase(const std::string& text) override;
  void set_current_file(const std::string& text) override;
  void process_events() override;
  void set_busy(bool busy) override;
  void set_analyse_enabled(bool enabled) override;
  void finding(const Uwaga& uwaga) override;
  void warning(const std::string& text) override;
  void error(const std::string& text) override;
  bool stop_requested() override;
  bool stop_now() override;
  void progress(std::size_t done, std::size_t total) override;
  void vehicle_warning(const std::string& vehicle, const std::string& text) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void pokaz_wyniki();

  Form1Options options_;
  FileSystem& fs_;
  std::optional<Codec> codec_;
  std::unique_ptr<Collation> collation_;
  RunState state_;
  LayoutKeeper pomoc_uklad_;  // the help window's layout, kept across openings

  QPushButton* command1_;
  QCheckBox* check1_;
  WrapLabel* label1_;
  WrapLabel* label2_;
  QPushButton* command2_;
  Frmhelp* frmhelp_ = nullptr;
  std::unique_ptr<OknoWynikow> wyniki_;
  WynikiRunu biezace_;                  // what the run in progress has found so far
  std::vector<std::string> cele_;       // what the last run analysed; empty: everything
  bool pomijaj_ = true;                 // ... and with which options
  Reguly reguly_ = Reguly::kKlasyczne;  // the last run's
  std::optional<Reguly>
      reguly_na_ten_raz_;  // chosen in the results window, over the configuration's
  // A run shows its progress a few times a second, and lets the window
  // handle clicks and paint more often; not once per vehicle file.
  Tempo plik_;
  Tempo postep_;
  Tempo zdarzenia_;
  std::string faza_;  // the phase the label shows

  bool running_ = false;
  bool closing_ = false;
};

}  // namespace kirsal::ui
