#include "ui/form1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <thread>

#include "platform/process.h"
#include "run/analysis_run.h"
#include "run/startup.h"
#include "run/terminal_text.h"
#include "ui/fonts.h"
#include "ui/frmhelp.h"
#include "ui/twips.h"
#include "ui/widgets.h"

namespace kirsal::ui {

namespace {

const QString kTytul = QStringLiteral("Sprawdzanie submodeli wypisanych w mmd");

// Where a window of `size` goes beside the window framed by `form`: on its
// right where the screen's `room` allows, else on its left, else over it.
QRect obok(const QRect& form, const QRect& room, QSize size) {
  constexpr int kNajwezsze = 420, kNajszersze = 900;
  QRect at(QPoint(form.right() + 1, form.top()), size);
  if (room.isEmpty()) return at;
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
  at.moveTop(std::clamp(at.top(), room.top(), std::max(room.top(), room.bottom() - at.height())));
  return at;
}

}  // namespace

Form1::Form1(Form1Options options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      options_(std::move(options)),
      fs_(options_.fs ? *options_.fs : system_file_system()),
      codec_(Codec::system()),
      collation_(Collation::for_user_locale()) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(kTytul);
  setFont(sans_serif(8.25));
  setFixedSize(twips_rect(0, 0, 4860, 4110).size());

  // Created in tab order; the labels take no focus.
  command1_ = new EnterButton(QStringLiteral("&Analiza"), this);
  command1_->setObjectName(QStringLiteral("Command1"));
  command1_->setGeometry(twips_rect(1440, 1200, 1095, 495));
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
  MessageSink& messages = options_.messages ? *options_.messages : *this;
  if (!codec_) {
    messages.show_message("Nieznana lub nieobsługiwana strona kodowa: " + Codec::system_name());
    return;
  }
  const std::string folder =
      options_.folder_programu.empty() ? program_folder() : options_.folder_programu;
  const StartupResult result = uruchom(state_, folder, options_.plik_ini, fs_, *codec_, messages);
  if (!options_.plik_wyniku.empty()) state_.plik_wyniku = options_.plik_wyniku;
  command1_->setEnabled(result.analiza_enabled);
  (command1_->isEnabled() ? static_cast<QWidget*>(command1_) : check1_)->setFocus();
}

void Form1::analiza() {
  if (running_ || closing_ || !codec_) return;
  running_ = true;
  biezace_ = {};
  biezace_.plik_wyniku = state_.plik_wyniku;
  biezace_.sciezka_dostepu = state_.sciezka_dostepu;
  biezace_.codec = &*codec_;
  if (wyniki_) wyniki_->poczatek_analizy();
  RunOptions run_options;
  run_options.pomijaj_identyczne = check1_->isChecked();
  run_options.jobs = std::max(1u, std::thread::hardware_concurrency());
  const RunOutcome outcome = wykonaj_analize(state_, fs_, *codec_, *collation_, *this, run_options);
  running_ = false;
  setWindowTitle(kTytul);
  if (closing_) return;
  if (outcome.status == RunStatus::kFindings || outcome.status == RunStatus::kNoFindings)
    pokaz_wyniki();
  command1_->setFocus();
}

void Form1::pokaz_wyniki() {
  if (!wyniki_) {
    wyniki_ = std::make_unique<OknoWynikow>(options_.otworz);
    const QScreen* ekran = screen();
    const QRect at =
        obok(frameGeometry(), ekran ? ekran->availableGeometry() : QRect(), wyniki_->size());
    wyniki_->resize(at.size());
    wyniki_->move(at.topLeft());  // a window's position is that of its frame
  }
  wyniki_->pokaz_wyniki(std::move(biezace_));
  biezace_ = {};
  // Opened beside the main window without taking the keyboard from "Analiza".
  wyniki_->setAttribute(Qt::WA_ShowWithoutActivating);
  wyniki_->show();
  wyniki_->raise();
}

void Form1::pomoc() {
  if (frmhelp_ || closing_) return;
  Frmhelp okno(pomoc_uklad_, this);
  frmhelp_ = &okno;
  okno.exec();
  frmhelp_ = nullptr;
}

void Form1::pokaz_komunikat(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("kirsal"), text, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void Form1::show_message(const std::string& text) {
  pokaz_komunikat(isVisible() ? this : nullptr,
                  QString::fromStdString(codec_ ? shown_text(text, *codec_) : terminal_safe(text)));
}

void Form1::set_phase(const std::string& text) { label1_->setText(QString::fromStdString(text)); }

void Form1::set_current_file(const std::string& text) {
  label2_->setText(QString::fromStdString(shown_text(text, *codec_)));
}

void Form1::process_events() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void Form1::set_busy(bool busy) {
  if (busy) {
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
  }
}

void Form1::set_analyse_enabled(bool enabled) { command1_->setEnabled(enabled); }

void Form1::finding(const Uwaga& uwaga) { biezace_.uwagi.push_back(uwaga); }

void Form1::warning(const std::string& text) { biezace_.ostrzezenia.push_back(text); }

// Shown in the caption, so that the two labels keep their texts.
void Form1::progress(std::size_t done, std::size_t total) {
  setWindowTitle(kTytul + QStringLiteral(" (%1 / %2)").arg(done).arg(total));
  if (wyniki_) wyniki_->postep(done, total);
}

void Form1::error(const std::string& text) {
  if (closing_) return;
  MessageSink& messages = options_.messages ? *options_.messages : *this;
  messages.show_message(text);
}

bool Form1::stop_requested() { return closing_; }

void Form1::closeEvent(QCloseEvent* event) {
  // A run in progress stops after its current vehicle file.
  closing_ = true;
  if (frmhelp_) frmhelp_->reject();
  if (wyniki_) wyniki_->close();
  event->accept();
}

}  // namespace kirsal::ui
