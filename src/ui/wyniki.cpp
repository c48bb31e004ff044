#include "ui/wyniki.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/file_system.h"
#include "run/terminal_text.h"
#include "ui/widgets.h"

namespace kirsal::ui {

namespace {

// Polish: 1 uwaga, 2-4 uwagi (but 12-14 uwag), 5 and more uwag.
QString odmiana(std::size_t n, const char* jeden, const char* kilka, const char* wiele) {
  const std::size_t d = n % 10, s = n % 100;
  const char* slowo = n == 1 ? jeden : (d >= 2 && d <= 4 && !(s >= 12 && s <= 14)) ? kilka : wiele;
  return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(slowo);
}

QString tekst_rodzaju(RodzajUwagi r) {
  switch (r) {
    case RodzajUwagi::kBrakModeluGlownego:
      return QStringLiteral("Brak modelu głównego");
    case RodzajUwagi::kBrakModeluKabiny:
      return QStringLiteral("Brak modelu kabiny");
    case RodzajUwagi::kBrakSubmodelu:
      return QStringLiteral("Brak submodelu");
    case RodzajUwagi::kSelfIllumFalse:
      return QStringLiteral("SelfIllum na False");
    case RodzajUwagi::kSelfIllumTrue:
      return QStringLiteral("SelfIllum na True");
    case RodzajUwagi::kBrakModelu:
      return QStringLiteral("Brak modelu");
  }
  return {};
}

RodzajFiltra filtr_dla(RodzajUwagi r) {
  switch (r) {
    case RodzajUwagi::kBrakModeluGlownego:
      return RodzajFiltra::kBrakModeluGlownego;
    case RodzajUwagi::kBrakModeluKabiny:
    case RodzajUwagi::kBrakModelu:
      return RodzajFiltra::kBrakModeluKabiny;
    case RodzajUwagi::kBrakSubmodelu:
      return RodzajFiltra::kBrakSubmodelu;
    case RodzajUwagi::kSelfIllumFalse:
    case RodzajUwagi::kSelfIllumTrue:
      return RodzajFiltra::kLampka;
  }
  return RodzajFiltra::kWszystkie;
}

// The fault a finding shares with the other vehicles that name the same
// model file: the kind, the model's file (letter case ignored, as the
// simulator's file system does) and the entry. A finding without a model
// name is its vehicle's own.
QString klucz_grupy(const Uwaga& u) {
  QString model;
  if (u.model.empty()) {
    model = QStringLiteral("\x01") + QString::fromStdString(u.sciezka_pojazdu());
  } else {
    QString path = QString::fromStdString(u.kat + u.model);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    model = QDir::cleanPath(path);
  }
  return (QString::number(static_cast<int>(u.rodzaj)) + QLatin1Char('\x01') + model +
          QLatin1Char('\x01') + QString::fromStdString(u.submodel) + QLatin1Char('\x01') +
          QString::fromStdString(u.klucz))
      .toCaseFolded();
}

constexpr int kIndeks = Qt::UserRole;  // the finding's index; -1 on a group's row

enum Kolumna { kPlik, kModel, kSubmodel, kWpis, kRodzaj, kKolumn };

}  // namespace

QString tekst_licznika(std::size_t uwagi, std::size_t pliki) {
  return odmiana(uwagi, "uwaga", "uwagi", "uwag") + QStringLiteral(" w ") +
         (pliki == 1 ? QStringLiteral("1 pliku pojazdu")
                     : QString::number(pliki) + QStringLiteral(" plikach pojazdów"));
}

OknoWynikow::OknoWynikow(Otwieracz otworz, QWidget* parent)
    : QWidget(parent, Qt::Window), otworz_(std::move(otworz)) {
  setObjectName(QStringLiteral("Wyniki"));
  setWindowTitle(QStringLiteral("Wyniki analizy"));
  if (!otworz_) {
    otworz_ = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
  }

  licznik_ = new QLabel(this);
  QFont bold = licznik_->font();
  bold.setBold(true);
  licznik_->setFont(bold);
  komunikat_ = new QLabel(this);
  komunikat_->setWordWrap(true);

  filtry_ = new QWidget(this);
  rodzaj_ = new QComboBox(filtry_);
  rodzaj_->addItems({QStringLiteral("Wszystkie rodzaje"), QStringLiteral("Brak modelu głównego"),
                     QStringLiteral("Brak modelu kabiny"), QStringLiteral("Brak submodelu"),
                     QStringLiteral("Zły SelfIllum lampki")});
  szukaj_ = new QLineEdit(filtry_);
  szukaj_->setPlaceholderText(QStringLiteral("plik, model, submodel lub wpis"));
  szukaj_->setClearButtonEnabled(true);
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

  tabela_ = new QTreeWidget(this);
  tabela_->setColumnCount(kKolumn);
  tabela_->setHeaderLabels({QStringLiteral("Plik pojazdu"), QStringLiteral("Model"),
                            QStringLiteral("Submodel"), QStringLiteral("Wpis mmd"),
                            QStringLiteral("Rodzaj")});
  tabela_->setUniformRowHeights(true);
  tabela_->setAllColumnsShowFocus(true);
  tabela_->setSelectionMode(QAbstractItemView::SingleSelection);
  tabela_->header()->setStretchLastSection(true);
  tabela_->installEventFilter(this);
  podpowiedz_ =
      new QLabel(QStringLiteral("Dwukrotne kliknięcie lub Enter na wierszu otwiera folder pojazdu; "
                                "pogrubiony wiersz grupy rozwija listę jej uwag."),
                 this);
  podpowiedz_->setWordWrap(true);

  naglowek_ostrzezen_ = new QLabel(this);
  naglowek_ostrzezen_->setObjectName(QStringLiteral("Ostrzezenia"));
  ostrzezenia_ = new QListWidget(this);
  ostrzezenia_->setMaximumHeight(110);

  otworz_wynik_ = new EnterButton(QStringLiteral("Otwórz &wynik.txt"), this);
  otworz_folder_ = new EnterButton(QStringLiteral("Otwórz &folder wyniku"), this);
  zamknij_ = new EnterButton(QStringLiteral("&Zamknij"), this);
  auto* przyciski = new QHBoxLayout;
  przyciski->addWidget(otworz_wynik_);
  przyciski->addWidget(otworz_folder_);
  przyciski->addStretch(1);
  przyciski->addWidget(zamknij_);

  auto* uklad = new QVBoxLayout(this);
  uklad->addWidget(licznik_);
  uklad->addWidget(komunikat_);
  uklad->addWidget(filtry_);
  uklad->addWidget(tabela_, 1);
  uklad->addWidget(podpowiedz_);
  uklad->addWidget(naglowek_ostrzezen_);
  uklad->addWidget(ostrzezenia_);
  uklad->addLayout(przyciski);

  connect(rodzaj_, &QComboBox::currentIndexChanged, this, [this] { wypelnij(); });
  connect(szukaj_, &QLineEdit::textChanged, this, [this] { wypelnij(); });
  connect(tabela_, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* item) { aktywowano(item); });
  connect(otworz_wynik_, &QPushButton::clicked, this,
          [this] { otworz_(QString::fromStdString(wyniki_.plik_wyniku)); });
  connect(otworz_folder_, &QPushButton::clicked, this, [this] {
    otworz_(QFileInfo(QString::fromStdString(wyniki_.plik_wyniku)).absolutePath());
  });
  connect(zamknij_, &QPushButton::clicked, this, &QWidget::close);

  resize(900, 520);
  poczatek_analizy();
}

void OknoWynikow::poczatek_analizy() {
  wyniki_ = {};
  klucze_grup_.clear();
  pliki_ = 0;
  tabela_->clear();
  licznik_->setText(QStringLiteral("Trwa analiza…"));
  for (QWidget* w : std::initializer_list<QWidget*>{komunikat_, naglowek_ostrzezen_, ostrzezenia_})
    w->hide();
  ostrzezenia_->clear();
  filtry_->setEnabled(false);
  otworz_wynik_->setEnabled(false);
  otworz_folder_->setEnabled(false);
}

void OknoWynikow::postep(std::size_t n, std::size_t total) {
  licznik_->setText(QStringLiteral("Trwa analiza: %1 / %2").arg(n).arg(total));
}

void OknoWynikow::pokaz_wyniki(WynikiRunu wyniki) {
  poczatek_analizy();
  wyniki_ = std::move(wyniki);
  klucze_grup_.reserve(wyniki_.uwagi.size());
  QSet<QString> pojazdy;
  for (const Uwaga& u : wyniki_.uwagi) {
    klucze_grup_.push_back(klucz_grupy(u));
    pojazdy.insert(QString::fromStdString(u.sciezka_pojazdu()));
  }
  pliki_ = static_cast<std::size_t>(pojazdy.size());

  const bool puste = wyniki_.uwagi.empty();
  komunikat_->setVisible(puste);
  komunikat_->setText(QStringLiteral("Nie znaleziono żadnych uwag, więc nie ma pliku wynik.txt."));
  for (QWidget* w : std::initializer_list<QWidget*>{filtry_, tabela_, podpowiedz_})
    w->setVisible(!puste);
  filtry_->setEnabled(true);
  otworz_wynik_->setEnabled(!puste);
  otworz_folder_->setEnabled(true);

  if (!wyniki_.ostrzezenia.empty()) {
    naglowek_ostrzezen_->setText(
        QStringLiteral("Ostrzeżenia (%1), na przykład pliki, których nie udało się odczytać:")
            .arg(wyniki_.ostrzezenia.size()));
    for (const auto& w : wyniki_.ostrzezenia) ostrzezenia_->addItem(pokazany(w));
    naglowek_ostrzezen_->show();
    ostrzezenia_->show();
  }
  wypelnij();
  // Columns as wide as their texts (of the first rows), a long path no wider
  // than two fifths of the window; the filter leaves them as they are.
  for (int c = kPlik; c < kRodzaj; ++c) {
    tabela_->resizeColumnToContents(c);
    tabela_->setColumnWidth(c,
                            std::min(tabela_->columnWidth(c) + 8, std::max(120, width() * 2 / 5)));
  }
}

QString OknoWynikow::pokazana_sciezka(const Uwaga& u) const {
  const std::string path = u.sciezka_pojazdu();
  const std::string& dane = wyniki_.sciezka_dostepu;
  if (!dane.empty() && path.size() > dane.size() && path.compare(0, dane.size(), dane) == 0)
    return pokazany(path.substr(dane.size()));
  return pokazany(path);
}

QString OknoWynikow::pokazany(const std::string& text) const {
  return QString::fromStdString(wyniki_.codec ? shown_text(text, *wyniki_.codec)
                                              : terminal_safe(text));
}

void OknoWynikow::wypelnij() {
  tabela_->clear();
  const std::size_t total = wyniki_.uwagi.size();
  if (total == 0) {
    licznik_->setText(QStringLiteral("Brak uwag"));
    return;
  }
  const auto filtr = static_cast<RodzajFiltra>(rodzaj_->currentIndex());
  const QString tekst = szukaj_->text().trimmed();

  auto kolumny = [&](const Uwaga& u) {
    return QStringList{pokazana_sciezka(u), pokazany(u.model), pokazany(u.submodel),
                       pokazany(u.klucz), tekst_rodzaju(u.rodzaj)};
  };
  struct Grupa {
    std::size_t uwagi = 0;
    QSet<QString> pliki;
    QTreeWidgetItem* wiersz = nullptr;
  };
  std::vector<std::size_t> pasujace;
  QHash<QString, Grupa> grupy;
  for (std::size_t i = 0; i < total; ++i) {
    const Uwaga& u = wyniki_.uwagi[i];
    if (filtr != RodzajFiltra::kWszystkie && filtr_dla(u.rodzaj) != filtr) continue;
    if (!tekst.isEmpty()) {
      bool jest = false;
      for (const QString& k : kolumny(u)) jest = jest || k.contains(tekst, Qt::CaseInsensitive);
      if (!jest) continue;
    }
    pasujace.push_back(i);
    Grupa& g = grupy[klucze_grup_[i]];
    ++g.uwagi;
    g.pliki.insert(QString::fromStdString(u.sciezka_pojazdu()));
  }

  // A fault that several vehicles share is one row, at its first finding,
  // that opens to list them.
  QList<QTreeWidgetItem*> wiersze;
  for (const std::size_t i : pasujace) {
    const Uwaga& u = wyniki_.uwagi[i];
    auto* item = new QTreeWidgetItem(kolumny(u));
    item->setData(kPlik, kIndeks, static_cast<qlonglong>(i));
    item->setToolTip(kPlik, pokazany(u.sciezka_pojazdu()));
    Grupa& g = grupy[klucze_grup_[i]];
    if (g.uwagi < 2) {
      wiersze.append(item);
      continue;
    }
    if (!g.wiersz) {
      QStringList teksty = kolumny(u);
      teksty[kPlik] = tekst_licznika(g.uwagi, static_cast<std::size_t>(g.pliki.size()));
      g.wiersz = new QTreeWidgetItem(teksty);
      g.wiersz->setData(kPlik, kIndeks, qlonglong{-1});
      QFont f = g.wiersz->font(kPlik);
      f.setBold(true);
      g.wiersz->setFont(kPlik, f);
      wiersze.append(g.wiersz);
    }
    g.wiersz->addChild(item);
  }
  tabela_->addTopLevelItems(wiersze);
  if (!wiersze.isEmpty()) tabela_->setCurrentItem(wiersze.first());

  QString licznik = tekst_licznika(total, pliki_);
  if (pasujace.size() != total) licznik += QStringLiteral("; pokazane: %1").arg(pasujace.size());
  licznik_->setText(licznik);
}

void OknoWynikow::aktywowano(QTreeWidgetItem* item) {
  if (!item) return;
  const qlonglong i = item->data(kPlik, kIndeks).toLongLong();
  if (i < 0) return;  // a group's row opens and closes instead
  otworz_(QString::fromStdString(wyniki_.uwagi[static_cast<std::size_t>(i)].kat));
}

bool OknoWynikow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tabela_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    QTreeWidgetItem* item = tabela_->currentItem();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && item &&
        item->data(kPlik, kIndeks).toLongLong() < 0) {
      item->setExpanded(!item->isExpanded());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kirsal::ui
