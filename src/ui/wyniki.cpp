/*
 * Shows the findings of an analysis in a table that can be filtered and sorted, with the warnings
 * below it, and starts new checks through callbacks. A run goes through poczatek_analizy(),
 * postep() and pokaz_wyniki(); a check of some vehicles again ends in pokaz_sprawdzone(). Both
 * results pass through wypelnij(), which hands the findings to the model, applies the filter and
 * rewrites the counter. Actions on rows go the other way: from a row of the filter to the model's
 * row, to finding indices, and from those to vehicles. The findings live in the model, and wyniki_
 * keeps the rest of the run's data.
 */
#include "ui/wyniki.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/file_system.h"
#include "ui/widgets.h"

namespace kirsal::ui {

namespace {

// Typing goes on for this long before the text filter runs over every row.
constexpr int kPauzaMs = 200;

// The three forms are the Polish plurals for one, few and many, as in 1 plik, 2 pliki, 5 plików;
// their order matters to odmiana().
QString pliki_pojazdow(std::size_t n) {
  return odmiana(n, "plik pojazdu", "pliki pojazdów", "plików pojazdów");
}

// The folder of a path, separator included.
std::string folder_sciezki(const std::string& path) {
  // Cuts the length of the file name off the end: for C:\a\b.mmd, 10 - 5 characters leave C:\a\. A
  // bare file name gives an empty string.
  return path.substr(0, path.size() - file_name_of(path).size());
}

}  // namespace

std::vector<std::string> upuszczone_sciezki(const QMimeData* mime) {
  std::vector<std::string> out;
  // An empty list means that nothing usable was dropped, and both drag handlers test for it. URLs
  // that are not local files are passed over below.
  if (!mime || !mime->hasUrls()) return out;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) {
      QString path = QDir::toNativeSeparators(url.toLocalFile());
      out.push_back(path.toStdString());
    }
  return out;
}

OknoWynikow::OknoWynikow(Otwieracz otworz, QWidget* parent)
    : QWidget(parent, Qt::Window), otworz_(std::move(otworz)) {
  setObjectName(QStringLiteral("Wyniki"));
  setWindowTitle(QStringLiteral("Wyniki analizy"));
  setAcceptDrops(true);
  // Without a caller's opener, paths go to the desktop's own handler. The test reads the member,
  // since the parameter has been moved from.
  if (!otworz_) {
    otworz_ = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
  }

  licznik_ = new QLabel(this);
  QFont bold = licznik_->font();
  bold.setBold(true);
  licznik_->setFont(bold);
  licznik_->setWordWrap(true);
  komunikat_ = new QLabel(this);
  komunikat_->setWordWrap(true);

  filtry_ = new QWidget(this);
  rodzaj_ = new QComboBox(filtry_);
  // The position in this list is cast to RodzajFiltra, so the entries must keep the order of that
  // enum, and index 0 must stay the one that filters nothing: Escape returns to it.
  rodzaj_->addItems({QStringLiteral("Wszystkie rodzaje"), QStringLiteral("Brak modelu głównego"),
                     QStringLiteral("Brak modelu kabiny"), QStringLiteral("Brak submodelu"),
                     QStringLiteral("Zły SelfIllum lampki"),
                     QStringLiteral("Brak modelu wnętrza")});
  szukaj_ = new QLineEdit(filtry_);
  szukaj_->setPlaceholderText(QStringLiteral("plik, model, submodel lub wpis"));
  szukaj_->setClearButtonEnabled(true);
  szukaj_->installEventFilter(this);
  auto* etykieta_rodzaju = new QLabel(QStringLiteral("&Rodzaj:"), filtry_);
  etykieta_rodzaju->setBuddy(rodzaj_);
  auto* etykieta_szukaj = new QLabel(QStringLiteral("&Szukaj:"), filtry_);
  etykieta_szukaj->setBuddy(szukaj_);
  auto* filtry = new QHBoxLayout(filtry_);
  filtry->setContentsMargins(0, 0, 0, 0);
  filtry->addWidget(etykieta_rodzaju);
  filtry->addWidget(rodzaj_);
  filtry->addSpacing(12);
  filtry->addWidget(etykieta_szukaj);
  filtry->addWidget(szukaj_, 1);
  pauza_ = new QTimer(this);
  pauza_->setSingleShot(true);
  pauza_->setInterval(kPauzaMs);

  model_ = new ModelUwag(this);
  filtr_ = new FiltrUwag(*model_, this);
  podzial_ = new QSplitter(Qt::Vertical, this);
  podzial_->setChildrenCollapsible(false);
  tabela_ = new QTreeView(podzial_);
  tabela_->setModel(filtr_);
  // One height for the rows spares the view from measuring each of them in a long list; it holds
  // only as long as no row is taller than the others.
  tabela_->setUniformRowHeights(true);
  tabela_->setAllColumnsShowFocus(true);
  tabela_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tabela_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tabela_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tabela_->setContextMenuPolicy(Qt::CustomContextMenu);
  tabela_->header()->setStretchLastSection(true);
  tabela_->header()->setSectionsClickable(true);
  // The view's own sorting stays off, because sortuj() handles the header clicks and has a third
  // state, unsorted, in which no indicator is shown.
  tabela_->header()->setSortIndicatorShown(false);
  tabela_->installEventFilter(this);

  panel_ostrzezen_ = new QWidget(podzial_);
  naglowek_ostrzezen_ = new QLabel(panel_ostrzezen_);
  naglowek_ostrzezen_->setObjectName(QStringLiteral("Ostrzezenia"));
  ostrzezenia_ = new QListWidget(panel_ostrzezen_);
  auto* ostrzezenia = new QVBoxLayout(panel_ostrzezen_);
  ostrzezenia->setContentsMargins(0, 0, 0, 0);
  ostrzezenia->addWidget(naglowek_ostrzezen_);
  ostrzezenia->addWidget(ostrzezenia_, 1);
  podzial_->addWidget(tabela_);
  podzial_->addWidget(panel_ostrzezen_);
  podzial_->setStretchFactor(0, 4);
  podzial_->setStretchFactor(1, 1);

  podpowiedz_ = new QLabel(
      QStringLiteral("Dwukrotne kliknięcie lub Enter na wierszu otwiera folder pojazdu; "
                     "pogrubiony wiersz grupy rozwija listę jej uwag. F5 sprawdza ponownie "
                     "zaznaczone pojazdy (bez zaznaczenia: jak ostatnio), Esc czyści filtr, "
                     "a potem zamyka okno."),
      this);
  podpowiedz_->setWordWrap(true);

  kopiuj_ = new QAction(QStringLiteral("&Kopiuj"), tabela_);
  kopiuj_->setShortcut(QKeySequence::Copy);
  // The shortcut works only while the table has the focus, so the search box keeps its own copying
  // of selected text.
  kopiuj_->setShortcutContext(Qt::WidgetShortcut);
  tabela_->addAction(kopiuj_);
  ponownie_ = new QAction(QStringLiteral("&Sprawdź ponownie"), this);
  ponownie_->setShortcut(Qt::Key_F5);
  // Unlike copying, F5 works from whichever control in the window has the focus.
  ponownie_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(ponownie_);

  otworz_wynik_ = new EnterButton(QStringLiteral("Otwórz &wynik.txt"), this);
  otworz_folder_ = new EnterButton(QStringLiteral("Otwórz &folder wyniku"), this);
  zamknij_ = new EnterButton(QStringLiteral("&Zamknij"), this);
  reguly_ = new QLabel(this);
  reguly_->setObjectName(QStringLiteral("Reguly"));
  przycisk_regul_ = new EnterButton(QString(), this);
  auto* przyciski = new QHBoxLayout;
  przyciski->addWidget(otworz_wynik_);
  przyciski->addWidget(otworz_folder_);
  przyciski->addStretch(1);
  przyciski->addWidget(reguly_);
  przyciski->addWidget(przycisk_regul_);
  przyciski->addWidget(zamknij_);

  auto* uklad = new QVBoxLayout(this);
  uklad->addWidget(licznik_);
  uklad->addWidget(komunikat_);
  uklad->addWidget(filtry_);
  uklad->addWidget(podzial_, 1);
  uklad->addWidget(podpowiedz_);
  uklad->addLayout(przyciski);
  // The table takes the keyboard first; the filters come after it.
  setTabOrder(tabela_, rodzaj_);
  setTabOrder(rodzaj_, szukaj_);
  setTabOrder(szukaj_, ostrzezenia_);

  connect(rodzaj_, &QComboBox::currentIndexChanged, this, [this] { filtruj_teraz(); });
  // Each change of the text starts the single-shot timer anew: two letters typed 150 ms apart
  // cause one filter run, 200 ms after the second. The combo box above filters at once.
  connect(szukaj_, &QLineEdit::textChanged, pauza_, qOverload<>(&QTimer::start));
  connect(pauza_, &QTimer::timeout, this, [this] { filtruj(); });
  connect(tabela_, &QTreeView::activated, this,
          [this](const QModelIndex& index) { aktywowano(index); });
  connect(tabela_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { menu(pos); });
  connect(tabela_->header(), &QHeaderView::sectionClicked, this,
          [this](int kolumna) { sortuj(kolumna); });
  connect(kopiuj_, &QAction::triggered, this, [this] { kopiuj(); });
  connect(ponownie_, &QAction::triggered, this, [this] { sprawdz_ponownie(); });
  connect(otworz_wynik_, &QPushButton::clicked, this,
          [this] { otworz_(QString::fromStdString(wyniki_.plik_wyniku)); });
  connect(otworz_folder_, &QPushButton::clicked, this, [this] {
    // Taken from the path alone, so the folder can be opened even when no result file was written.
    otworz_(QFileInfo(QString::fromStdString(wyniki_.plik_wyniku)).absolutePath());
  });
  connect(zamknij_, &QPushButton::clicked, this, &QWidget::close);
  connect(przycisk_regul_, &QPushButton::clicked, this, [this] {
    if (inne_reguly_) inne_reguly_();
  });

  resize(900, 520);
  // The window starts in the state of a running analysis, so the result buttons and F5 are off
  // until wypelnij() turns them on.
  poczatek_analizy();
}

OknoWynikow::~OknoWynikow() = default;

void OknoWynikow::poczatek_analizy() {
  wyniki_ = {};
  // A pending filter run must not fire after the findings are taken away.
  pauza_->stop();
  model_->ustaw(nullptr);
  // Only the filter is reset; the combo box and the search text keep the user's choice, and
  // wypelnij() applies it to the new findings.
  filtr_->ustaw(RodzajFiltra::kWszystkie, {});
  licznik_->setText(QStringLiteral("Trwa analiza…"));
  komunikat_->hide();
  panel_ostrzezen_->hide();
  ostrzezenia_->clear();
  filtry_->setEnabled(false);
  otworz_wynik_->setEnabled(false);
  otworz_folder_->setEnabled(false);
  ponownie_->setEnabled(false);
}

void OknoWynikow::postep(std::size_t n, std::size_t total) {
  licznik_->setText(QStringLiteral("Trwa analiza: %1 / %2").arg(n).arg(total));
}

void OknoWynikow::pokaz_wyniki(WynikiRunu wyniki) {
  poczatek_analizy();
  // The findings are moved out first, for the model; the remaining fields must be in wyniki_
  // before wypelnij() runs, as it reads the warnings, the data folder and the counts.
  ZbiorUwag zbior = std::move(wyniki.uwagi);
  wyniki_ = std::move(wyniki);
  const bool symulator = wyniki_.reguly == Reguly::kSymulator;
  reguly_->setText(symulator ? QStringLiteral("Reguły: symulatora")
                             : QStringLiteral("Reguły: klasyczne"));
  // The button offers the rules that this run did not use, the opposite of the label beside it.
  przycisk_regul_->setText(symulator ? QStringLiteral("Sprawdź reg&ułami klasycznymi")
                                     : QStringLiteral("Sprawdź reg&ułami symulatora"));
  wyniki_.uwagi = ZbiorUwag();  // the model holds them
  // A full run comes back in the result file's order, so the header must stop showing a sorted
  // column.
  if (sortowana_ >= 0) {
    sortowana_ = -1;
    tabela_->header()->setSortIndicatorShown(false);
  }
  wypelnij(std::move(zbior));
  // wypelnij() has just set the message for a run without findings; when there were no vehicle
  // files at all, a more exact reason replaces it, so this must come after.
  if (wyniki_.pliki == 0) {
    komunikat_->setText(
        wyniki_.cala_instalacja
            ? QStringLiteral("Nie znaleziono żadnego pliku pojazdu (.mmd) w folderze Dynamic w "
                             "%1. Sprawdź, czy kirsal.ini wskazuje folder danych symulatora "
                             "(pierwszy wiersz po [sciezka_dostepu]).")
                  .arg(QString::fromStdString(wyniki_.sciezka_dostepu))
            : QStringLiteral(
                  "W podanych plikach i folderach nie ma żadnego pliku pojazdu (.mmd)."));
  }

  // Columns as wide as their texts (of the first rows): the kind whole, as
  // far as three quarters of the window, a vehicle file's long path no
  // wider than a third, any other text two fifths; the filter leaves them as
  // they are.
  for (int c = 0; c < ModelUwag::kKolumn - 1; ++c) {
    // In a window 900 wide the limits are 675 for the kind, 300 for the file and 360 for other
    // columns; below 360 the file's third would fall under 120, which then applies. The last
    // column is left out because it stretches.
    tabela_->resizeColumnToContents(c);
    const int najwiecej = std::max(120, c == ModelUwag::kRodzaj ? width() * 3 / 4
                                        : c == ModelUwag::kPlik ? width() / 3
                                                                : width() * 2 / 5);
    tabela_->setColumnWidth(c, std::min(tabela_->columnWidth(c) + 8, najwiecej));
  }
  // The first row is current, none is selected: F5 then runs as last time.
  if (filtr_->rowCount() > 0)
    tabela_->selectionModel()->setCurrentIndex(filtr_->index(0, 0), QItemSelectionModel::NoUpdate);
  tabela_->setFocus();
}

void OknoWynikow::pokaz_sprawdzone(ZbiorUwag zbior, std::vector<Ostrzezenie> ostrzezenia,
                                   std::size_t pliki, std::size_t przedtem, std::size_t teraz) {
  // Only the warnings are replaced. The counts, paths and rules of the last full run stay in
  // wyniki_, so that run must have been shown and not cleared by poczatek_analizy() since.
  wyniki_.ostrzezenia = std::move(ostrzezenia);
  // The rows in the order and under the filter the user chose.
  wypelnij(std::move(zbior));
  // The model has a new set by now, so the chosen order is applied again, before the first row is
  // made current below.
  if (sortowana_ >= 0) model_->sortuj(sortowana_, kierunek_);
  QString t = QStringLiteral("Ponownie sprawdzono ") + pliki_pojazdow(pliki) +
              QStringLiteral(": ") + odmiana(teraz, "uwaga", "uwagi", "uwag") +
              QStringLiteral(" (przedtem %1). ").arg(przedtem);
  t += model_->zbior().empty()
           ? QStringLiteral("Nie ma już żadnych uwag, więc nie ma pliku wynik.txt.")
           : QStringLiteral("Plik wynik.txt zapisano na nowo.");
  // Set after wypelnij(), which writes its own text here and hides the label when there are
  // findings.
  komunikat_->setText(t);
  komunikat_->show();
  if (filtr_->rowCount() > 0)
    tabela_->selectionModel()->setCurrentIndex(filtr_->index(0, 0), QItemSelectionModel::NoUpdate);
}

// The findings, the warnings and what depends on them.
void OknoWynikow::wypelnij(ZbiorUwag zbior) {
  zbior.zakoncz();
  // From here on the model holds the findings; the parameter is empty, and the code below reads
  // them through zbior().
  model_->ustaw(std::make_shared<ZbiorUwag>(std::move(zbior)));
  filtr_->ustaw(static_cast<RodzajFiltra>(rodzaj_->currentIndex()), szukaj_->text());

  const bool puste = model_->zbior().empty();
  komunikat_->setVisible(puste);
  komunikat_->setText(QStringLiteral("Nie znaleziono żadnych uwag, więc nie ma pliku wynik.txt."));
  // With no findings the table gives way to the message, while the folder button below stays
  // usable.
  for (QWidget* w : std::initializer_list<QWidget*>{filtry_, tabela_, podpowiedz_})
    w->setVisible(!puste);
  filtry_->setEnabled(true);
  otworz_wynik_->setEnabled(!puste);
  otworz_folder_->setEnabled(true);
  ponownie_->setEnabled(true);

  ostrzezenia_->clear();
  panel_ostrzezen_->setVisible(!wyniki_.ostrzezenia.empty());
  naglowek_ostrzezen_->setText(
      QStringLiteral("Ostrzeżenia (%1), na przykład pliki, których nie udało się odczytać:")
          .arg(wyniki_.ostrzezenia.size()));
  // Paths below the data folder, as in the table; the whole text in the tip.
  const QString dane = QString::fromStdString(wyniki_.sciezka_dostepu);
  for (const Ostrzezenie& o : wyniki_.ostrzezenia) {
    const QString caly = QString::fromStdString(model_->zbior().pokazany(o.tekst));
    QString krotki = caly;
    // The folder is taken out wherever it occurs, since a warning may name a path in the middle of
    // its text.
    if (!dane.isEmpty()) krotki.replace(dane, QString());
    auto* item = new QListWidgetItem(krotki, ostrzezenia_);
    item->setToolTip(caly);
  }
  // Comes last, since the counter reads the filter's number of shown rows and the new findings.
  pokaz_licznik();
}

void OknoWynikow::filtruj_teraz() {
  // Stopping the timer keeps a search still waiting from filtering a second time.
  pauza_->stop();
  filtruj();
}

void OknoWynikow::filtruj() {
  filtr_->ustaw(static_cast<RodzajFiltra>(rodzaj_->currentIndex()), szukaj_->text());
  pokaz_licznik();
}

void OknoWynikow::pokaz_licznik() {
  const ZbiorUwag& z = model_->zbior();
  QString t = QStringLiteral("Sprawdzono ") + pliki_pojazdow(wyniki_.pliki) +
              QStringLiteral(" i ") + odmiana(wyniki_.modele, "model", "modele", "modeli");
  if (z.niepelne() > 0)
    t += QStringLiteral("; nie w pełni sprawdzono ") + pliki_pojazdow(z.niepelne()) +
         QStringLiteral(" (ostrzeżenia poniżej)");
  if (z.empty()) {
    t += QStringLiteral(". Brak uwag.");
  } else {
    t += QStringLiteral(". ") + tekst_licznika(z.size(), z.z_uwagami());
    // The number of shown findings is added only while a filter is active; otherwise it would
    // repeat the total.
    if (filtr_->filtruje()) t += QStringLiteral("; pokazane: %1").arg(filtr_->pokazane());
  }
  licznik_->setText(t);
}

// Expects a valid index into the model's present set. The reference must not be kept past the next
// poczatek_analizy() or wypelnij(), which replace that set.
const ZbiorUwag::Pojazd& OknoWynikow::pojazd_uwagi(std::size_t uwaga) const {
  const ZbiorUwag& z = model_->zbior();
  return z.pojazd(z[uwaga].pojazd);
}

void OknoWynikow::aktywowano(const QModelIndex& index) {
  if (!index.isValid()) return;
  const qlonglong i = index.data(ModelUwag::kIndeksRole).toLongLong();
  if (i < 0) return;  // a group's row opens and closes instead
  otworz_(
      QString::fromStdString(folder_sciezki(pojazd_uwagi(static_cast<std::size_t>(i)).sciezka)));
}

std::vector<std::size_t> OknoWynikow::zaznaczone_uwagi() const {
  QModelIndexList wiersze = tabela_->selectionModel()->selectedRows();
  // With nothing selected the current row stands in, so copying works right after a run, when the
  // first row is current but not selected.
  if (wiersze.isEmpty() && tabela_->currentIndex().isValid())
    wiersze.append(tabela_->currentIndex());
  std::vector<std::size_t> out;
  for (const QModelIndex& w : wiersze)
    for (const std::size_t u : model_->uwagi(filtr_->mapToSource(w))) out.push_back(u);
  // A selected group and one of its own rows can name the same finding twice: 3, 4, 5 and 4 become
  // 3, 4, 5. Sorting also gives the order of the set, whatever the table is sorted by.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<std::string> OknoWynikow::zaznaczone_pojazdy() const {
  std::vector<std::string> out;
  std::vector<ZbiorUwag::Id> ids;
  const ZbiorUwag& z = model_->zbior();
  // Several findings may belong to one vehicle, so the ids are made unique before the paths are
  // looked up; a vehicle with three selected findings is checked once.
  for (const std::size_t u : zaznaczone_uwagi()) ids.push_back(z[u].pojazd);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  for (const ZbiorUwag::Id id : ids) out.push_back(z.pojazd(id).sciezka);
  return out;
}

void OknoWynikow::kopiuj() {
  QString tekst;
  const ZbiorUwag& z = model_->zbior();
  for (const std::size_t u : zaznaczone_uwagi())
    tekst += QString::fromStdString(z.wiersz(u)) + QLatin1Char('\n');
  // With nothing to copy, the clipboard keeps what it had.
  if (!tekst.isEmpty()) QApplication::clipboard()->setText(tekst);
}

void OknoWynikow::sprawdz_ponownie() {
  if (!sprawdz_) return;
  // The selection itself is tested, because zaznaczone_pojazdy() falls back to the current row and
  // would turn a plain F5 into a check of that one vehicle. An empty list stands for a repeat of
  // the last run.
  const bool zaznaczone = tabela_->selectionModel()->hasSelection();
  sprawdz_(zaznaczone ? zaznaczone_pojazdy() : std::vector<std::string>{});
}

void OknoWynikow::menu(const QPoint& pos) {
  const QModelIndex index = tabela_->indexAt(pos);
  if (!index.isValid()) return;
  QItemSelectionModel* s = tabela_->selectionModel();
  // A right click inside the selection keeps it, so the menu works on all the selected rows;
  // outside it, the clicked row becomes the selection.
  if (!s->isSelected(index))
    s->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  const QModelIndex zrodlo = filtr_->mapToSource(index);
  const std::vector<std::size_t> uwagi = model_->uwagi(zrodlo);
  const bool grupa = index.data(ModelUwag::kIndeksRole).toLongLong() < 0;
  const ZbiorUwag& z = model_->zbior();
  const std::size_t u = uwagi.front();
  // The paths are held in local strings because the menu runs its own event loop, during which the
  // findings may be replaced; after exec() the reference z is not used again.
  const std::string pojazd = pojazd_uwagi(u).sciezka;
  const std::string model = z.folder_modelu(u);
  const std::size_t pojazdy = zaznaczone_pojazdy().size();

  QMenu m(this);
  QAction* plik = m.addAction(QStringLiteral("Otwórz &plik pojazdu"));
  QAction* folder = m.addAction(QStringLiteral("Otwórz &folder pojazdu"));
  QAction* folder_modelu = m.addAction(QStringLiteral("Otwórz folder &modelu"));
  // A group's row can stand for findings of several vehicles, so it has no single file or folder
  // to open. The model folder comes from the row's first finding.
  plik->setEnabled(!grupa);
  folder->setEnabled(!grupa);
  folder_modelu->setEnabled(!model.empty());
  m.addSeparator();
  m.addAction(kopiuj_);
  // A separate action from the window's F5 one: it passes the selected vehicles, without the
  // meaning of an empty selection. The shortcut is copied for display.
  QAction* ponownie = m.addAction(
      pojazdy == 1 ? QStringLiteral("&Sprawdź ponownie ten pojazd")
                   : QStringLiteral("&Sprawdź ponownie zaznaczone pojazdy (%1)").arg(pojazdy));
  ponownie->setShortcut(ponownie_->shortcut());
  ponownie->setEnabled(ponownie_->isEnabled());
  QAction* wybrana = m.exec(tabela_->viewport()->mapToGlobal(pos));
  if (wybrana == plik) otworz_(QString::fromStdString(pojazd));
  if (wybrana == folder) otworz_(QString::fromStdString(folder_sciezki(pojazd)));
  if (wybrana == folder_modelu) otworz_(QString::fromStdString(model));
  if (wybrana == ponownie && sprawdz_) sprawdz_(zaznaczone_pojazdy());
}

// A click on a header sorts by it, a second one the other way, a third
// brings the result file's order back.
void OknoWynikow::sortuj(int kolumna) {
  QHeaderView* h = tabela_->header();
  // Clicks on column 2 give ascending, descending, then -1 for the file's order; a click on
  // another column starts over with ascending.
  if (kolumna != sortowana_) {
    sortowana_ = kolumna;
    kierunek_ = Qt::AscendingOrder;
  } else if (kierunek_ == Qt::AscendingOrder) {
    kierunek_ = Qt::DescendingOrder;
  } else {
    sortowana_ = -1;
  }
  h->setSortIndicatorShown(sortowana_ >= 0);
  if (sortowana_ >= 0) h->setSortIndicator(sortowana_, kierunek_);
  model_->sortuj(sortowana_, kierunek_);
}

void OknoWynikow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (!szukaj_->text().isEmpty() || rodzaj_->currentIndex() != 0) {
      // With the signals blocked, the two resets do not start the timer or filter on their own,
      // and one run follows for both.
      const QSignalBlocker a(szukaj_), b(rodzaj_);
      szukaj_->clear();
      rodzaj_->setCurrentIndex(0);
      filtruj_teraz();
    } else {
      close();
    }
    return;
  }
  QWidget::keyPressEvent(event);
}

bool OknoWynikow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (watched == szukaj_ && key == Qt::Key_Down && filtr_->rowCount() > 0) {
    // Down from the search box goes into the list, at its first row.
    if (pauza_->isActive()) filtruj_teraz();
    tabela_->setFocus();
    if (!tabela_->currentIndex().isValid())
      tabela_->selectionModel()->setCurrentIndex(
          filtr_->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
  }
  if (watched == tabela_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
    const QModelIndex i = tabela_->currentIndex();
    if (i.isValid() && i.data(ModelUwag::kIndeksRole).toLongLong() < 0) {
      // A tree view ties expansion to the first column, while the current cell may be in another.
      // Returning true keeps the key from the view, so the row is not activated as well.
      const QModelIndex w = i.siblingAtColumn(0);
      tabela_->setExpanded(w, !tabela_->isExpanded(w));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void OknoWynikow::dragEnterEvent(QDragEnterEvent* event) {
  // The drag is refused when no callback is set or no local file is carried, so the pointer shows
  // it before the drop.
  if (upusc_ && !upuszczone_sciezki(event->mimeData()).empty()) event->acceptProposedAction();
}

void OknoWynikow::dropEvent(QDropEvent* event) {
  const std::vector<std::string> sciezki = upuszczone_sciezki(event->mimeData());
  if (!upusc_ || sciezki.empty()) return;
  event->acceptProposedAction();
  // After the drop has ended: a run inside it would hold the dragging program too.
  QTimer::singleShot(0, this, [this, sciezki] {
    // The paths are captured by value, as the event's data does not outlive the drop. With this as
    // the timer's context, the call is dropped if the window is destroyed first, and the callback
    // is tested again because it may have changed meanwhile.
    if (upusc_) upusc_(sciezki);
  });
}

}  // namespace kirsal::ui
