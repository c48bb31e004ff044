#pragma once
// The results window: the findings of the last run as a table that can be
// filtered and sorted and whose repeats of one model's fault are grouped,
// the warnings, and the way to the result file. It is filled from the run's
// own findings, never by reading the result file back.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/srodowisko.h"
#include "ui/model_uwag.h"
#include "ui/zbior_uwag.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMimeData;
class QPushButton;
class QSplitter;
class QTimer;
class QTreeView;

namespace kirsal::ui {

/// A file the run could not read, and the like.
struct Ostrzezenie {
  std::string tekst;
  std::string pojazd = {};  // the vehicle file whose check met it; empty: the run's
};

/// What one run gave the window.
struct WynikiRunu {
  ZbiorUwag uwagi;  // in the result file's order
  std::vector<Ostrzezenie> ostrzezenia;
  std::string plik_wyniku;
  std::string sciezka_dostepu;  // paths are shown below it
  std::size_t pliki = 0;        // vehicle files checked
  std::size_t modele = 0;       // model files read
  bool cala_instalacja = true;  // else the vehicle files and folders named
  Reguly reguly = Reguly::kKlasyczne;
};

/// Opens a file or a folder with the system's program for it.
using Otwieracz = std::function<void(const QString& path)>;
/// Checks the named vehicle files again; none: the last run again.
using Sprawdzanie = std::function<void(const std::vector<std::string>& pojazdy)>;
/// Checks files and folders dropped on a window on their own.
using Upuszczanie = std::function<void(const std::vector<std::string>& sciezki)>;
/// Runs the last run again under the other rule set.
using InneReguly = std::function<void()>;

class OknoWynikow : public QWidget {
  Q_OBJECT

 public:
  /// `otworz` null: the system's file manager and text viewer.
  explicit OknoWynikow(Otwieracz otworz = {}, QWidget* parent = nullptr);
  ~OknoWynikow() override;

  void ustaw_sprawdzanie(Sprawdzanie s) { sprawdz_ = std::move(s); }
  void ustaw_upuszczanie(Upuszczanie u) { upusc_ = std::move(u); }
  void ustaw_inne_reguly(InneReguly r) { inne_reguly_ = std::move(r); }

  /// A run has started: the old findings go, the status says so.
  void poczatek_analizy();
  /// The run's "n / N" while the window is open.
  void postep(std::size_t n, std::size_t total);
  /// Fills the window with a finished run's findings (or the message that
  /// there are none).
  void pokaz_wyniki(WynikiRunu wyniki);
  /// After `pliki` vehicle files were checked again and the result file
  /// written anew: all the findings and warnings now, the rows in the order
  /// and under the filter chosen; `przedtem` and `teraz` of those files' findings.
  void pokaz_sprawdzone(ZbiorUwag zbior, std::vector<Ostrzezenie> ostrzezenia, std::size_t pliki,
                        std::size_t przedtem, std::size_t teraz);
  /// The warnings shown.
  const std::vector<Ostrzezenie>& ostrzezenia_runu() const { return wyniki_.ostrzezenia; }

  /// The text filter now, as at the end of a pause in typing.
  void filtruj_teraz();
  /// The vehicle files of the selected rows (of the current one when none
  /// is selected), each once, in the result file's order.
  std::vector<std::string> zaznaczone_pojazdy() const;

  QTreeView* tabela() const { return tabela_; }
  ModelUwag* model() const { return model_; }
  FiltrUwag* filtr() const { return filtr_; }
  QComboBox* filtr_rodzaju() const { return rodzaj_; }
  QLineEdit* filtr_tekstu() const { return szukaj_; }
  QLabel* licznik() const { return licznik_; }
  QLabel* komunikat() const { return komunikat_; }
  QListWidget* ostrzezenia() const { return ostrzezenia_; }
  QSplitter* podzial() const { return podzial_; }
  QPushButton* otworz_wynik() const { return otworz_wynik_; }
  QPushButton* otworz_folder_wyniku() const { return otworz_folder_; }
  QPushButton* zamknij() const { return zamknij_; }
  /// Which rules the run used, and the action that runs it under the other ones.
  QLabel* reguly() const { return reguly_; }
  QPushButton* inne_reguly() const { return przycisk_regul_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void wypelnij(ZbiorUwag zbior);
  void filtruj();
  void pokaz_licznik();
  void aktywowano(const QModelIndex& index);
  void menu(const QPoint& pos);
  void kopiuj();
  void sprawdz_ponownie();
  void sortuj(int kolumna);
  std::vector<std::size_t> zaznaczone_uwagi() const;
  const ZbiorUwag::Pojazd& pojazd_uwagi(std::size_t uwaga) const;

  Otwieracz otworz_;
  Sprawdzanie sprawdz_;
  Upuszczanie upusc_;
  InneReguly inne_reguly_;
  WynikiRunu wyniki_;  // all but the findings, which the model holds
  int sortowana_ = -1;
  Qt::SortOrder kierunek_ = Qt::AscendingOrder;

  QLabel* licznik_;
  QLabel* komunikat_;
  QWidget* filtry_;
  QComboBox* rodzaj_;
  QLineEdit* szukaj_;
  QTimer* pauza_;
  ModelUwag* model_;
  FiltrUwag* filtr_;
  QSplitter* podzial_;
  QTreeView* tabela_;
  QLabel* podpowiedz_;
  QWidget* panel_ostrzezen_;
  QLabel* naglowek_ostrzezen_;
  QListWidget* ostrzezenia_;
  QAction* kopiuj_;
  QAction* ponownie_;
  QPushButton* otworz_wynik_;
  QPushButton* otworz_folder_;
  QPushButton* zamknij_;
  QLabel* reguly_;
  QPushButton* przycisk_regul_;
};

/// The local files and folders a drop carries.
std::vector<std::string> upuszczone_sciezki(const QMimeData* mime);

}  // namespace kirsal::ui
