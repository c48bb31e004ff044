#pragma once
// The results window: the findings of the last run as a table that can be
// filtered and whose repeats of one model's fault are grouped, the files
// that could not be read, and the way to the result file. It is filled from
// the run's own findings, never by reading the result file back.

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "analysis/uwaga.h"
#include "platform/text.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kirsal::ui {

/// What one run gave the window.
struct WynikiRunu {
  std::vector<Uwaga> uwagi;              // in the result file's order
  std::vector<std::string> ostrzezenia;  // unreadable files and the like
  std::string plik_wyniku;
  std::string sciezka_dostepu;  // the vehicle paths are shown below it
  /// The code page a name that is not UTF-8 is read in; null: such bytes are
  /// shown escaped.
  const Codec* codec = nullptr;
};

/// Opens a file or a folder with the system's program for it.
using Otwieracz = std::function<void(const QString& path)>;

/// The kinds the filter offers; both wrong lamp settings are one kind.
enum class RodzajFiltra {
  kWszystkie,
  kBrakModeluGlownego,
  kBrakModeluKabiny,
  kBrakSubmodelu,
  kLampka
};

/// "N uwag w M plikach pojazdów", with the Polish plural forms.
QString tekst_licznika(std::size_t uwagi, std::size_t pliki);

class OknoWynikow : public QWidget {
  Q_OBJECT

 public:
  /// `otworz` null: the system's file manager and text viewer.
  explicit OknoWynikow(Otwieracz otworz = {}, QWidget* parent = nullptr);

  /// A run has started: the old findings go, the status says so.
  void poczatek_analizy();
  /// The run's "n / N" while the window is open.
  void postep(std::size_t n, std::size_t total);
  /// Fills the window with a finished run's findings (or the message that
  /// there are none).
  void pokaz_wyniki(WynikiRunu wyniki);

  QTreeWidget* tabela() const { return tabela_; }
  QComboBox* filtr_rodzaju() const { return rodzaj_; }
  QLineEdit* filtr_tekstu() const { return szukaj_; }
  QLabel* licznik() const { return licznik_; }
  QLabel* komunikat() const { return komunikat_; }
  QListWidget* ostrzezenia() const { return ostrzezenia_; }
  QPushButton* otworz_wynik() const { return otworz_wynik_; }
  QPushButton* otworz_folder_wyniku() const { return otworz_folder_; }
  QPushButton* zamknij() const { return zamknij_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void wypelnij();
  void aktywowano(QTreeWidgetItem* item);
  QString pokazana_sciezka(const Uwaga& u) const;
  /// A name or message as the window shows it: control characters escaped.
  QString pokazany(const std::string& text) const;

  Otwieracz otworz_;
  WynikiRunu wyniki_;
  std::vector<QString> klucze_grup_;  // per finding: the fault it shares with others
  std::size_t pliki_ = 0;             // vehicle files with findings

  QLabel* licznik_;
  QLabel* komunikat_;
  QWidget* filtry_;
  QComboBox* rodzaj_;
  QLineEdit* szukaj_;
  QTreeWidget* tabela_;
  QLabel* podpowiedz_;
  QLabel* naglowek_ostrzezen_;
  QListWidget* ostrzezenia_;
  QPushButton* otworz_wynik_;
  QPushButton* otworz_folder_;
  QPushButton* zamknij_;
};

}  // namespace kirsal::ui
