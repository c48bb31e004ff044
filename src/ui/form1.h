#pragma once
// The main window: the skip option, "Analiza", "Pomoc" and the two status
// labels. It holds the run state for the life of the program and is the
// run's observer and the start-up's message sink.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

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
};

class Form1 : public QWidget, public MessageSink, public RunObserver {
  Q_OBJECT

 public:
  explicit Form1(Form1Options options = {}, QWidget* parent = nullptr);
  ~Form1() override;

  /// The load handling: start-up after the single-instance test. Runs
  /// before the window is first shown; may show one message box.
  void zaladuj();

  /// The click on "Analiza": one analysis run.
  void analiza();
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

 protected:
  void closeEvent(QCloseEvent* event) override;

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
  WynikiRunu biezace_;  // what the run in progress has found so far

  bool running_ = false;
  bool closing_ = false;
};

}  // namespace kirsal::ui
