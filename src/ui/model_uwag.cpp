/*
 * Turns a flat, shared set of findings into a two-level table and filters it. Loading finds the
 * faults that several vehicle files share and builds the top rows, each a finding's number or a
 * marked group number. Display, sorting and filtering then work on those numbers and look texts up
 * in the set when needed. Sorting moves rows but leaves finding and group numbers alone, so the
 * filter's per-finding and per-group marks stay valid after it; a new set of findings needs the
 * filter applied again.
 */
#include "ui/model_uwag.h"

#include <QFont>
#include <algorithm>
#include <array>
#include <numeric>
#include <unordered_map>

#include "platform/text.h"

namespace kirsal::ui {

// 1 takes `jeden`; 2 and 22 take `kilka`; 0, 5, 12 and 21 take `wiele`. The last two digits are
// tested as well because 12 to 14 end in 2 to 4 yet take the other form.
QString odmiana(std::size_t n, const char* jeden, const char* kilka, const char* wiele) {
  const std::size_t d = n % 10, s = n % 100;
  const char* slowo = n == 1 ? jeden : (d >= 2 && d <= 4 && !(s >= 12 && s <= 14)) ? kilka : wiele;
  return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(slowo);
}

// The file noun needs just two forms here, since the Polish locative plural is the same for 2 and
// for 5.
QString tekst_licznika(std::size_t uwagi, std::size_t pliki) {
  return odmiana(uwagi, "uwaga", "uwagi", "uwag") + QStringLiteral(" w ") +
         (pliki == 1 ? QStringLiteral("1 pliku pojazdu")
                     : QString::number(pliki) + QStringLiteral(" plikach pojazdów"));
}

QString tekst_rodzaju(RodzajUwagi r, int kabina) {
  switch (r) {
    case RodzajUwagi::kBrakModeluGlownego:
      return QStringLiteral("brak modelu głównego: popraw wpis models: lub dodaj plik");
    case RodzajUwagi::kBrakModeluKabiny:
      // A cab outside 0 to 2 gets wording without a number, so the text does not name an entry
      // such as cab-1model.
      return kabina >= 0 && kabina <= 2
                 ? QStringLiteral("brak modelu kabiny: popraw wpis cab%1model: lub dodaj plik")
                       .arg(kabina)
                 : QStringLiteral("brak modelu kabiny: popraw jego wpis lub dodaj plik");
    case RodzajUwagi::kBrakSubmodelu:
      return QStringLiteral("brak submodelu: popraw nazwę we wpisie lub w modelu");
    case RodzajUwagi::kSelfIllumFalse:
      return QStringLiteral("lampka _on bez SelfIllum: ustaw true");
    case RodzajUwagi::kSelfIllumTrue:
      return QStringLiteral("lampka _off z SelfIllum: ustaw false");
    case RodzajUwagi::kBrakModelu:
      return QStringLiteral("brak modelu: popraw nazwę we wpisie lub dodaj plik");
  }
  return {};
}

QString tekst_dotyczy(int kabina) {
  return kabina == kModelGlownyUwagi ? QStringLiteral("model główny")
                                     : QStringLiteral("kabina %1").arg(kabina);
}

namespace {

// Sizes the filter's table, which is indexed by the kind's numeric value. A new kind must raise
// it, or that index would run past the end.
constexpr std::size_t kRodzajow = 6;  // RodzajUwagi's
// The cabs a finding can be about, the main model first: kabina + 1.
constexpr int kKabin = 4;

RodzajFiltra filtr_dla(RodzajUwagi r) {
  switch (r) {
    case RodzajUwagi::kBrakModeluGlownego:
      return RodzajFiltra::kBrakModeluGlownego;
    case RodzajUwagi::kBrakModeluKabiny:
      return RodzajFiltra::kBrakModeluKabiny;
    case RodzajUwagi::kBrakModelu:
      return RodzajFiltra::kBrakWnetrza;
    case RodzajUwagi::kBrakSubmodelu:
      return RodzajFiltra::kBrakSubmodelu;
    case RodzajUwagi::kSelfIllumFalse:
    case RodzajUwagi::kSelfIllumTrue:
      return RodzajFiltra::kLampka;
  }
  return RodzajFiltra::kWszystkie;
}

// One model's fault: the kind, the model file, the submodel and the entry.
struct Usterka {
  std::uint32_t rodzaj, plik, submodel, klucz;
  bool operator==(const Usterka&) const = default;
};
struct HashUsterki {
  std::size_t operator()(const Usterka& u) const {
    std::uint64_t h = u.rodzaj;
    // Multiplying after each field makes the fields' order count, and the final shift mixes high
    // bits into the low ones. A collision costs time but cannot merge two faults, because equality
    // decides.
    for (const std::uint32_t x : {u.plik, u.submodel, u.klucz}) h = (h ^ x) * 0x100000001B3ULL;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

}  // namespace

ModelUwag::ModelUwag(QObject* parent) : QAbstractItemModel(parent) {}

// Works in two passes, since whether a finding belongs in a group depends on findings further on.
// The first counts the vehicle files per fault; the second lays out the rows.
void ModelUwag::ustaw(std::shared_ptr<const ZbiorUwag> zbior) {
  beginResetModel();
  // An empty set stands in for null, so the other methods can use zbior_ without a test once this
  // has run.
  zbior_ = zbior ? std::move(zbior) : std::make_shared<const ZbiorUwag>();
  gora_.clear();
  grupy_.clear();
  const ZbiorUwag& z = *zbior_;
  const std::size_t n = z.size();

  // Each finding's fault, and how many vehicle files share it. One vehicle's
  // findings come one after another.
  struct Kandydat {
    std::uint32_t uwagi = 0, pliki = 0, ostatni_pojazd = 0;
    std::int64_t grupa = -1;
  };
  std::unordered_map<Usterka, std::uint32_t, HashUsterki> usterki;
  usterki.reserve(n);
  std::vector<Kandydat> kandydaci;
  std::vector<std::uint32_t> usterka(n);
  for (std::size_t i = 0; i < n; ++i) {
    const ZbiorUwag::Wiersz& w = z[i];
    const Usterka u{static_cast<std::uint32_t>(w.rodzaj), w.plik_modelu, w.submodel, w.klucz};
    // A new fault gets the next free index in kandydaci, which is why the entry is appended right
    // after a successful insertion. A known fault keeps its index.
    const auto [it, nowa] = usterki.try_emplace(u, static_cast<std::uint32_t>(kandydaci.size()));
    if (nowa) kandydaci.emplace_back();
    Kandydat& k = kandydaci[it->second];
    // Comparing with the last vehicle is enough because a vehicle's findings are adjacent:
    // vehicles 4, 4, 7 count as 2 files, while 4, 7, 4 would count as 3. The test for zero is
    // needed because ostatni_pojazd starts at 0, which may be a real vehicle's number.
    if (k.uwagi == 0 || k.ostatni_pojazd != w.pojazd) ++k.pliki;
    ++k.uwagi;
    k.ostatni_pojazd = w.pojazd;
    usterka[i] = it->second;
  }
  gora_.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    Kandydat& k = kandydaci[usterka[i]];
    // Several findings of one fault within a single vehicle file still stand as separate rows.
    if (k.pliki < 2) {
      gora_.push_back(static_cast<std::uint32_t>(i));
      continue;
    }
    // The first finding of a shared fault creates the group, which fixes the group's row at that
    // place; later ones just join it.
    if (k.grupa < 0) {
      k.grupa = static_cast<std::int64_t>(grupy_.size());
      Grupa& g = grupy_.emplace_back();
      g.uwagi.reserve(k.uwagi);
      g.pliki = k.pliki;
      // Read before the push below, so it is the index the group's row is about to take.
      g.wiersz = static_cast<std::uint32_t>(gora_.size());
      // The top bit marks a group, so finding and group numbers have to fit in the other 31 bits.
      gora_.push_back(kGrupa | static_cast<std::uint32_t>(k.grupa));
    }
    Grupa& g = grupy_[static_cast<std::size_t>(k.grupa)];
    if (!g.uwagi.empty()) {
      // Comparing with the first member is enough to know whether the whole group agrees. Once a
      // flag turns false it stays false.
      const ZbiorUwag::Wiersz &a = z[g.uwagi.front()], &b = z[i];
      g.jedna_kabina = g.jedna_kabina && a.kabina == b.kabina;
      g.jedno_miejsce = g.jedno_miejsce && a.linia == b.linia && a.wpis_pokaz == b.wpis_pokaz;
    }
    g.uwagi.push_back(static_cast<std::uint32_t>(i));
  }
  endResetModel();
}

// The row must be within the top level; there is no range check here.
long ModelUwag::grupa(int row) const {
  const std::uint32_t v = gora_[static_cast<std::size_t>(row)];
  return (v & kGrupa) ? static_cast<long>(v & ~kGrupa) : -1;
}

std::size_t ModelUwag::uwaga(int row, long g) const {
  if (g >= 0) return grupy_[static_cast<std::size_t>(g)].uwagi[static_cast<std::size_t>(row)];
  // A group's row answers with its first finding in the current order, which stands for the group
  // where a single finding is needed, such as the texts its members share.
  const long w = grupa(row);
  return w >= 0 ? grupy_[static_cast<std::size_t>(w)].uwagi.front()
                : gora_[static_cast<std::size_t>(row)];
}

std::vector<std::size_t> ModelUwag::uwagi(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  const long g = index.internalId() ? static_cast<long>(index.internalId() - 1) : -1;
  // A top row may be a group and then yields its members. A finding inside a group yields just
  // itself.
  if (g < 0)
    if (const long w = grupa(index.row()); w >= 0)
      return {grupy_[static_cast<std::size_t>(w)].uwagi.begin(),
              grupy_[static_cast<std::size_t>(w)].uwagi.end()};
  return {uwaga(index.row(), g)};
}

// A top row's index has internal id 0; a group's finding has its group + 1.
QModelIndex ModelUwag::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= kKolumn) return {};
  if (!parent.isValid())
    return static_cast<std::size_t>(row) < gora_.size() ? createIndex(row, column, quintptr{0})
                                                        : QModelIndex();
  // A finding inside a group has no children, so the tree stops at two levels.
  if (parent.internalId() != 0) return {};
  const long g = grupa(parent.row());
  if (g < 0 || static_cast<std::size_t>(row) >= grupy_[static_cast<std::size_t>(g)].uwagi.size())
    return {};
  return createIndex(row, column, static_cast<quintptr>(g + 1));
}

QModelIndex ModelUwag::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.internalId() == 0) return {};
  // The parent's row comes from the stored wiersz, not from a search. Whatever reorders gora_ must
  // therefore update it, or children would point at the wrong parent.
  const Grupa& g = grupy_[child.internalId() - 1];
  return createIndex(static_cast<int>(g.wiersz), 0, quintptr{0});
}

int ModelUwag::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(gora_.size());
  // Children hang under column 0 alone, as Qt's views expect, and parent() returns column 0 to
  // match.
  if (parent.internalId() != 0 || parent.column() != 0) return 0;
  const long g = grupa(parent.row());
  return g < 0 ? 0 : static_cast<int>(grupy_[static_cast<std::size_t>(g)].uwagi.size());
}

int ModelUwag::columnCount(const QModelIndex&) const { return kKolumn; }

bool ModelUwag::hasChildren(const QModelIndex& parent) const {
  if (!parent.isValid()) return !gora_.empty();
  return parent.internalId() == 0 && parent.column() == 0 && grupa(parent.row()) >= 0;
}

QString ModelUwag::tekst(std::size_t uwaga, int kolumna) const {
  const ZbiorUwag& z = *zbior_;
  const ZbiorUwag::Wiersz& w = z[uwaga];
  switch (kolumna) {
    case kRodzaj:
      return tekst_rodzaju(w.rodzaj, w.kabina);
    case kPlik:
      return QString::fromStdString(z.pokazany(z.tekst(z.pojazd(w.pojazd).pokaz)));
    case kDotyczy:
      return tekst_dotyczy(w.kabina);
    case kModel:
      return QString::fromStdString(z.pokazany(z.tekst(w.model_pokaz)));
    case kSubmodel:
      return QString::fromStdString(z.pokazany(z.tekst(w.submodel)));
    case kWpis:
      return QString::fromStdString(z.pokazany(z.tekst(w.klucz)));
    case kWiersz:
      if (w.linia == 0) return {};
      if (w.wpis_pokaz == 0) return QString::number(w.linia);
      return QStringLiteral("%1 (%2)").arg(w.linia).arg(
          QString::fromStdString(z.pokazany(z.tekst(w.wpis_pokaz))));
  }
  return {};
}

QVariant ModelUwag::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const long g = index.internalId() ? static_cast<long>(index.internalId() - 1) : -1;
  // Stays -1 for a finding inside a group, so the special handling below touches group rows alone.
  const long grupa_wiersza = g < 0 ? grupa(index.row()) : -1;
  const std::size_t u = uwaga(index.row(), g);
  switch (role) {
    case Qt::DisplayRole:
      if (grupa_wiersza >= 0) {
        // What all of a group's findings share; the vehicle files are its rows'.
        const Grupa& gr = grupy_[static_cast<std::size_t>(grupa_wiersza)];
        if (index.column() == kPlik) return tekst_licznika(gr.uwagi.size(), gr.pliki);
        // Left blank where the members differ, because the first finding's value would be untrue
        // for the others.
        if ((index.column() == kDotyczy && !gr.jedna_kabina) ||
            (index.column() == kWiersz && !gr.jedno_miejsce))
          return QString();
      }
      return tekst(u, index.column());
    case Qt::FontRole:
      if (grupa_wiersza >= 0 && index.column() == kPlik) {
        QFont f;
        f.setBold(true);
        return f;
      }
      return {};
    case Qt::ToolTipRole:
      // The cell shows the vehicle's display text and the tooltip its sciezka. A group has no
      // single path to show.
      if (grupa_wiersza < 0 && index.column() == kPlik)
        return QString::fromStdString(
            zbior_->pokazany(zbior_->pojazd((*zbior_)[u].pojazd).sciezka));
      return {};
    case kIndeksRole:
      return grupa_wiersza >= 0 ? qlonglong{-1} : static_cast<qlonglong>(u);
  }
  return {};
}

QVariant ModelUwag::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // The order must follow Kolumna, whose values index this array. A column added there without a
  // name here would leave a null pointer.
  static const std::array<const char*, kKolumn> kNaglowki = {
      "Rodzaj", "Plik pojazdu", "Dotyczy", "Model", "Submodel", "Wpis mmd", "Wiersz"};
  return section >= 0 && section < kKolumn ? QString::fromUtf8(kNaglowki[section]) : QVariant();
}

// Each finding's place among the column's texts in the user's order, letter
// case ignored (the order of the result file's vehicle paths); by line in
// the line's column.
std::vector<std::uint64_t> ModelUwag::rangi(int kolumna) const {
  // Ranks the distinct texts once and hands each finding its text's rank, so sorting compares
  // integers instead of collating strings again and again.
  const ZbiorUwag& z = *zbior_;
  const std::size_t n = z.size();
  // Each finding's text: an id of the store, or for the texts the model
  // makes, a number of its own.
  std::vector<std::uint32_t> teksty(n);
  for (std::size_t i = 0; i < n; ++i) {
    const ZbiorUwag::Wiersz& w = z[i];
    const auto kabina = static_cast<std::uint32_t>(w.kabina + 1);
    switch (kolumna) {
      case kRodzaj:
        // The text depends on both the kind and the cab, so both go into the number.
        teksty[i] = static_cast<std::uint32_t>(w.rodzaj) * kKabin + kabina;
        break;
      case kPlik:
        teksty[i] = z.pojazd(w.pojazd).pokaz;
        break;
      case kDotyczy:
        teksty[i] = kabina;
        break;
      case kModel:
        teksty[i] = w.model_pokaz;
        break;
      case kSubmodel:
        teksty[i] = w.submodel;
        break;
      case kWpis:
        teksty[i] = w.klucz;
        break;
      default:
        // Reached for the line column, where the text shown beside the line groups the findings
        // before the line number orders them.
        teksty[i] = w.wpis_pokaz;
    }
  }
  // Reverses the numbering above; ids from the store are looked up directly.
  auto tekst_numeru = [&](std::uint32_t t) -> std::string {
    if (kolumna == kRodzaj)
      return tekst_rodzaju(static_cast<RodzajUwagi>(t / kKabin), static_cast<int>(t % kKabin) - 1)
          .toStdString();
    if (kolumna == kDotyczy) return tekst_dotyczy(static_cast<int>(t) - 1).toStdString();
    return z.tekst(t);
  };
  // A copy, because teksty must stay in finding order for the last loop.
  std::vector<std::uint32_t> rozne(teksty);
  std::sort(rozne.begin(), rozne.end());
  rozne.erase(std::unique(rozne.begin(), rozne.end()), rozne.end());
  const auto collation = Collation::for_user_locale();
  std::vector<std::pair<std::string, std::uint32_t>> klucze;
  klucze.reserve(rozne.size());
  // Sort keys put the locale's ordering into plain strings, so ordinary string comparison is
  // enough afterwards.
  for (const std::uint32_t t : rozne) klucze.emplace_back(collation->sort_key(tekst_numeru(t)), t);
  std::sort(klucze.begin(), klucze.end());
  std::unordered_map<std::uint32_t, std::uint64_t> ranga;
  // Equal keys share the first one's rank: keys A, A, B get 0, 0, 2. Texts that differ just in
  // ways the collation ignores thus count as ties.
  for (std::size_t k = 0; k < klucze.size(); ++k)
    ranga[klucze[k].second] =
        k > 0 && klucze[k].first == klucze[k - 1].first ? ranga[klucze[k - 1].second] : k;
  std::vector<std::uint64_t> out(n);
  for (std::size_t i = 0; i < n; ++i)
    out[i] = kolumna == kWiersz ? ranga[teksty[i]] << 32 | z[i].linia : ranga[teksty[i]];
  return out;
}

// Persistent indexes hold the view's selection and open groups, so they must be moved along with
// the rows. Their targets are noted before sorting, the rows are reordered, the row numbers are
// rebuilt, and the indexes are swapped between the two layout signals.
void ModelUwag::sortuj(int kolumna, Qt::SortOrder kierunek) {
  emit layoutAboutToBeChanged();
  // Where each finding and group stands now, for the view's persistent indexes.
  const QModelIndexList stare = persistentIndexList();
  struct Miejsce {
    std::size_t uwaga;
    long grupa;  // the row is a group's
    int column;
  };
  std::vector<Miejsce> miejsca;
  miejsca.reserve(static_cast<std::size_t>(stare.size()));
  for (const QModelIndex& i : stare) {
    const long g = i.internalId() ? static_cast<long>(i.internalId() - 1) : -1;
    // Must be read before gora_ and the groups change, since both lookups go by row. The finding
    // and group numbers stored here outlast the sort.
    miejsca.push_back({uwaga(i.row(), g), g < 0 ? grupa(i.row()) : -1, i.column()});
  }

  // Every finding's and group's place in the result file, then by the column.
  const std::size_t n = zbior_->size();
  std::vector<std::uint64_t> ranga;
  // A column outside the table leaves ranga empty, which the code below takes as a request for the
  // result file's order.
  if (kolumna >= 0 && kolumna < kKolumn) ranga = rangi(kolumna);
  auto przed = [&](std::uint32_t a, std::uint32_t b) {
    // Findings are numbered in the result file's order, so comparing the numbers is enough.
    if (ranga.empty()) return a < b;
    // Descending order swaps the comparison instead of reversing the result, so equal ranks remain
    // ties for the stable sort.
    return kierunek == Qt::AscendingOrder ? ranga[a] < ranga[b] : ranga[a] > ranga[b];
  };
  auto pierwsza = [&](std::uint32_t v) { return (v & kGrupa) ? grupy_[v & ~kGrupa].uwagi[0] : v; };
  // Groups are sorted before the top rows, because a group is placed by whichever member comes
  // first after this. In descending order that is the member with the highest rank.
  for (Grupa& g : grupy_) std::stable_sort(g.uwagi.begin(), g.uwagi.end(), przed);
  if (ranga.empty()) {
    // The result file's order: a group stands at its first finding.
    for (Grupa& g : grupy_) std::sort(g.uwagi.begin(), g.uwagi.end());
    // No ties can occur: each finding belongs to one top row, so the first findings differ.
    std::sort(gora_.begin(), gora_.end(),
              [&](std::uint32_t a, std::uint32_t b) { return pierwsza(a) < pierwsza(b); });
  } else {
    std::stable_sort(gora_.begin(), gora_.end(), [&](std::uint32_t a, std::uint32_t b) {
      return przed(pierwsza(a), pierwsza(b));
    });
  }
  // Holds a row at the top for a lone finding and a row within its group for a member. A finding
  // is one or the other, so the two loops do not overwrite each other.
  std::vector<std::uint32_t> wiersz(n);
  for (std::size_t r = 0; r < gora_.size(); ++r) {
    if (gora_[r] & kGrupa)
      grupy_[gora_[r] & ~kGrupa].wiersz = static_cast<std::uint32_t>(r);
    else
      wiersz[gora_[r]] = static_cast<std::uint32_t>(r);
  }
  for (const Grupa& g : grupy_)
    for (std::size_t r = 0; r < g.uwagi.size(); ++r)
      wiersz[g.uwagi[r]] = static_cast<std::uint32_t>(r);

  QModelIndexList nowe;
  nowe.reserve(stare.size());
  for (std::size_t k = 0; k < miejsca.size(); ++k) {
    const Miejsce& m = miejsca[k];
    const QModelIndex& s = stare[static_cast<qsizetype>(k)];
    if (m.grupa >= 0) {
      // A group is followed by its number, not by its first finding, which the sort may have
      // changed.
      nowe.append(createIndex(static_cast<int>(grupy_[static_cast<std::size_t>(m.grupa)].wiersz),
                              m.column, quintptr{0}));
    } else {
      // The internal id carries over because sorting does not move a finding into or out of a
      // group.
      nowe.append(createIndex(static_cast<int>(wiersz[m.uwaga]), m.column, s.internalId()));
    }
  }
  // The two lists are matched by position, so nowe needs one entry for each in stare, in the same
  // order.
  changePersistentIndexList(stare, nowe);
  emit layoutChanged();
}

FiltrUwag::FiltrUwag(ModelUwag& model, QObject* parent)
    : QSortFilterProxyModel(parent), model_(model) {
  setSourceModel(&model);
  // Changes in the source do not refilter rows by themselves; ustaw does that when it invalidates
  // the proxy. The model is kept by reference and has to outlive this object.
  setDynamicSortFilter(false);
}

void FiltrUwag::ustaw(RodzajFiltra rodzaj, const QString& tekst) {
  const ZbiorUwag& z = model_.zbior();
  // Text made of spaces alone trims to nothing and so counts as no search.
  const std::string szukany = fold_case(tekst.trimmed().toStdString());
  filtruje_ = rodzaj != RodzajFiltra::kWszystkie || !szukany.empty();
  // Without a filter this count is final and the marks below are left as they were.
  pokazane_ = z.size();
  if (filtruje_) {
    // Each text is searched once, however many findings show it; so are
    // the texts the model makes from a kind and a cab.
    std::vector<char> ma(z.teksty(), 1);
    std::array<char, kRodzajow * kKabin> rodzaj_ma{};
    std::array<char, kKabin> kabina_ma{};
    // Everything starts as a match, so a filter by kind alone passes the text test further down
    // without a search.
    rodzaj_ma.fill(1);
    kabina_ma.fill(1);
    if (!szukany.empty()) {
      auto zawiera = [&](const QString& t) {
        return fold_case(t.toStdString()).find(szukany) != std::string::npos;
      };
      for (std::size_t t = 0; t < ma.size(); ++t)
        ma[t] = z.zlozony(static_cast<ZbiorUwag::Id>(t)).find(szukany) != std::string::npos;
      // Goes through each packed kind and cab pair, the same numbering the rows use to look up
      // their answer.
      for (std::size_t r = 0; r < rodzaj_ma.size(); ++r)
        rodzaj_ma[r] = zawiera(
            tekst_rodzaju(static_cast<RodzajUwagi>(r / kKabin), static_cast<int>(r % kKabin) - 1));
      for (int k = 0; k < kKabin; ++k)
        kabina_ma[static_cast<std::size_t>(k)] = zawiera(tekst_dotyczy(k - 1));
    }
    uwaga_.assign(z.size(), 0);
    pokazane_ = 0;
    for (std::size_t i = 0; i < z.size(); ++i) {
      const ZbiorUwag::Wiersz& w = z[i];
      // Skipped findings keep the 0 assigned above, so they are hidden and not counted.
      if (rodzaj != RodzajFiltra::kWszystkie && filtr_dla(w.rodzaj) != rodzaj) continue;
      const auto kabina = static_cast<std::size_t>(w.kabina + 1);
      // A match in one column is enough; the text is not looked for across column boundaries. The
      // line number itself is not searched.
      const bool jest = rodzaj_ma[static_cast<std::size_t>(w.rodzaj) * kKabin + kabina] ||
                        kabina_ma[kabina] || ma[z.pojazd(w.pojazd).pokaz] || ma[w.model_pokaz] ||
                        ma[w.submodel] || ma[w.klucz] || ma[w.wpis_pokaz];
      uwaga_[i] = jest;
      // Adds 1 for a shown finding. This counts findings and not rows, so members of a closed
      // group are included.
      pokazane_ += jest;
    }
    // Comes after the findings are marked, since a group's mark is taken from its members.
    grupa_.assign(model_.grup(), 0);
    for (std::size_t g = 0; g < grupa_.size(); ++g)
      for (const std::uint32_t u : model_.uwagi_grupy(g))
        if (uwaga_[u]) {
          grupa_[g] = 1;
          break;
        }
  }
  // One change of the whole layout: the view lays its rows out once, where
  // removing and inserting each run of rows made it do so for every run.
  invalidate();
}

bool FiltrUwag::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const {
  // Has to come first: before a filter is set the mark vectors are empty, and afterwards they may
  // be left from an earlier filter.
  if (!filtruje_) return true;
  if (!source_parent.isValid()) {
    // Marks are kept by number, not by row, so the source row is translated through the model's
    // current order.
    const long g = model_.grupa(source_row);
    return g >= 0 ? grupa_[static_cast<std::size_t>(g)] != 0
                  : uwaga_[model_.uwaga(source_row)] != 0;
  }
  // Members are tested one by one, so an open group lists just those that match.
  return uwaga_[model_.uwaga(source_row, model_.grupa(source_parent.row()))] != 0;
}

}  // namespace kirsal::ui
