/*
 * Drives analysis runs from the main window and hands their findings to the results window. A run
 * executes inside analiza() on the window's own thread and calls back into this object, which
 * gathers findings in biezace_ and updates the labels and caption at a limited pace. Clicks and
 * closing are handled in the middle of a run through process_events(), so running_ and closing_
 * guard the entry points. zaladuj() must come first, since it is what enables the analysis button.
 * A recheck of single vehicles replaces their rows in the last result without a whole run.
 */
#include "ui/form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <set>
#include <thread>

#include "platform/process.h"
#include "run/analysis_run.h"
#include "run/config.h"
#include "run/result_file.h"
#include "run/startup.h"
#include "run/targets.h"
#include "run/terminal_text.h"
#include "ui/fonts.h"
#include "ui/frmhelp.h"
#include "ui/twips.h"
#include "ui/widgets.h"

namespace kirsal::ui {

namespace {

const QString kTytul = QStringLiteral("Sprawdzanie submodeli wypisanych w mmd");

constexpr std::chrono::milliseconds kCoIlePostep{250}, kCoIleZdarzenia{50};

Tempo::Zegar zegar_lub_staly(Tempo::Zegar zegar) {
  // An empty std::function throws when called, so Tempo gets the steady clock instead.
  if (zegar) return zegar;
  return [] { return std::chrono::steady_clock::now(); };
}

// Where a window of `size` goes beside the window framed by `form`: on its
// right where the screen's `room` allows, else on its left, else over it; as
// wide as the results' seven columns where there is room.
QRect obok(const QRect& form, const QRect& room, QSize size) {
  constexpr int kNajwezsze = 420, kNajszersze = 1400;
  QRect at(QPoint(form.right() + 1, form.top()), size);
  if (room.isEmpty()) return at;
  // Free pixels on each side of the form. With the screen's right edge at 1919 and the form's at
  // 799, prawo is 1120: the window starts at 800 and fills the space exactly.
  const int prawo = room.right() - form.right(), lewo = form.left() - room.left();
  if (prawo >= kNajwezsze) {
    at.setWidth(std::min(prawo, kNajszersze));
  } else if (lewo >= kNajwezsze) {
    at.setWidth(std::min(lewo, kNajszersze));
    at.moveLeft(form.left() - at.width());
  } else {
    at.setWidth(std::min(room.width(), kNajszersze));
    at.moveLeft(room.left());
  }
  at.setHeight(std::min(at.height(), room.height()));
  // std::clamp needs its upper bound not below the lower one. For a window as tall as the room,
  // say 1040 pixels from 0, bottom() is 1039 and the difference is -1, so the max puts the bound
  // back to 0.
  at.moveTop(std::clamp(at.top(), room.top(), std::max(room.top(), room.bottom() - at.height())));
  return at;
}

}  // namespace

Tempo::Tempo(std::chrono::milliseconds odstep, Zegar zegar)
    : odstep_(odstep), zegar_(zegar_lub_staly(std::move(zegar))) {}

bool Tempo::pora() {
  const auto teraz = zegar_();
  // The interval counts from the last true answer; refused calls do not push it back. With 250 ms,
  // calls at 0, 100 and 250 ms give true, false, true.
  if (ostatnio_ && teraz - *ostatnio_ < odstep_) return false;
  ostatnio_ = teraz;
  return true;
}

// The initialisers after options_ read the member, because the parameter has been moved from by
// then. A file system given in the options is only referenced, so it must outlive the window.
Form1::Form1(Form1Options options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      options_(std::move(options)),
      fs_(options_.fs ? *options_.fs : system_file_system()),
      codec_(Codec::system()),
      collation_(Collation::for_user_locale()),
      plik_(kCoIlePostep, options_.zegar),
      postep_(kCoIlePostep, options_.zegar),
      zdarzenia_(kCoIleZdarzenia, options_.zegar) {
  setObjectName(QStringLiteral("Form1"));
  setAcceptDrops(true);
  setWindowTitle(kTytul);
  setFont(sans_serif(8.25));
  setFixedSize(twips_rect(0, 0, 4860, 4110).size());

  // Created in tab order; the labels take no focus.
  command1_ = new EnterButton(QStringLiteral("&Analiza"), this);
  command1_->setObjectName(QStringLiteral("Command1"));
  command1_->setGeometry(twips_rect(1440, 1200, 1095, 495));
  // Stays disabled until zaladuj() or a run enables it. The other entry points test this state
  // too, so it also blocks drops and rechecks, not just clicks.
  command1_->setEnabled(false);

  check1_ = new WrapCheckBox(
      QStringLiteral("Nie analizuj jako kabiny, gdy nazwa pliku kabiny jest identyczna z "
                     "nazwa pliku modelu głównego"),
      this);
  check1_->setObjectName(QStringLiteral("Check1"));
  check1_->setGeometry(twips_rect(360, 360, 2895, 615));
  check1_->setChecked(true);

  label1_ = new WrapLabel(this);
  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setGeometry(twips_rect(120, 2040, 4455, 495));

  label2_ = new WrapLabel(this);
  label2_->setObjectName(QStringLiteral("Label2"));
  label2_->setGeometry(twips_rect(120, 2880, 4575, 1095));

  command2_ = new EnterButton(QStringLiteral("&Pomoc"), this);
  command2_->setObjectName(QStringLiteral("Command2"));
  command2_->setGeometry(twips_rect(3720, 120, 975, 375));
  command2_->setFont(sans_serif(8.25, true));

  for (QPushButton* button : {command1_, command2_}) {
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
  }
  check1_->setFocusPolicy(Qt::StrongFocus);
  setTabOrder(command1_, check1_);
  setTabOrder(check1_, command2_);

  connect(command1_, &QPushButton::clicked, this, [this] { analiza(); });
  connect(command2_, &QPushButton::clicked, this, [this] { pomoc(); });
}

Form1::~Form1() = default;

void Form1::zaladuj() {
  // The window itself is the message sink when the options name none. Without a codec the function
  // returns here with the button still disabled, so no run can start.
  MessageSink& messages = options_.messages ? *options_.messages : *this;
  if (!codec_) {
    messages.show_message("Nieznana lub nieobsługiwana strona kodowa: " + Codec::system_name());
    return;
  }
  const std::string folder =
      options_.folder_programu.empty() ? program_folder() : options_.folder_programu;
  const StartupResult result = uruchom(state_, folder, options_.plik_ini, fs_, *codec_, messages);
  // Applied after the start-up, so that a path given in the options wins over the one uruchom()
  // leaves in the state.
  if (!options_.plik_wyniku.empty()) state_.plik_wyniku = options_.plik_wyniku;
  // A disabled button cannot hold the focus, so the check box gets it when analysis is not
  // possible.
  command1_->setEnabled(result.analiza_enabled);
  (command1_->isEnabled() ? static_cast<QWidget*>(command1_) : check1_)->setFocus();
}

void Form1::analiza(const std::vector<std::string>& cele) {
  // A click handled by process_events() during a run lands here again; running_ turns it away.
  if (running_ || closing_ || !codec_ || !command1_->isEnabled()) return;
  running_ = true;
  // Repeat runs pass cele_ itself; the assignment then leaves it unchanged.
  cele_ = cele;
  biezace_ = {};
  biezace_.uwagi = ZbiorUwag(state_.sciezka_dostepu, &*codec_);
  biezace_.plik_wyniku = state_.plik_wyniku;
  biezace_.sciezka_dostepu = state_.sciezka_dostepu;
  biezace_.cala_instalacja = cele_.empty();
  // Makes the first file, progress and event calls of this run go through at once, however
  // recently the last run ended.
  for (Tempo* t : {&plik_, &postep_, &zdarzenia_}) t->od_nowa();
  if (wyniki_) wyniki_->poczatek_analizy();
  RunOptions run_options;
  run_options.pomijaj_identyczne = check1_->isChecked();
  // hardware_concurrency() may return 0 when the number is not known; the run still gets one job.
  run_options.jobs = std::max(1u, std::thread::hardware_concurrency());
  run_options.targets = cele_;
  run_options.reguly = reguly_na_ten_raz_;
  const RunOutcome outcome = wykonaj_analize(state_, fs_, *codec_, *collation_, *this, run_options);
  // The run's models are gone; the window stays open with the findings only.
  return_free_memory();
  running_ = false;
  setWindowTitle(kTytul);
  // The window was closed during the run: its findings are dropped, as showing them would open a
  // window again after the close.
  if (closing_) return;
  biezace_.pliki = outcome.files;
  biezace_.modele = outcome.models_read;
  // Kept for sprawdz_ponownie(), which must use the options of the run on display even if the
  // check box has been changed since.
  pomijaj_ = run_options.pomijaj_identyczne;
  reguly_ = outcome.reguly;
  biezace_.reguly = outcome.reguly;
  if (outcome.status == RunStatus::kFindings || outcome.status == RunStatus::kNoFindings)
    pokaz_wyniki();
  command1_->setFocus();
}

void Form1::upuszczono(const std::vector<std::string>& sciezki) {
  if (running_ || closing_ || sciezki.empty() || !command1_->isEnabled()) return;
  const std::vector<std::string> dynamic = foldery_dynamic(fs_, state_.sciezka_dostepu);
  MessageSink& messages = options_.messages ? *options_.messages : *this;
  // All paths are tested before the run starts: the first bad one shows its message and cancels
  // the whole drop, including the good paths.
  for (const auto& s : sciezki)
    if (const std::string e = target_error(fs_, s, dynamic); !e.empty()) {
      messages.show_message(e);
      return;
    }
  analiza(sciezki);
}

void Form1::sprawdz_ponownie(const std::vector<std::string>& pojazdy) {
  if (running_ || closing_ || !codec_ || !wyniki_ || pojazdy.empty() || !command1_->isEnabled())
    return;
  running_ = true;
  command1_->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::vector<SprawdzonyPojazd> nowe =
      sprawdz_pojazdy(state_, fs_, *codec_, pojazdy, pomijaj_, reguly_);
  // stary refers to the collection inside the results window, and zastap() builds a separate one.
  // The old rows thus stay on display if writing fails, and can still be counted below until
  // pokaz_sprawdzone() takes the new ones.
  const ZbiorUwag& stary = wyniki_->model()->zbior();
  ZbiorUwag zbior = stary.zastap(pojazdy, nowe);
  // Line by line into the new result: 220,000 lines held at once took 35 MB.
  const ResultFault fault = zapisz_wynik(fs_, *codec_, state_.plik_wyniku, zbior.size(),
                                         [&](std::size_t i) { return zbior.wiersz(i); });
  // Undone before the fault is tested, so that both ways out leave a normal cursor, an enabled
  // button and no run marked as in progress, also while a message box is open.
  QApplication::restoreOverrideCursor();
  command1_->setEnabled(true);
  running_ = false;
  if (fault != ResultFault::kNone) {
    // The window goes on showing what the result file holds.
    MessageSink& messages = options_.messages ? *options_.messages : *this;
    messages.show_message(result_fault_message(fault, state_.plik_wyniku));
    return;
  }
  // Findings of the rechecked vehicles before and after: if they had 5 rows and now have 2,
  // przedtem is 5 and teraz is 2. Rows of other vehicles count in neither.
  std::size_t przedtem = 0, teraz = 0;
  const std::set<std::string> sprawdzone(pojazdy.begin(), pojazdy.end());
  for (std::size_t i = 0; i < stary.size(); ++i)
    przedtem += sprawdzone.count(stary.pojazd(stary[i].pojazd).sciezka);
  // Warnings of the rechecked vehicles give way to the fresh ones; those of other vehicles, and
  // those that name no vehicle, are kept.
  std::vector<Ostrzezenie> ostrzezenia;
  for (const Ostrzezenie& o : wyniki_->ostrzezenia_runu())
    if (!sprawdzone.count(o.pojazd)) ostrzezenia.push_back(o);
  for (const SprawdzonyPojazd& n : nowe) {
    teraz += n.uwagi.size();
    for (const std::string& w : n.ostrzezenia) ostrzezenia.push_back({w, n.sciezka});
  }
  wyniki_->pokaz_sprawdzone(std::move(zbior), std::move(ostrzezenia), pojazdy.size(), przedtem,
                            teraz);
}

void Form1::pokaz_wyniki() {
  // Created and placed once; later runs reuse the window where the user has left it.
  if (!wyniki_) {
    wyniki_ = std::make_unique<OknoWynikow>(options_.otworz);
    wyniki_->ustaw_sprawdzanie([this](const std::vector<std::string>& pojazdy) {
      // An empty list asks for the last run again, with the same targets.
      if (pojazdy.empty()) {
        analiza(cele_);
      } else {
        sprawdz_ponownie(pojazdy);
      }
    });
    wyniki_->ustaw_upuszczanie([this](const std::vector<std::string>& s) { upuszczono(s); });
    // The other rule set for the rest of this launch; kirsal.ini stays as it is.
    wyniki_->ustaw_inne_reguly([this] {
      // Switches from the rule set the last run used, not from the configured one, so repeated use
      // goes back and forth between the two.
      reguly_na_ten_raz_ = reguly_ == Reguly::kSymulator ? Reguly::kKlasyczne : Reguly::kSymulator;
      analiza(cele_);
    });
    const QScreen* ekran = screen();
    const QRect at =
        obok(frameGeometry(), ekran ? ekran->availableGeometry() : QRect(), wyniki_->size());
    wyniki_->resize(at.size());
    wyniki_->move(at.topLeft());  // a window's position is that of its frame
  }
  wyniki_->pokaz_wyniki(std::move(biezace_));
  // Moved from above, so it is put back to a known empty state.
  biezace_ = {};
  // Opened beside the main window without taking the keyboard from "Analiza".
  wyniki_->setAttribute(Qt::WA_ShowWithoutActivating);
  wyniki_->show();
  wyniki_->raise();
}

void Form1::pomoc() {
  // The help window lives on this function's stack, and frmhelp_ points to it only while exec()
  // runs. Its layout is in pomoc_uklad_, which outlasts it.
  if (frmhelp_ || closing_) return;
  Frmhelp okno(pomoc_uklad_, this);
  frmhelp_ = &okno;
  okno.exec();
  frmhelp_ = nullptr;
}

void Form1::pokaz_komunikat(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("kirsal"), text, QMessageBox::Ok, parent);
  // Otherwise Qt may take text that looks like markup for rich text and not show it literally.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void Form1::show_message(const std::string& text) {
  // Start-up messages come before the window is shown, so their box gets no parent.
  pokaz_komunikat(isVisible() ? this : nullptr,
                  QString::fromStdString(codec_ ? shown_text(text, *codec_) : terminal_safe(text)));
}

void Form1::set_phase(const std::string& text) {
  if (text == faza_) return;  // the same phase before every vehicle file
  faza_ = text;
  label1_->setText(QString::fromStdString(text));
}

void Form1::set_current_file(const std::string& text) {
  // An empty text clears the label at once and, as pora() is not asked, does not use up the next
  // update.
  if (text.empty() || plik_.pora())
    label2_->setText(QString::fromStdString(shown_text(text, *codec_)));
}

void Form1::process_events() {
  // Click, drop and close handlers may run inside this call, in the middle of a run.
  if (zdarzenia_.pora()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Form1::set_busy(bool busy) {
  if (busy) {
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
  }
}

void Form1::set_analyse_enabled(bool enabled) { command1_->setEnabled(enabled); }

void Form1::finding(const Uwaga& uwaga) { biezace_.uwagi.dodaj(uwaga); }

void Form1::warning(const std::string& text) { biezace_.ostrzezenia.push_back({text}); }

void Form1::vehicle_warning(const std::string& vehicle, const std::string& text) {
  // Stored with its vehicle, so that a later recheck can replace it.
  biezace_.ostrzezenia.push_back({text, vehicle});
  biezace_.uwagi.niepelny(vehicle);
}

// Shown in the caption, so that the two labels keep their texts.
void Form1::progress(std::size_t done, std::size_t total) {
  // The final count passes whatever the pace, so the caption does not stop short: at 1000 of 1000
  // pora() is not even asked.
  if (done < total && !postep_.pora()) return;
  setWindowTitle(kTytul + QStringLiteral(" (%1 / %2)").arg(done).arg(total));
  if (wyniki_) wyniki_->postep(done, total);
}

void Form1::error(const std::string& text) {
  if (closing_) return;
  MessageSink& messages = options_.messages ? *options_.messages : *this;
  messages.show_message(text);
}

bool Form1::stop_requested() { return closing_; }

// While one vehicle file is read: its close reaches the window here.
bool Form1::stop_now() {
  // Events come first because closeEvent() sets closing_ during this call. They are paced, so a
  // close may be noticed only at a later call.
  process_events();
  return closing_;
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
  if (!running_ && command1_->isEnabled() && !upuszczone_sciezki(event->mimeData()).empty())
    event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
  // Copied out now, since the event's data is not to be used after the handler returns; the
  // timer's lambda holds its own copy.
  const std::vector<std::string> sciezki = upuszczone_sciezki(event->mimeData());
  if (sciezki.empty()) return;
  event->acceptProposedAction();
  // After the drop has ended: a run or a message box inside it would hold
  // the dragging program too.
  QTimer::singleShot(0, this, [this, sciezki] { upuszczono(sciezki); });
}

void Form1::closeEvent(QCloseEvent* event) {
  // A run in progress stops after its current vehicle file.
  closing_ = true;
  // Ends the nested event loop in pomoc(). closing_ is not reset, so a closed window starts no
  // further run.
  if (frmhelp_) frmhelp_->reject();
  if (wyniki_) wyniki_->close();
  event->accept();
}

}  // namespace kirsal::ui
