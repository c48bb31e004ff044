// The results window, alone and as a run of the main window opens it, offscreen.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QtTest>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "run/observer.h"
#include "run/result_file.h"
#include "test_support.h"
#include "ui/app.h"
#include "ui/form1.h"
#include "ui/frmhelp.h"
#include "ui/widgets.h"
#include "ui/wyniki.h"

using kirsal::RodzajUwagi;
using kirsal::Uwaga;
using kirsal::ui::Form1;
using kirsal::ui::Form1Options;
using kirsal::ui::ModelUwag;
using kirsal::ui::OknoWynikow;
using kirsal::ui::WynikiRunu;
using kirsal::ui::ZbiorUwag;

namespace {

// The sample installation: its configuration names it relative to this folder.
const QString kExamples = QStringLiteral(KIRSAL_EXAMPLES);

// Fixtures that name POSIX paths ("/gry/Dynamic/..."), which Windows would
// spell with a drive and "\\", are tested on Linux only.
#ifdef _WIN32
#define POSIX_PATHS_ONLY() QSKIP("the fixture names POSIX paths")
#else
// Does nothing but still takes the semicolon, so the macro reads as a statement on both platforms.
// On Windows QSKIP leaves the test function at once, so the macro has to stand before the work it
// guards.
#define POSIX_PATHS_ONLY() (void)0
#endif

// A path below the data folder as a run shows it: with the platform's
// separator, and on Windows the "dynamic" the program spells its own way.
QString shown(QString path) {
#ifdef _WIN32
  // Tested before the separators change, because the prefix is spelled with "/".
  // "Dynamic/lok/lok.mmd" becomes "dynamic\lok\lok.mmd", while a path starting elsewhere has just
  // its separators changed.
  if (path.startsWith(QStringLiteral("Dynamic/"))) path[0] = QLatin1Char('d');
  path.replace(QLatin1Char('/'), QLatin1Char('\\'));
#endif
  return path;
}
// Works on its own copy of the list, so the caller's paths keep their spelling.
QStringList shown(QStringList paths) {
  for (QString& p : paths) p = shown(p);
  return paths;
}

// A folder named in a message, as the program ends it.
QString folder_in_message(const QString& folder) { return folder + QDir::separator(); }

// Takes the program's messages in place of a message box. Most tests expect it to stay empty: a
// message there means the run met something it had to tell the user.
class RecordingSink : public kirsal::MessageSink {
 public:
  void show_message(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

// Builds a finding from its names alone. The submodel and the entry's key can be left out, as for
// a vehicle without a main model, where there is nothing to put in them.
Uwaga uwaga(RodzajUwagi r, const char* kat, const char* mmd, const char* model,
            const char* submodel = "", const char* klucz = "") {
  Uwaga u;
  u.rodzaj = r;
  u.kat = kat;
  u.mmd = mmd;
  u.model = model;
  u.submodel = submodel;
  u.klucz = klucz;
  return u;
}

// Where a finding comes from: its cab, line, included file and model file read.
Uwaga z(Uwaga u, int kabina, std::uint64_t linia, const char* sciezka_modelu = "",
        const char* plik_wpisu = "") {
  // The cab is a number such as 1 or 2, or kModelGlownyUwagi for the main model. sciezka_modelu is
  // the file in fact read, which may differ from the name in the entry: "kabina.t3d" can be read
  // from kabina.e3d.
  u.kabina = kabina;
  u.linia = linia;
  u.sciezka_modelu = sciezka_modelu;
  u.plik_wpisu = plik_wpisu;
  return u;
}

WynikiRunu wyniki(const std::vector<Uwaga>& uwagi, std::size_t pliki, std::size_t modele) {
  WynikiRunu w;
  w.sciezka_dostepu = "/gry/";
  w.plik_wyniku = "/prog/wynik.txt";
  // The set is given the data folder before the first finding is added, and the findings keep the
  // order they are added in. The tests lean on that order as the result file's.
  w.uwagi = ZbiorUwag(w.sciezka_dostepu);
  for (const Uwaga& u : uwagi) w.uwagi.dodaj(u);
  w.pliki = pliki;
  w.modele = modele;
  return w;
}

// The full texts of the kind column. The filter searches them and the header sorts by them, so a
// change of wording can also change which rows a test expects.
const char* const kLampka = "lampka _on bez SelfIllum: ustaw true";
const char* const kSubmodel = "brak submodelu: popraw nazwę we wpisie lub w modelu";
const char* const kGlowny = "brak modelu głównego: popraw wpis models: lub dodaj plik";

// Nine findings in the result file's order, out of twelve vehicle files:
// cabs 1 and 2 of one vehicle naming one cab file; three vehicles of one
// folder sharing one model's fault (one of them spells the model in
// capitals, another's entry stands in an included file); two vehicles
// without a main model; two models of one name in two folders, each with its
// own fault.
WynikiRunu dziewiec_uwag() {
  const int glowny = kirsal::kModelGlownyUwagi;
  // The expected counts come from here: nine findings in the eight files lok, a, b, c, d, e, x and
  // y. The totals of twelve vehicle files and five models are given outright and aren't derived
  // from the findings.
  return wyniki(
      {
          z(uwaga(RodzajUwagi::kSelfIllumFalse, "/gry/Dynamic/lok/", "lok.mmd", "kab.t3d",
                  "lampka_on", "i-czuwak:"),
            1, 12, "/gry/Dynamic/lok/kab.t3d"),
          z(uwaga(RodzajUwagi::kSelfIllumFalse, "/gry/Dynamic/lok/", "lok.mmd", "kab.t3d",
                  "lampka_on", "i-czuwak:"),
            2, 12, "/gry/Dynamic/lok/kab.t3d"),
          z(uwaga(RodzajUwagi::kBrakSubmodelu, "/gry/Dynamic/wagony/", "a.mmd", "wagon.t3d",
                  "drzwi", "x"),
            glowny, 3, "/gry/Dynamic/wagony/wagon.e3d"),
          z(uwaga(RodzajUwagi::kBrakSubmodelu, "/gry/Dynamic/wagony/", "b.mmd", "WAGON.t3d",
                  "drzwi", "x"),
            glowny, 3, "/gry/Dynamic/wagony/wagon.e3d", "/gry/Dynamic/wagony/wspolne/wagon.inc"),
          uwaga(RodzajUwagi::kBrakModeluGlownego, "/gry/Dynamic/wagony/", "c.mmd", ""),
          z(uwaga(RodzajUwagi::kBrakSubmodelu, "/gry/Dynamic/wagony/", "d.mmd", "wagon.t3d",
                  "drzwi", "x"),
            glowny, 5, "/gry/Dynamic/wagony/wagon.e3d"),
          uwaga(RodzajUwagi::kBrakModeluGlownego, "/gry/Dynamic/wagony/", "e.mmd", ""),
          z(uwaga(RodzajUwagi::kBrakSubmodelu, "/gry/Dynamic/x/", "x.mmd", "kabina.t3d", "pulpit",
                  "p:"),
            1, 7, "/gry/Dynamic/x/kabina.e3d"),
          z(uwaga(RodzajUwagi::kBrakSubmodelu, "/gry/Dynamic/y/", "y.mmd", "kabina.t3d", "pulpit",
                  "p:"),
            1, 7, "/gry/Dynamic/y/kabina.t3d"),
      },
      12, 5);
}

// The count line for the set above with no filter on. A filter appends "; pokazane: N" to it, so
// the tests build their expected texts from this one.
const QString kDziewiec =
    QStringLiteral("Sprawdzono 12 plików pojazdów i 5 modeli. 9 uwag w 8 plikach pojazdów");

// Reads one row from left to right as the user sees it. The column count is asked of the row's
// parent, so it works for the rows inside a group too.
QStringList columns(const QModelIndex& row) {
  QStringList out;
  for (int c = 0; c < row.model()->columnCount(row.parent()); ++c)
    out << row.siblingAtColumn(c).data().toString();
  return out;
}

// The vehicle file column of the rows at the top, or of one row's children.
QStringList pliki(const QTreeView* tree, const QModelIndex& parent = {}) {
  // With the default, invalid parent these are the top rows, where a group gives its count text
  // instead of a path. Given a group's index, they are the findings inside it.
  QStringList out;
  const QAbstractItemModel* m = tree->model();
  for (int i = 0; i < m->rowCount(parent); ++i)
    out << m->index(i, ModelUwag::kPlik, parent).data().toString();
  return out;
}

QModelIndex wiersz(const QTreeView* tree, int row, const QModelIndex& parent = {}) {
  // Column 0, because by Qt's convention the children of a row hang on its first column; an index
  // of another column would look childless when used as a parent.
  return tree->model()->index(row, 0, parent);
}

// Replaces the selection with whole rows. The current index isn't moved, so a test that needs the
// keyboard on a row sets that apart.
void zaznacz(QTreeView* tree, std::initializer_list<int> rows) {
  tree->selectionModel()->clearSelection();
  for (const int r : rows)
    tree->selectionModel()->select(wiersz(tree, r),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Opens the row's context menu, notes its actions and picks the one with
// `pick` as its text (none: the menu is closed).
QStringList z_menu(OknoWynikow& okno, const QModelIndex& row, const QString& pick = {}) {
  // The menu runs its own event loop until it closes, so sendEvent below returns only then. The
  // timer is therefore set first, and its callback looks at the menu from inside that loop; set
  // afterwards, it would come too late and the call would hang on the open menu.
  QStringList texts;
  QTimer::singleShot(0, &okno, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // With no menu open the list stays empty, and the caller's comparison reports it.
    if (!menu) return;
    QAction* chosen = nullptr;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      // A disabled action is noted with a suffix, so a single comparison of the texts checks both
      // the wording and what can be chosen.
      texts << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (wyłączone)"));
      if (a->text() == pick) chosen = a;
    }
    if (chosen) {
      // The action is picked through the keyboard, so the menu closes and acts as it would for a
      // user.
      menu->setActiveAction(chosen);
      QTest::keyClick(menu, Qt::Key_Return);
    } else {
      // Without this the menu's loop would go on and sendEvent would not return.
      menu->close();
    }
  });
  QTreeView* t = okno.tabela();
  // The centre of the row in the viewport's coordinates, so the row has to be laid out. The event
  // carries the same point twice, once for the table and once for the screen, where the menu is
  // placed.
  const QPoint at = t->visualRect(row).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, t->viewport()->mapToGlobal(at));
  QApplication::sendEvent(t->viewport(), &event);
  return texts;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the test of the same name. The order matters for the last one, which
// changes the language of Qt's texts.
class ResultsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The tests close their windows one after another; without this, closing the last open one
    // would ask the application to quit in the middle of the suite.
    QApplication::setQuitOnLastWindowClosed(false);
    // The sample's configuration gives a relative path to the data, so it is found only from this
    // folder.
    QVERIFY(QDir::setCurrent(kExamples));
  }

  void groupCounterUsesPolishPluralForms_data() {
    QTest::addColumn<int>("uwagi");
    QTest::addColumn<int>("pliki");
    QTest::addColumn<QString>("text");
    // "uwaga" has three forms: one for 1, one for numbers ending in 2 to 4 and one for the rest.
    // The teens belong to the rest, so 12 and 114 take "uwag" while 22 and 2623 take "uwagi".
    // After "w" the file has just two forms, 1 against everything else.
    QTest::newRow("1") << 1 << 1 << QStringLiteral("1 uwaga w 1 pliku pojazdu");
    QTest::newRow("2") << 2 << 1 << QStringLiteral("2 uwagi w 1 pliku pojazdu");
    QTest::newRow("5") << 5 << 2 << QStringLiteral("5 uwag w 2 plikach pojazdów");
    QTest::newRow("12") << 12 << 12 << QStringLiteral("12 uwag w 12 plikach pojazdów");
    QTest::newRow("22") << 22 << 3 << QStringLiteral("22 uwagi w 3 plikach pojazdów");
    QTest::newRow("114") << 114 << 21 << QStringLiteral("114 uwag w 21 plikach pojazdów");
    QTest::newRow("2623") << 2623 << 900 << QStringLiteral("2623 uwagi w 900 plikach pojazdów");
  }

  void groupCounterUsesPolishPluralForms() {
    QFETCH(int, uwagi);
    QFETCH(int, pliki);
    QFETCH(QString, text);
    QCOMPARE(kirsal::ui::tekst_licznika(uwagi, pliki), text);
  }

  // What was checked comes first, whatever was found.
  void theCountLineSaysWhatWasChecked_data() {
    QTest::addColumn<int>("pliki");
    QTest::addColumn<int>("modele");
    QTest::addColumn<QString>("text");
    // Here the files are counted in another case than in the group's text, so all three forms
    // appear: 1 plik, 2 and 22 pliki, 5 and 114 plików. The models follow the same rule: 104
    // modele, but 12 modeli.
    QTest::newRow("1 1") << 1 << 1
                         << QStringLiteral("Sprawdzono 1 plik pojazdu i 1 model. Brak uwag.");
    QTest::newRow("2 3") << 2 << 3
                         << QStringLiteral("Sprawdzono 2 pliki pojazdów i 3 modele. Brak uwag.");
    QTest::newRow("5 12") << 5 << 12
                          << QStringLiteral("Sprawdzono 5 plików pojazdów i 12 modeli. Brak uwag.");
    QTest::newRow("22 1") << 22 << 1
                          << QStringLiteral("Sprawdzono 22 pliki pojazdów i 1 model. Brak uwag.");
    QTest::newRow("114 104") << 114 << 104
                             << QStringLiteral(
                                    "Sprawdzono 114 plików pojazdów i 104 modele. Brak uwag.");
  }

  void theCountLineSaysWhatWasChecked() {
    QFETCH(int, pliki);
    QFETCH(int, modele);
    QFETCH(QString, text);
    // The window is given the function that opens paths. This one does nothing, so no program is
    // started by the test.
    OknoWynikow okno([](const QString&) {});
    okno.pokaz_wyniki(wyniki({}, pliki, modele));
    QCOMPARE(okno.licznik()->text(), text);
    QCOMPARE(okno.komunikat()->text(),
             QStringLiteral("Nie znaleziono żadnych uwag, więc nie ma pliku wynik.txt."));
  }

  void rowsSayWhatAndWhereAndGroupOnlyWhatSeveralFilesShare() {
    POSIX_PATHS_ONLY();
    // One set of findings covers grouping, the naming of models by folder and included files, so
    // that rows which must not be grouped stand right beside the group.
    OknoWynikow okno([](const QString&) {});
    okno.pokaz_wyniki(dziewiec_uwag());
    QCOMPARE(okno.windowTitle(), QStringLiteral("Wyniki analizy"));
    QCOMPARE(okno.licznik()->text(), kDziewiec);
    QVERIFY(okno.komunikat()->isHidden());

    QTreeView* t = okno.tabela();
    const QAbstractItemModel* m = t->model();
    QStringList headers;
    for (int c = 0; c < m->columnCount(); ++c)
      headers << m->headerData(c, Qt::Horizontal).toString();
    // The kind, the only column that says what is wrong, comes first.
    QCOMPARE(headers, (QStringList{"Rodzaj", "Plik pojazdu", "Dotyczy", "Model", "Submodel",
                                   "Wpis mmd", "Wiersz"}));

    // Cabs 1 and 2 of one file are two rows, not a group; the group stands
    // where its first finding stands; models of one name in two folders are
    // told apart by their folders below the data folder.
    QCOMPARE(pliki(t), (QStringList{"Dynamic/lok/lok.mmd", "Dynamic/lok/lok.mmd",
                                    "3 uwagi w 3 plikach pojazdów", "Dynamic/wagony/c.mmd",
                                    "Dynamic/wagony/e.mmd", "Dynamic/x/x.mmd", "Dynamic/y/y.mmd"}));
    QCOMPARE(columns(wiersz(t, 0)), (QStringList{kLampka, "Dynamic/lok/lok.mmd", "kabina 1",
                                                 "kab.t3d", "lampka_on", "i-czuwak:", "12"}));
    QCOMPARE(wiersz(t, 1).siblingAtColumn(ModelUwag::kDotyczy).data().toString(),
             QStringLiteral("kabina 2"));
    // A group's row shows what its findings share.
    QCOMPARE(columns(wiersz(t, 2)),
             (QStringList{kSubmodel, "3 uwagi w 3 plikach pojazdów", QStringLiteral("model główny"),
                          "wagon.t3d", "drzwi", "x", ""}));
    // Bold type sets a group's row apart from a single finding.
    QVERIFY(
        wiersz(t, 2).siblingAtColumn(ModelUwag::kPlik).data(Qt::FontRole).value<QFont>().bold());
    // A vehicle without a main model has no model, submodel, entry or line to show, so those cells
    // are empty, and no 0 stands in for the line.
    QCOMPARE(columns(wiersz(t, 3)), (QStringList{kGlowny, "Dynamic/wagony/c.mmd",
                                                 QStringLiteral("model główny"), "", "", "", ""}));
    // Both models are called kabina.t3d, so each is shown with its folder. The name stays as the
    // entry spells it, although the file read for x was kabina.e3d.
    QCOMPARE(columns(wiersz(t, 5)), (QStringList{kSubmodel, "Dynamic/x/x.mmd", "kabina 1",
                                                 "Dynamic/x/kabina.t3d", "pulpit", "p:", "7"}));
    QCOMPARE(wiersz(t, 6).siblingAtColumn(ModelUwag::kModel).data().toString(),
             QStringLiteral("Dynamic/y/kabina.t3d"));
    for (int i : {0, 1, 3, 4, 5, 6}) QCOMPARE(m->rowCount(wiersz(t, i)), 0);

    // The findings are grouped although b.mmd spells the model WAGON.t3d: it was read from the
    // same file. The group's row shows the first finding's spelling, and b's own row keeps its
    // capitals.
    const QModelIndex group = wiersz(t, 2);
    QCOMPARE(pliki(t, group),
             (QStringList{"Dynamic/wagony/a.mmd", "Dynamic/wagony/b.mmd", "Dynamic/wagony/d.mmd"}));
    // An entry in an included file names it, below the vehicle's folder.
    QCOMPARE(columns(m->index(1, 0, group)),
             (QStringList{kSubmodel, "Dynamic/wagony/b.mmd", QStringLiteral("model główny"),
                          "WAGON.t3d", "drzwi", "x", "3 (wspolne/wagon.inc)"}));
    // Groups start closed, so a fault shared by many vehicles takes up one row.
    QVERIFY(!t->isExpanded(group));
    // The cell leaves out the data folder; the tooltip gives the whole path.
    QCOMPARE(wiersz(t, 3).siblingAtColumn(ModelUwag::kPlik).data(Qt::ToolTipRole).toString(),
             QStringLiteral("/gry/Dynamic/wagony/c.mmd"));
  }

  void filterByKindAndTextAfterAPauseInTyping_data() {
    // The kind is the position in the list of kinds, where 0 stands for all of them.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("counter");
    const QString group = QStringLiteral("3 uwagi w 3 plikach pojazdów");
    QTest::newRow("main model") << 1 << QString()
                                << QStringList{"Dynamic/wagony/c.mmd", "Dynamic/wagony/e.mmd"}
                                << kDziewiec + QStringLiteral("; pokazane: 2");
    QTest::newRow("cab model") << 2 << QString() << QStringList{}
                               << kDziewiec + QStringLiteral("; pokazane: 0");
    // The count is of findings, not of rows: the group stands for three, and with x and y that
    // makes five in three rows.
    QTest::newRow("submodel") << 3 << QString()
                              << QStringList{group, "Dynamic/x/x.mmd", "Dynamic/y/y.mmd"}
                              << kDziewiec + QStringLiteral("; pokazane: 5");
    QTest::newRow("lamp") << 4 << QString()
                          << QStringList{"Dynamic/lok/lok.mmd", "Dynamic/lok/lok.mmd"}
                          << kDziewiec + QStringLiteral("; pokazane: 2");
    // Text in any letter case, in any column, as the column shows it.
    QTest::newRow("text in a path") << 0 << QStringLiteral("B.MMD") << QStringList{group}
                                    << kDziewiec + QStringLiteral("; pokazane: 1");
    QTest::newRow("text in a kind") << 0 << QStringLiteral("selfillum")
                                    << QStringList{"Dynamic/lok/lok.mmd", "Dynamic/lok/lok.mmd"}
                                    << kDziewiec + QStringLiteral("; pokazane: 2");
    QTest::newRow("text in a model's folder")
        << 0 << QStringLiteral("y/kab") << QStringList{"Dynamic/y/y.mmd"}
        << kDziewiec + QStringLiteral("; pokazane: 1");
    // Capital Ę has to match ę, so the comparison must fold letters beyond plain ASCII. "nazwę"
    // occurs in the text of the submodel kind, which five findings have.
    QTest::newRow("Polish letters")
        << 0 << QStringLiteral("NAZWĘ") << QStringList{group, "Dynamic/x/x.mmd", "Dynamic/y/y.mmd"}
        << kDziewiec + QStringLiteral("; pokazane: 5");
    QTest::newRow("text in the cab")
        << 0 << QStringLiteral("kabina 2") << QStringList{"Dynamic/lok/lok.mmd"}
        << kDziewiec + QStringLiteral("; pokazane: 1");
    // The folder name stands only in the line column of b.mmd, inside the group, so the group is
    // kept for that one finding.
    QTest::newRow("text in an included file")
        << 0 << QStringLiteral("wspolne") << QStringList{group}
        << kDziewiec + QStringLiteral("; pokazane: 1");
    // Both conditions have to hold: the kind alone would leave c.mmd and e.mmd, and the text takes
    // c.mmd away.
    QTest::newRow("kind and text")
        << 1 << QStringLiteral("e.mmd") << QStringList{"Dynamic/wagony/e.mmd"}
        << kDziewiec + QStringLiteral("; pokazane: 1");
    QTest::newRow("nothing") << 0 << QStringLiteral("zzz") << QStringList{}
                             << kDziewiec + QStringLiteral("; pokazane: 0");
  }

  void filterByKindAndTextAfterAPauseInTyping() {
    // Skips this one data row and no other, because its search text has a "/" where Windows would
    // show "\".
    if (QByteArray(QTest::currentDataTag()) == "text in a model's folder") POSIX_PATHS_ONLY();
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QFETCH(QString, counter);
    OknoWynikow okno([](const QString&) {});
    okno.pokaz_wyniki(dziewiec_uwag());
    // The kinds are chosen by position, so the number of entries and one of their texts are pinned
    // down before the positions are used.
    QCOMPARE(okno.filtr_rodzaju()->count(), 6);
    QCOMPARE(okno.filtr_rodzaju()->itemText(4), QStringLiteral("Zły SelfIllum lampki"));
    okno.filtr_rodzaju()->setCurrentIndex(kind);
    okno.filtr_tekstu()->insert(text);
    // Looked at only where no kind was chosen, since a change of kind filters at once and the text
    // alone waits. Right after the typing all seven rows must still be there.
    if (kind == 0) {
      // Typing goes on: the rows wait for the pause.
      QCOMPARE(okno.tabela()->model()->rowCount(), 7);
    }
    // Waits for the pause to pass and the filter to run. The count line is compared after that,
    // when it belongs to the same rows.
    QTRY_COMPARE(pliki(okno.tabela()), rows);
    QCOMPARE(okno.licznik()->text(), counter);
    if (text == QStringLiteral("B.MMD")) {
      // A group's row stays with those of its findings that hold the text.
      QCOMPARE(pliki(okno.tabela(), wiersz(okno.tabela(), 0)), QStringList{"Dynamic/wagony/b.mmd"});
    }

    // Cleared, everything is back.
    okno.filtr_rodzaju()->setCurrentIndex(0);
    // Clearing the text is a change of text like any other, so the rows come back after the pause
    // and the test has to wait again.
    okno.filtr_tekstu()->clear();
    QTRY_COMPARE(okno.tabela()->model()->rowCount(), 7);
    QCOMPARE(okno.licznik()->text(), kDziewiec);
  }

  void aHeaderSortsAndTheResultOrderComesBack() {
    OknoWynikow okno([](const QString&) {});
    okno.pokaz_wyniki(dziewiec_uwag());
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    QTreeView* t = okno.tabela();
    QHeaderView* h = t->header();
    // Clicks a little inside the left edge of a column. The position is asked for at each click,
    // so it still holds if the widths have changed.
    auto click = [&](int column) {
      QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                        QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
    };
    const QStringList order = pliki(t);
    // Selected before the sorting, to check later that the selection stays with c.mmd and not with
    // the fourth row.
    zaznacz(t, {3});  // c.mmd

    // The clicks on one column go round in three: ascending, descending, then no sort. The first
    // changes nothing here, so the indicator has to show that it was taken.
    click(ModelUwag::kPlik);
    QCOMPARE(h->sortIndicatorSection(), int(ModelUwag::kPlik));
    QCOMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(pliki(t), order);  // the result file is in the vehicle paths' order
    click(ModelUwag::kPlik);
    // The group moves with its files: ascending it stands where a.mmd would, descending where
    // d.mmd would, between e.mmd and c.mmd. Merely turning the rows around would have put it below
    // c.mmd.
    QCOMPARE(pliki(t), (QStringList{"Dynamic/y/y.mmd", "Dynamic/x/x.mmd", "Dynamic/wagony/e.mmd",
                                    "3 uwagi w 3 plikach pojazdów", "Dynamic/wagony/c.mmd",
                                    "Dynamic/lok/lok.mmd", "Dynamic/lok/lok.mmd"}));
    // A group's findings are sorted too; the selection follows its row.
    QCOMPARE(pliki(t, wiersz(t, 3)),
             (QStringList{"Dynamic/wagony/d.mmd", "Dynamic/wagony/b.mmd", "Dynamic/wagony/a.mmd"}));
    QCOMPARE(okno.zaznaczone_pojazdy(), std::vector<std::string>{"/gry/Dynamic/wagony/c.mmd"});
    click(ModelUwag::kPlik);
    // The third click takes the sort off, and both the rows and the group's inside go back to the
    // order of the result.
    QVERIFY(!h->isSortIndicatorShown());
    QCOMPARE(pliki(t), order);
    QCOMPARE(pliki(t, wiersz(t, 2)),
             (QStringList{"Dynamic/wagony/a.mmd", "Dynamic/wagony/b.mmd", "Dynamic/wagony/d.mmd"}));

    // Ties keep the result file's order.
    click(ModelUwag::kRodzaj);
    QCOMPARE(t->model()->index(0, ModelUwag::kRodzaj).data().toString(),
             QString::fromUtf8(kGlowny));
    const QStringList by_kind{
        "Dynamic/wagony/c.mmd", "Dynamic/wagony/e.mmd", "3 uwagi w 3 plikach pojazdów",
        "Dynamic/x/x.mmd",      "Dynamic/y/y.mmd",      "Dynamic/lok/lok.mmd",
        "Dynamic/lok/lok.mmd"};
    QCOMPARE(pliki(t), by_kind);
    // Lines by their numbers, those in the vehicle files before those in
    // included files.
    click(ModelUwag::kWiersz);
    QCOMPARE(pliki(t),
             (QStringList{"Dynamic/wagony/c.mmd", "Dynamic/wagony/e.mmd",
                          "3 uwagi w 3 plikach pojazdów", "Dynamic/x/x.mmd", "Dynamic/y/y.mmd",
                          "Dynamic/lok/lok.mmd", "Dynamic/lok/lok.mmd"}));
    QCOMPARE(pliki(t, wiersz(t, 2)),
             (QStringList{"Dynamic/wagony/a.mmd", "Dynamic/wagony/d.mmd", "Dynamic/wagony/b.mmd"}));
    click(ModelUwag::kRodzaj);
    QCOMPARE(pliki(t), by_kind);
    // A filter keeps the order.
    okno.filtr_rodzaju()->setCurrentIndex(1);
    QCOMPARE(pliki(t), (QStringList{"Dynamic/wagony/c.mmd", "Dynamic/wagony/e.mmd"}));
    okno.filtr_rodzaju()->setCurrentIndex(3);
    QCOMPARE(pliki(t),
             (QStringList{"3 uwagi w 3 plikach pojazdów", "Dynamic/x/x.mmd", "Dynamic/y/y.mmd"}));
  }

  void keysOfAnIssuesList() {
    std::vector<std::vector<std::string>> runs;
    OknoWynikow okno([](const QString&) {});
    // The window doesn't run anything itself; it hands the chosen vehicle files to this function.
    // An empty list means a run like the last one.
    okno.ustaw_sprawdzanie([&](const std::vector<std::string>& p) { runs.push_back(p); });
    okno.pokaz_wyniki(dziewiec_uwag());
    okno.show();
    okno.activateWindow();
    // The focus can be asked for only in an active window, so the test waits for it.
    QVERIFY(QTest::qWaitForWindowActive(&okno));
    QTreeView* t = okno.tabela();

    // The table has the keyboard first, at the first row, nothing selected.
    QCOMPARE(QApplication::focusWidget(), t);
    // The current row is where the arrow keys start from; it is not a selection. If it were, F5
    // would check one vehicle instead of repeating the whole run.
    QCOMPARE(t->currentIndex().row(), 0);
    QVERIFY(!t->selectionModel()->hasSelection());
    // F5 without a selection runs as last time; with one, checks its vehicle files again.
    QTest::keyClick(t, Qt::Key_F5);
    // The rows are the group, c.mmd and x.mmd. The group brings its a, b and d, and the list comes
    // out in the order of the result, with c between b and d, and not row by row.
    zaznacz(t, {2, 3, 5});
    QTest::keyClick(t, Qt::Key_F5);
    QCOMPARE(runs, (std::vector<std::vector<std::string>>{
                       {},
                       {"/gry/Dynamic/wagony/a.mmd", "/gry/Dynamic/wagony/b.mmd",
                        "/gry/Dynamic/wagony/c.mmd", "/gry/Dynamic/wagony/d.mmd",
                        "/gry/Dynamic/x/x.mmd"}}));

    // Ctrl+C copies the selected rows as their lines of the result file, a group's all.
    QApplication::clipboard()->clear();
    // Selected in reverse on purpose: the copied lines still follow the order of the result, and
    // c's line lands between the group's second and third.
    zaznacz(t, {3, 2});
    QTest::keyClick(t, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(
        QApplication::clipboard()->text(),
        QStringLiteral(
            "Plik: /gry/Dynamic/wagony/a.mmd Plik t3d: wagon.t3d Brak submodelu: drzwi z wpisu "
            "mmd: x\n"
            "Plik: /gry/Dynamic/wagony/b.mmd Plik t3d: WAGON.t3d Brak submodelu: drzwi z wpisu "
            "mmd: x\n"
            "Plik: /gry/Dynamic/wagony/c.mmd Brak definicji głównego modelu lub brak pliku t3d "
            "z głównym modelem.\n"
            "Plik: /gry/Dynamic/wagony/d.mmd Plik t3d: wagon.t3d Brak submodelu: drzwi z wpisu "
            "mmd: x\n"));

    // Down from the search box enters the list; Escape clears the filter,
    // then closes the window.
    QTest::keyClicks(okno.filtr_tekstu(), QStringLiteral("wagony"));
    // The Down key comes before the pause in typing is over, and the rows are compared without
    // waiting. So entering the list has to apply the text that is still pending.
    QTest::keyClick(okno.filtr_tekstu(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), t);
    QCOMPARE(pliki(t), (QStringList{"3 uwagi w 3 plikach pojazdów", "Dynamic/wagony/c.mmd",
                                    "Dynamic/wagony/e.mmd"}));
    QVERIFY(t->currentIndex().isValid());
    okno.filtr_rodzaju()->setCurrentIndex(1);
    // One press clears the text and the kind together and shows all the rows at once. With nothing
    // left to clear, the next press closes the window, here from the search box.
    QTest::keyClick(t, Qt::Key_Escape);
    QVERIFY(okno.isVisible());
    QCOMPARE(okno.filtr_tekstu()->text(), QString());
    QCOMPARE(okno.filtr_rodzaju()->currentIndex(), 0);
    QCOMPARE(t->model()->rowCount(), 7);
    QCOMPARE(okno.licznik()->text(), kDziewiec);
    QTest::keyClick(okno.filtr_tekstu(), Qt::Key_Escape);
    QVERIFY(!okno.isVisible());
  }

  void aRowsMenuOpensCopiesAndChecksAgain() {
    POSIX_PATHS_ONLY();
    QStringList opened;
    std::vector<std::vector<std::string>> runs;
    OknoWynikow okno([&](const QString& path) { opened << path; });
    okno.ustaw_sprawdzanie([&](const std::vector<std::string>& p) { runs.push_back(p); });
    WynikiRunu w = dziewiec_uwag();
    // A tenth finding whose entry names the model in a subfolder with a backslash, so that the
    // folder of the vehicle and that of the model differ. It differs from the others in its fault,
    // and so gets row 7 to itself.
    w.uwagi.dodaj(z(uwaga(RodzajUwagi::kBrakSubmodelu, "/gry/Dynamic/z/", "z.mmd",
                          "modele\\kabina.t3d", "fotel", "f:"),
                    1, 9, "/gry/Dynamic/z/modele/kabina.t3d"));
    okno.pokaz_wyniki(std::move(w));
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    QTreeView* t = okno.tabela();

    const QStringList actions = z_menu(okno, wiersz(t, 7));
    QCOMPARE(actions,
             (QStringList{QStringLiteral("Otwórz &plik pojazdu"),
                          QStringLiteral("Otwórz &folder pojazdu"),
                          QStringLiteral("Otwórz folder &modelu"), QStringLiteral("&Kopiuj"),
                          QStringLiteral("&Sprawdź ponownie ten pojazd")}));
    // The row clicked is the one selected.
    QCOMPARE(okno.zaznaczone_pojazdy(), std::vector<std::string>{"/gry/Dynamic/z/z.mmd"});
    // Three picks, three paths: the file, its folder, and the folder of the model file that was
    // read. The last comes from sciezka_modelu, so the backslash in the entry doesn't reach it.
    z_menu(okno, wiersz(t, 7), QStringLiteral("Otwórz &plik pojazdu"));
    z_menu(okno, wiersz(t, 7), QStringLiteral("Otwórz &folder pojazdu"));
    z_menu(okno, wiersz(t, 7), QStringLiteral("Otwórz folder &modelu"));
    QCOMPARE(opened,
             (QStringList{"/gry/Dynamic/z/z.mmd", "/gry/Dynamic/z/", "/gry/Dynamic/z/modele/"}));
    QApplication::clipboard()->clear();
    z_menu(okno, wiersz(t, 7), QStringLiteral("&Kopiuj"));
    // The copied line keeps the model as the entry spells it, backslash included.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Plik: /gry/Dynamic/z/z.mmd Plik t3d: modele\\kabina.t3d Brak "
                            "submodelu: fotel z wpisu mmd: f:\n"));
    z_menu(okno, wiersz(t, 7), QStringLiteral("&Sprawdź ponownie ten pojazd"));
    QCOMPARE(runs, std::vector<std::vector<std::string>>{{"/gry/Dynamic/z/z.mmd"}});

    // A group's row: its model's folder, no vehicle of its own; several
    // vehicle files selected are checked again together.
    QCOMPARE(z_menu(okno, wiersz(t, 2)),
             (QStringList{QStringLiteral("Otwórz &plik pojazdu (wyłączone)"),
                          QStringLiteral("Otwórz &folder pojazdu (wyłączone)"),
                          QStringLiteral("Otwórz folder &modelu"), QStringLiteral("&Kopiuj"),
                          QStringLiteral("&Sprawdź ponownie zaznaczone pojazdy (3)")}));
    // No model name, no model folder.
    QCOMPARE(z_menu(okno, wiersz(t, 3))[2], QStringLiteral("Otwórz folder &modelu (wyłączone)"));
  }

  // Vehicle files checked again: their rows in place of the old ones, where
  // they stood, the others' as they were; the sort and the filter stay.
  void rowsCheckedAgainTakeTheOldOnesPlace() {
    OknoWynikow okno([](const QString&) {});
    WynikiRunu w = dziewiec_uwag();
    // The first warning is tied to a vehicle and the second to none. Checking c.mmd again may take
    // away only the first.
    w.ostrzezenia = {
        {"Brak pliku dołączanego w /gry/Dynamic/wagony/c.mmd: /gry/Dynamic/wagony/k.inc",
         "/gry/Dynamic/wagony/c.mmd"},
        {"Nie można odczytać folderu: /gry/Dynamic/zly/"}};
    // Marks c.mmd as not fully checked, which the count line then reports beside the totals.
    w.uwagi.niepelny("/gry/Dynamic/wagony/c.mmd");
    okno.pokaz_wyniki(std::move(w));
    QCOMPARE(okno.licznik()->text(),
             QStringLiteral("Sprawdzono 12 plików pojazdów i 5 modeli; nie w pełni sprawdzono 1 "
                            "plik pojazdu (ostrzeżenia poniżej). 9 uwag w 8 plikach pojazdów"));
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    QHeaderView* h = okno.tabela()->header();
    // Two clicks sort by the path in descending order, so the test can see whether the sort
    // outlives the change of rows.
    for (int i = 0; i < 2; ++i)
      QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                        QPoint(h->sectionViewportPosition(ModelUwag::kPlik) + 5, h->height() / 2));
    okno.filtr_tekstu()->insert(QStringLiteral("wagony"));
    // Applies the text at once instead of waiting for the pause.
    okno.filtruj_teraz();

    // b is mended, c has other findings now, and no warning; d is gone from the disk.
    const std::vector<std::string> sprawdzone{
        "/gry/Dynamic/wagony/b.mmd", "/gry/Dynamic/wagony/c.mmd", "/gry/Dynamic/wagony/d.mmd"};
    // An empty list of findings means that the file was checked and is in order, as b.mmd is now.
    std::vector<kirsal::SprawdzonyPojazd> nowe{
        {"/gry/Dynamic/wagony/b.mmd", {}, {}},
        {"/gry/Dynamic/wagony/c.mmd",
         {z(uwaga(RodzajUwagi::kBrakSubmodelu, "/gry/Dynamic/wagony/", "c.mmd", "wagon.t3d",
                  "drzwi", "x"),
            kirsal::kModelGlownyUwagi, 4, "/gry/Dynamic/wagony/wagon.e3d"),
          z(uwaga(RodzajUwagi::kBrakSubmodelu, "/gry/Dynamic/wagony/", "c.mmd", "wagon.t3d", "okno",
                  "o"),
            kirsal::kModelGlownyUwagi, 5, "/gry/Dynamic/wagony/wagon.e3d")},
         {}}};
    ZbiorUwag zbior = okno.model()->zbior().zastap(sprawdzone, nowe);
    std::vector<kirsal::ui::Ostrzezenie> ostrzezenia;
    // Keeps the warnings of the other vehicles and those tied to no vehicle; c.mmd was read again
    // without one, so its old warning goes.
    for (const auto& o : okno.ostrzezenia_runu())
      if (o.pojazd != "/gry/Dynamic/wagony/c.mmd") ostrzezenia.push_back(o);
    // The numbers are the files checked, their findings before and their findings now. b, c and d
    // had one each, three in all, and c has two now.
    okno.pokaz_sprawdzone(std::move(zbior), std::move(ostrzezenia), 3, 3, 2);

    std::vector<std::string> order;
    const ZbiorUwag& z = okno.model()->zbior();
    // The set itself is in the result's order, whatever the table's sort: nine findings less three
    // plus two make eight, with c's two where its old one stood.
    for (std::size_t i = 0; i < z.size(); ++i)
      order.push_back(z.uwaga(i).mmd + ":" + z.uwaga(i).submodel);
    QCOMPARE(order, (std::vector<std::string>{"lok.mmd:lampka_on", "lok.mmd:lampka_on",
                                              "a.mmd:drzwi", "c.mmd:drzwi", "c.mmd:okno",
                                              "e.mmd:", "x.mmd:pulpit", "y.mmd:pulpit"}));
    QTreeView* t = okno.tabela();
    // c's first finding is a's fault now: the two of them are a group.
    QCOMPARE(pliki(t), (QStringList{"Dynamic/wagony/e.mmd", "2 uwagi w 2 plikach pojazdów",
                                    "Dynamic/wagony/c.mmd"}));
    // The descending sort holds inside the new group as well.
    QCOMPARE(pliki(t, wiersz(t, 1)), (QStringList{"Dynamic/wagony/c.mmd", "Dynamic/wagony/a.mmd"}));
    QVERIFY(h->isSortIndicatorShown());
    QCOMPARE(okno.filtr_tekstu()->text(), QStringLiteral("wagony"));
    // The totals stay those of the whole run. c.mmd no longer counts as partly checked, and the
    // findings are now in lok, a, c, e, x and y. The filter lets four of them through: a's one,
    // c's two and e's one.
    QCOMPARE(okno.licznik()->text(),
             QStringLiteral("Sprawdzono 12 plików pojazdów i 5 modeli. 8 uwag w 6 plikach "
                            "pojazdów; pokazane: 4"));
    QCOMPARE(okno.komunikat()->text(),
             QStringLiteral("Ponownie sprawdzono 3 pliki pojazdów: 2 uwagi (przedtem 3). Plik "
                            "wynik.txt zapisano na nowo."));
    QVERIFY(okno.komunikat()->isVisible());
    // The warning about the folder is left, and the path in it is shortened like those in the
    // table.
    QCOMPARE(okno.ostrzezenia()->count(), 1);
    QCOMPARE(okno.ostrzezenia()->item(0)->text(),
             QStringLiteral("Nie można odczytać folderu: Dynamic/zly/"));
  }

  void rowsShowNamesAsTheResultFileDoes() {
    POSIX_PATHS_ONLY();
    // Control characters escaped, so that a row is one line; a folder name
    // in Windows-1250 bytes read in the code page; copied rows are the
    // result file's lines. Opening still takes the folder as it is on the disk.
    QStringList opened;
    OknoWynikow okno([&](const QString& path) { opened << path; });
    WynikiRunu w = wyniki({}, 2, 1);
    // The set is built again with a code page, so that names which are not UTF-8 can be shown as
    // letters.
    w.uwagi = ZbiorUwag(w.sciezka_dostepu, &kirsal::test::cp1250());
    // Each shown name holds a control character: a line break in the file name, others in the
    // folder, the model, the submodel and the entry. Unescaped, the line break alone would split
    // the row in two.
    w.uwagi.dodaj(uwaga(RodzajUwagi::kBrakSubmodelu, "/gry/Dynamic/\x1b[31m/", "a\r\nb.mmd",
                        "m\x07.t3d", "drzwi\x1b]0;X", "ruch\x7f:"));
    // The letter d is written as \x64 because a hex escape takes in every hex digit that follows:
    // \xf3d would be read as one number.
    w.uwagi.dodaj(
        uwaga(RodzajUwagi::kBrakModeluGlownego, "/gry/Dynamic/\xa3\xf3\x64\x9f/", "c.mmd", ""));
    w.ostrzezenia = {{"Nie można odczytać pliku: /gry/Dynamic/\xa3\xf3\x64\x9f/\x1b.t3d"}};
    okno.pokaz_wyniki(std::move(w));
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    QTreeView* t = okno.tabela();
    QCOMPARE(t->model()->rowCount(), 2);
    const QModelIndex r0 = wiersz(t, 0);
    // The carriage return and line feed come out as \x0d and \x0a, so the name stays on one line
    // and can still be told from an ordinary one.
    QCOMPARE(r0.siblingAtColumn(ModelUwag::kPlik).data().toString(),
             QStringLiteral("Dynamic/\\x1b[31m/a\\x0d\\x0ab.mmd"));
    QCOMPARE(r0.siblingAtColumn(ModelUwag::kModel).data().toString(), QStringLiteral("m\\x07.t3d"));
    QCOMPARE(r0.siblingAtColumn(ModelUwag::kSubmodel).data().toString(),
             QStringLiteral("drzwi\\x1b]0;X"));
    QCOMPARE(r0.siblingAtColumn(ModelUwag::kWpis).data().toString(), QStringLiteral("ruch\\x7f:"));
    QCOMPARE(pliki(t).at(1), QStringLiteral("Dynamic/Łódź/c.mmd"));
    // A warning gets the same treatment as a row: the code page for the folder, an escape for the
    // control character and no data folder.
    QCOMPARE(okno.ostrzezenia()->item(0)->text(),
             QStringLiteral("Nie można odczytać pliku: Dynamic/Łódź/\\x1b.t3d"));
    zaznacz(t, {1});
    QApplication::clipboard()->clear();
    QTest::keyClick(t, Qt::Key_C, Qt::ControlModifier);
    // The clipboard gets the folder name as letters, not as the bytes it has on the disk.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Plik: /gry/Dynamic/Łódź/c.mmd Brak definicji głównego modelu lub brak "
                            "pliku t3d z głównym modelem.\n"));
    t->setFocus();
    t->setCurrentIndex(r0);
    QTest::keyClick(t, Qt::Key_Return);
    // The path to open holds the real control character. The escaped spelling is for reading only
    // and would name a folder that doesn't exist.
    QCOMPARE(opened, QStringList{QString::fromStdString("/gry/Dynamic/\x1b[31m/")});
  }

  void rowsAndButtonsOpenFoldersAndTheResultFile() {
    POSIX_PATHS_ONLY();
    QStringList opened;
    OknoWynikow okno([&](const QString& path) { opened << path; });
    okno.pokaz_wyniki(dziewiec_uwag());
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    QTreeView* t = okno.tabela();
    t->setFocus();

    // Enter on a group's row opens and closes it.
    t->setCurrentIndex(wiersz(t, 2));
    // Return and the keypad's Enter are different keys in Qt, so one is used to open the group and
    // the other to close it.
    QTest::keyClick(t, Qt::Key_Return);
    QVERIFY(t->isExpanded(wiersz(t, 2)));
    QTest::keyClick(t, Qt::Key_Enter);
    QVERIFY(!t->isExpanded(wiersz(t, 2)));
    // A group has no folder of its own, so opening and closing it must not open a path.
    QVERIFY(opened.isEmpty());

    // Enter on a finding's row opens its vehicle's folder, and so does a double click.
    t->setCurrentIndex(wiersz(t, 0));
    QTest::keyClick(t, Qt::Key_Return);
    QCOMPARE(opened, QStringList{"/gry/Dynamic/lok/"});
    // The rows inside a closed group have no place on the screen, so the group is opened before
    // the rectangle of its third row, d.mmd, is asked for.
    t->setExpanded(wiersz(t, 2), true);
    const QRect child = t->visualRect(wiersz(t, 2, wiersz(t, 2)));
    // The single click comes first, as from a real mouse, since the view takes a double click only
    // on a row already pressed.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, child.center());
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, child.center());
    QCOMPARE(opened, (QStringList{"/gry/Dynamic/lok/", "/gry/Dynamic/wagony/"}));

    opened.clear();
    QCOMPARE(okno.otworz_wynik()->text(), QStringLiteral("Otwórz &wynik.txt"));
    okno.otworz_wynik()->setFocus();
    QTest::keyClick(okno.otworz_wynik(), Qt::Key_Return);
    okno.otworz_folder_wyniku()->click();
    // The folder of the result comes without a separator at its end, unlike the vehicle folders,
    // which are stored with one.
    QCOMPARE(opened, (QStringList{"/prog/wynik.txt", "/prog"}));

    okno.zamknij()->setFocus();
    QTest::keyClick(okno.zamknij(), Qt::Key_Enter);
    QVERIFY(!okno.isVisible());
  }

  void aRunWithoutFindingsSaysSoAndListsItsWarningsBelowTheDataFolder() {
    OknoWynikow okno([](const QString&) {});
    WynikiRunu w = wyniki({}, 3, 2);
    // A warning without a vehicle. It doesn't count as a finding, so the window still says that
    // there are none.
    w.ostrzezenia = {{"Nie można odczytać pliku: /gry/Dynamic/x.mmd"}};
    okno.pokaz_wyniki(std::move(w));
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    QVERIFY(okno.komunikat()->isVisible());
    QCOMPARE(okno.komunikat()->text(),
             QStringLiteral("Nie znaleziono żadnych uwag, więc nie ma pliku wynik.txt."));
    // With no findings there is nothing to list, filter or open, but the warnings must stay in
    // sight: they may be the reason why nothing was found.
    QVERIFY(!okno.tabela()->isVisible());
    QVERIFY(!okno.filtr_tekstu()->isVisible());
    QVERIFY(!okno.otworz_wynik()->isEnabled());
    QVERIFY(okno.ostrzezenia()->isVisible());
    QCOMPARE(okno.findChild<QLabel*>(QStringLiteral("Ostrzezenia"))->text(),
             QStringLiteral("Ostrzeżenia (1), na przykład pliki, których nie udało się odczytać:"));
    QCOMPARE(okno.ostrzezenia()->count(), 1);
    // The path is shortened inside the sentence as well, and the tooltip keeps the warning as it
    // was given.
    QCOMPARE(okno.ostrzezenia()->item(0)->text(),
             QStringLiteral("Nie można odczytać pliku: Dynamic/x.mmd"));
    QCOMPARE(okno.ostrzezenia()->item(0)->toolTip(),
             QStringLiteral("Nie można odczytać pliku: /gry/Dynamic/x.mmd"));
  }

  void aRunOnTheSampleOpensTheResultsBesideTheMainWindow() {
    // The result is written to a temporary folder, so the sample's own folder stays as it was.
    QTemporaryDir folder;
    RecordingSink sink;
    Form1 form(options(folder, &sink));
    form.zaladuj();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!form.wyniki());

    QStringList titles, labels;
    // The label is read at each change of the caption, while the run goes on; after the run its
    // text would no longer show what the user saw.
    connect(&form, &QWidget::windowTitleChanged, [&](const QString& t) {
      titles << t;
      labels << form.label2()->text();
    });
    // Enter on the focused "Analiza" starts the run.
    QCOMPARE(QApplication::focusWidget(), form.command1());
    // The whole run takes place inside this key press, so the captions and the results can be
    // looked at without waiting.
    QTest::keyClick(form.command1(), Qt::Key_Return);

    // The caption counts the files; the labels keep their own texts.
    QVERIFY(titles.contains(QStringLiteral("Sprawdzanie submodeli wypisanych w mmd (0 / 4)")));
    QVERIFY(titles.contains(QStringLiteral("Sprawdzanie submodeli wypisanych w mmd (4 / 4)")));
    for (const QString& l : labels)
      QVERIFY(l.isEmpty() || l.startsWith(QStringLiteral("Czytam plik: ")));
    // The count leaves the caption when the run ends, and the focus is still on the button that
    // started it.
    QCOMPARE(form.windowTitle(), QStringLiteral("Sprawdzanie submodeli wypisanych w mmd"));
    QCOMPARE(QApplication::focusWidget(), form.command1());

    OknoWynikow* okno = form.wyniki();
    QVERIFY(okno);
    QVERIFY(QTest::qWaitForWindowExposed(okno));
    QVERIFY(!okno->isModal());
    // Which side the results go to depends on the room on the screen, so either is accepted as
    // long as the windows don't cover each other across.
    QVERIFY(okno->frameGeometry().left() > form.frameGeometry().right() ||
            okno->frameGeometry().right() < form.frameGeometry().left());
    QCOMPARE(okno->licznik()->text(),
             QStringLiteral("Sprawdzono 4 pliki pojazdów i 6 modeli. 8 uwag w 3 plikach pojazdów"));
    QTreeView* t = okno->tabela();
    // ET22 has three findings, SM42 four and the wagon one, and no two of them are grouped. The
    // last path has Polish letters, so it also checks that the names are read properly from a real
    // disk.
    QCOMPARE(pliki(t),
             shown({"Dynamic/elektryczne/ET22/et22.mmd", "Dynamic/elektryczne/ET22/et22.mmd",
                    "Dynamic/elektryczne/ET22/et22.mmd", "Dynamic/spalinowe/SM42/sm42.mmd",
                    "Dynamic/spalinowe/SM42/sm42.mmd", "Dynamic/spalinowe/SM42/sm42.mmd",
                    "Dynamic/spalinowe/SM42/sm42.mmd",
                    QStringLiteral("Dynamic/wagony/Łódź kolejka/wagon_ląd.mmd")}));
    QCOMPARE(columns(wiersz(t, 1)),
             (QStringList{kSubmodel, shown("Dynamic/elektryczne/ET22/et22.mmd"), "kabina 1",
                          "et22_kabina.t3d", "wycieraczka", "wiper:", "10"}));
    // Cab 2 names the same file: its own row, not a group.
    QCOMPARE(wiersz(t, 2).siblingAtColumn(ModelUwag::kDotyczy).data().toString(),
             QStringLiteral("kabina 2"));
    // A lamp's row names its entry; a missing cab model, the entry to mend.
    QCOMPARE(columns(wiersz(t, 3)),
             (QStringList{kLampka, shown("Dynamic/spalinowe/SM42/sm42.mmd"), "kabina 1",
                          "sm42_kabina.t3d", "lampka_czuwak_on", "i-czuwak:", "5"}));
    // Cab 2's model is missing altogether, so there is no model or line to name, and the kind's
    // own text says which entry to look at.
    QCOMPARE(
        columns(wiersz(t, 6)),
        (QStringList{QStringLiteral("brak modelu kabiny: popraw wpis cab2model: lub dodaj plik"),
                     shown("Dynamic/spalinowe/SM42/sm42.mmd"), "kabina 2", "", "", "", ""}));
    QVERIFY(sink.texts.empty());

    // The next run fills the same window afresh, and F5 there starts it.
    okno->tabela()->selectionModel()->clearSelection();
    QTest::keyClick(okno->tabela(), Qt::Key_F5);
    QCOMPARE(form.wyniki(), okno);
    QCOMPARE(okno->licznik()->text(),
             QStringLiteral("Sprawdzono 4 pliki pojazdów i 6 modeli. 8 uwag w 3 plikach pojazdów"));
    QCOMPARE(t->model()->rowCount(), 8);

    // Closing the main window takes the results window with it.
    form.close();
    QVERIFY(!okno->isVisible());
  }

  // A run shows where it is a few times a second, not at every file.
  void aRunsProgressComesAtASteadyPace() {
    POSIX_PATHS_ONLY();
    kirsal::test::FakeFileSystem fs;
    fs.add_file("/prog/kirsal.ini", "[sciezka_dostepu]\r\n/gry\r\n");
    // Counting from 100 gives every name three digits, p100 to p159, so the order by name is also
    // the order by number. None of the files names a main model, which makes one finding each.
    for (int i = 0; i < 60; ++i)
      fs.add_file("/gry/Dynamic/p" + std::to_string(100 + i) + ".mmd", "animxprefix: x\r\n");
    RecordingSink sink;
    Form1Options o = on_fake(fs, &sink);
    o.otworz = [](const QString&) {};
    // Each reading of the clock is 10 ms later.
    auto now = std::chrono::steady_clock::time_point();
    // The clock moves on by itself when read, so the result doesn't depend on how fast the machine
    // is. It is captured by reference and has to outlive the form's use of it.
    o.zegar = [&now] { return now += std::chrono::milliseconds(10); };
    Form1 form(o);
    form.zaladuj();
    form.show();
    QStringList titles;
    connect(&form, &QWidget::windowTitleChanged, [&](const QString& t) { titles << t; });
    form.analiza();

    // A caption for each file would make more than sixty; a few a second over this short stretch
    // make between four and ten.
    QVERIFY2(titles.size() >= 4 && titles.size() <= 10, qPrintable(titles.join('|')));
    QCOMPARE(titles.first(), QStringLiteral("Sprawdzanie submodeli wypisanych w mmd (0 / 60)"));
    // The last caption but one, because the end of the run puts the plain caption back. The final
    // count has to be shown even if the interval hasn't passed.
    QCOMPARE(titles[titles.size() - 2],
             QStringLiteral("Sprawdzanie submodeli wypisanych w mmd (60 / 60)"));
    QCOMPARE(
        form.wyniki()->licznik()->text(),
        QStringLiteral("Sprawdzono 60 plików pojazdów i 0 modeli. 60 uwag w 60 plikach pojazdów"));
    form.close();
  }

  void anEmptyDynamicSaysNoVehicleFileWasFound() {
    QTemporaryDir folder;
    // Dynamic exists and has a folder in it but no vehicle file, so the configuration is valid and
    // the run does start.
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("puste/Dynamic/grupa")));
    const QString ini = folder.filePath(QStringLiteral("kirsal.ini"));
    const QString dane = folder.filePath(QStringLiteral("puste"));
    write_file(ini, "[sciezka_dostepu]\r\n" + dane.toUtf8() + "\r\n");
    const QString wynik = folder.filePath(QStringLiteral("wynik.txt"));
    // A result left by an earlier run. A run without findings has to remove it, or the user would
    // take the old lines for new ones.
    write_file(wynik, "Plik: z poprzedniego przebiegu\r\n");
    RecordingSink sink;
    Form1Options o;
    o.folder_programu = folder.path().toStdString();
    o.messages = &sink;
    Form1 form(o);
    form.zaladuj();
    form.show();
    QTest::mouseClick(form.command1(), Qt::LeftButton);
    QVERIFY(!QFile::exists(wynik));
    QVERIFY(form.wyniki());
    QVERIFY(form.wyniki()->isVisible());
    QCOMPARE(form.wyniki()->licznik()->text(),
             QStringLiteral("Sprawdzono 0 plików pojazdów i 0 modeli. Brak uwag."));
    // The count of zero isn't presented as a clean result: the text names the folder that was
    // searched and the setting that chose it.
    QCOMPARE(form.wyniki()->komunikat()->text(),
             QStringLiteral("Nie znaleziono żadnego pliku pojazdu (.mmd) w folderze Dynamic w %1. "
                            "Sprawdź, czy kirsal.ini wskazuje folder danych symulatora (pierwszy "
                            "wiersz po [sciezka_dostepu]).")
                 .arg(folder_in_message(dane)));
    QVERIFY(!form.wyniki()->tabela()->isVisible());
    form.close();
  }

  void aVehicleWithAMissingIncludedFileIsNotFullyChecked() {
    POSIX_PATHS_ONLY();
    kirsal::test::FakeFileSystem fs;
    fs.add_file("/prog/kirsal.ini", "[sciezka_dostepu]\r\n/gry\r\n");
    fs.add_file("/gry/Dynamic/a.mmd", "animxprefix: x\r\n");
    fs.add_file("/gry/Dynamic/b.mmd", "animxprefix: x\r\n");
    // The file is there but reading it fails, a different case from c.mmd, which can be read but
    // includes a file that isn't there.
    fs.read_fails.insert("/gry/Dynamic/b.mmd");
    fs.add_file("/gry/Dynamic/c.mmd", "include brak.inc end\r\n");
    RecordingSink sink;
    Form1Options o = on_fake(fs, &sink);
    Form1 form(o);
    form.zaladuj();
    form.show();
    QTest::mouseClick(form.command1(), Qt::LeftButton);
    OknoWynikow* okno = form.wyniki();
    QVERIFY(okno);
    // Three files were taken up and two of them not read to the end. c.mmd gives no finding for
    // its main model, although none was seen: the entry might stand in the file that is missing.
    QCOMPARE(okno->licznik()->text(),
             QStringLiteral("Sprawdzono 3 pliki pojazdów i 0 modeli; nie w pełni sprawdzono 2 "
                            "pliki pojazdów (ostrzeżenia poniżej). 1 uwaga w 1 pliku pojazdu"));
    QCOMPARE(pliki(okno->tabela()), QStringList{"Dynamic/a.mmd"});
    QListWidget* list = okno->ostrzezenia();
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Nie można odczytać pliku: Dynamic/b.mmd"));
    QCOMPARE(list->item(1)->text(),
             QStringLiteral("Brak pliku dołączanego w Dynamic/c.mmd: Dynamic/brak.inc"));
    // The list of warnings and the table share the room as the user drags them.
    QCOMPARE(okno->podzial()->indexOf(okno->tabela()), 0);
    QVERIFY(okno->podzial()->indexOf(list->parentWidget()) == 1);
    // The list has no cap on its height, which would stop the user from dragging the divider
    // further.
    QVERIFY(list->maximumHeight() > 10000);
    // a.mmd has a finding, so the result is written in spite of the two faulty files.
    QVERIFY(fs.has("/prog/wynik.txt"));
    QVERIFY(sink.texts.empty());
    form.close();
  }

  // A vehicle file or folder dropped on either window is checked on its
  // own, like kirsal-cli's arguments.
  void aDroppedVehicleFileOrFolderIsCheckedOnItsOwn() {
    QTemporaryDir folder;
    RecordingSink sink;
    Form1 form(options(folder, &sink));
    form.zaladuj();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString sm42 = kExamples + QStringLiteral("/instalacja/Dynamic/spalinowe/SM42/sm42.mmd");
    // Sends the two events of a drop straight to the widget. A failed QVERIFY in here leaves only
    // this function, so the test goes on but is marked as failed. The data is a local object,
    // which is enough because sendEvent returns after the event has been handled.
    auto drop = [](QWidget* on, const QStringList& paths) {
      QMimeData mime;
      QList<QUrl> urls;
      for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
      mime.setUrls(urls);
      QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
      QApplication::sendEvent(on, &enter);
      QVERIFY(enter.isAccepted());
      QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
      QApplication::sendEvent(on, &drop);
    };
    drop(&form, {sm42});
    // The run may start after the drop has returned, so the test waits both for the window and for
    // the end of the run.
    QTRY_VERIFY(form.wyniki() && !form.running());
    OknoWynikow* okno = form.wyniki();
    QCOMPARE(okno->licznik()->text(),
             QStringLiteral("Sprawdzono 1 plik pojazdu i 2 modele. 4 uwagi w 1 pliku pojazdu"));
    QFile f(folder.filePath(QStringLiteral("wynik.txt")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The result holds the four findings of this one vehicle, a line each, as if it were the whole
    // installation.
    QCOMPARE(f.readAll().count("\r\n"), 4);
    f.close();

    // A folder this time, and dropped on the results window: both vehicle files in it are checked,
    // and the rows of the earlier drop are replaced.
    drop(okno, {kExamples + QStringLiteral("/instalacja/Dynamic/elektryczne")});
    QTRY_COMPARE(
        okno->licznik()->text(),
        QStringLiteral("Sprawdzono 2 pliki pojazdów i 4 modele. 3 uwagi w 1 pliku pojazdu"));
    // Only the end of the path is compared. It doesn't begin with "Dynamic/", so shown() changes
    // nothing but the separators.
    QVERIFY(pliki(okno->tabela()).first().endsWith(shown("/elektryczne/ET22/et22.mmd")));
    // F5 checks the same again.
    okno->tabela()->selectionModel()->clearSelection();
    QTest::keyClick(okno->tabela(), Qt::Key_F5);
    QCOMPARE(okno->model()->zbior().size(), std::size_t{3});

    // What a run cannot take on its own is said, and nothing runs.
    drop(&form, {kExamples + QStringLiteral("/kirsal.ini")});
    // The refusal comes as a message, and the three findings of the last run stay in the window.
    QTRY_COMPARE(sink.texts.size(), std::size_t{1});
    QCOMPARE(sink.texts[0],
             "To nie jest plik pojazdu (.mmd): " +
                 QDir::toNativeSeparators(kExamples + QStringLiteral("/kirsal.ini")).toStdString());
    QCOMPARE(okno->model()->zbior().size(), std::size_t{3});
    form.close();
  }

  // A fix, then F5 on its rows: the files are read again from the disk, and
  // the result file is what a whole run writes now.
  void checkingAgainWritesTheResultAsAWholeRunWould() {
    // The test edits vehicle and model files, so it works on a copy of the sample. The
    // configuration written here names the copy by its full path.
    QTemporaryDir folder;
    copy_folder(kExamples + QStringLiteral("/instalacja"),
                folder.filePath(QStringLiteral("instalacja")));
    write_file(folder.filePath(QStringLiteral("kirsal.ini")),
               "[sciezka_dostepu]\r\n" + folder.filePath(QStringLiteral("instalacja")).toUtf8() +
                   "\r\n[Poczatki naw plikow kabin pomijanych]\r\nkabina_stara_\r\n");
    RecordingSink sink;
    Form1Options o;
    o.folder_programu = folder.path().toStdString();
    o.messages = &sink;
    o.otworz = [](const QString&) {};
    Form1 form(o);
    form.zaladuj();
    form.show();
    form.analiza();
    OknoWynikow* okno = form.wyniki();
    QVERIFY(okno);
    const QString wynik = folder.filePath(QStringLiteral("wynik.txt"));
    const QByteArray przed = read_file(wynik);
    QCOMPARE(przed.count("\r\n"), 8);

    // The wiper's entry out of ET22's file; SM42's cab model lights its lamp.
    const QString et22 =
        folder.filePath(QStringLiteral("instalacja/Dynamic/elektryczne/ET22/et22.mmd"));
    QByteArray bytes = read_file(et22);
    // Checked before the replacement: if the entry were spelled otherwise, replace() would change
    // nothing and the rest of the test would fail for a reason hard to see.
    QVERIFY(bytes.contains("wiper: wycieraczka mov 0.1 0 1\r\n"));
    write_file(et22, bytes.replace("wiper: wycieraczka mov 0.1 0 1\r\n", ""));
    const QString kabina =
        folder.filePath(QStringLiteral("instalacja/Dynamic/spalinowe/SM42/sm42_kabina.t3d"));
    bytes = read_file(kabina);
    // The lines around the setting are part of the search, because "SelfIllum: false" alone could
    // match other submodels and change them too.
    const QByteArray zgaszona =
        "Name: lampka_czuwak_on\r\nAnim: false\r\nAmbient: 200 200 200\r\n"
        "Diffuse: 200 200 200\r\nSelfIllum: false";
    QVERIFY(bytes.contains(zgaszona));
    QByteArray zapalona = zgaszona;
    write_file(kabina,
               bytes.replace(zgaszona, zapalona.replace("SelfIllum: false", "SelfIllum: true")));

    okno->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(okno));
    QTreeView* t = okno->tabela();
    t->setFocus();
    // One row of each vehicle is enough: F5 checks whole files, so all three rows of ET22 and all
    // four of SM42 are replaced.
    zaznacz(t, {0, 3});  // a row of each
    QTest::keyClick(t, Qt::Key_F5);
    // Seven before is three for ET22 and four for SM42. The wiper's entry counted once for each
    // cab, so removing it takes two away, and the lamp takes one: four are left.
    QCOMPARE(okno->komunikat()->text(),
             QStringLiteral("Ponownie sprawdzono 2 pliki pojazdów: 4 uwagi (przedtem 7). Plik "
                            "wynik.txt zapisano na nowo."));
    QCOMPARE(pliki(t),
             shown({"Dynamic/elektryczne/ET22/et22.mmd", "Dynamic/spalinowe/SM42/sm42.mmd",
                    "Dynamic/spalinowe/SM42/sm42.mmd", "Dynamic/spalinowe/SM42/sm42.mmd",
                    QStringLiteral("Dynamic/wagony/Łódź kolejka/wagon_ląd.mmd")}));
    const QByteArray po = read_file(wynik);
    QCOMPARE(po.count("\r\n"), 5);
    // The wagon wasn't checked again, so its line must be carried over byte for byte. The 2 skips
    // the line break, so that the piece starts at "Plik: ".
    QVERIFY(po.endsWith(przed.mid(przed.lastIndexOf("\r\nPlik: ") + 2)));  // the wagon's line

    // A whole run writes the same bytes.
    t->selectionModel()->clearSelection();
    // With nothing selected F5 reads everything from the disk again, and the file must not differ
    // from the one put together from old and new findings.
    QTest::keyClick(t, Qt::Key_F5);
    QCOMPARE(okno->model()->zbior().size(), std::size_t{5});
    QCOMPARE(read_file(wynik), po);
    QVERIFY(sink.texts.empty());
    form.close();
  }

  void aResultFileThatCannotBeWrittenLeavesTheRowsAsTheyWere() {
    POSIX_PATHS_ONLY();
    kirsal::test::FakeFileSystem fs;
    fs.add_file("/prog/kirsal.ini", "[sciezka_dostepu]\r\n/gry\r\n");
    fs.add_file("/gry/Dynamic/a.mmd", "animxprefix: x\r\n");
    RecordingSink sink;
    Form1Options o = on_fake(fs, &sink);
    Form1 form(o);
    form.zaladuj();
    form.analiza();
    OknoWynikow* okno = form.wyniki();
    QVERIFY(okno);
    // The bytes of the first run, kept to show that the failed writing leaves the result file
    // whole.
    const std::string wynik = fs.bytes("/prog/wynik.txt");
    fs.add_file("/gry/Dynamic/a.mmd", "models: a.t3d\r\n");              // mended
    // The lock is on the temporary file the result is written through, not on wynik.txt itself.
    fs.locked.insert(kirsal::temporary_result_path("/prog/wynik.txt"));  // another run writes it
    form.sprawdz_ponownie({"/gry/Dynamic/a.mmd"});
    QCOMPARE(sink.texts, std::vector<std::string>{kirsal::result_fault_message(
                             kirsal::ResultFault::kInUse, "/prog/wynik.txt")});
    // a.mmd is in order on the disk by now, yet its row stays: the window must agree with the
    // result file, and that still has the old line.
    QCOMPARE(okno->model()->zbior().size(), std::size_t{1});
    QCOMPARE(fs.bytes("/prog/wynik.txt"), wynik);
    form.close();
  }

  void accessKeysPressTheButtons() {
    QTemporaryDir folder;
    RecordingSink sink;
    Form1 form(options(folder, &sink));
    form.zaladuj();
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    bool help_opened = false;
    // Set up before the key is pressed, because the help window may hold the program in its own
    // event loop. The timer goes on firing in that loop, finds the window and closes it.
    QTimer::singleShot(0, &form, [&] {
      QTimer* poll = new QTimer(&form);
      poll->setInterval(5);
      connect(poll, &QTimer::timeout, [&, poll] {
        if (form.frmhelp()) {
          help_opened = true;
          // Stopped before the window is closed, so that it can't fire again while the help window
          // is going away.
          poll->stop();
          form.frmhelp()->reject();
        }
      });
      poll->start();
    });
    // An access key presses its button the way a click does, a moment later.
    QTest::keyClick(form.windowHandle(), Qt::Key_P, Qt::AltModifier);
    QTRY_VERIFY(help_opened);
    // The help window has to be gone before the next key, which is meant for the main window.
    QTRY_VERIFY(!form.frmhelp());
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(form.windowHandle(), Qt::Key_A, Qt::AltModifier);
    QTRY_VERIFY(form.wyniki() && !form.running());
    QCOMPARE(form.wyniki()->model()->zbior().size(), std::size_t{8});
    form.close();
  }

  void anUnusableConfigurationLeavesTheOldResultAlone() {
    QTemporaryDir folder;
    // A folder that doesn't exist, so the configuration is refused while it is being loaded,
    // before any run.
    write_file(folder.filePath(QStringLiteral("kirsal.ini")),
               "[sciezka_dostepu]\r\nnie/ma/takiego\r\n");
    const QString wynik = folder.filePath(QStringLiteral("wynik.txt"));
    write_file(wynik, "stary\r\n");
    RecordingSink sink;
    Form1Options o;
    o.folder_programu = folder.path().toStdString();
    o.messages = &sink;
    Form1 form(o);
    form.zaladuj();
    form.show();
    QCOMPARE(sink.texts, std::vector<std::string>{
                             "Brak podkatalogu DYNAMIC. Szukano w folderze: " +
                             folder_in_message(QStringLiteral("nie/ma/takiego")).toStdString()});
    QVERIFY(!form.command1()->isEnabled());
    // A click, the access key and Return: with the button disabled, none of the three may start a
    // run or open the results window.
    QTest::mouseClick(form.command1(), Qt::LeftButton);
    QTest::keyClick(&form, Qt::Key_A, Qt::AltModifier);
    QTest::keyClick(form.command1(), Qt::Key_Return);
    QVERIFY(!form.wyniki());
    QFile f(wynik);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The run that would have replaced or removed the old result never began, so the file is the
    // same to the byte.
    QCOMPARE(f.readAll(), QByteArray("stary\r\n"));
  }

  // Last: from here on Qt's own texts are Polish in this program.
  void qtsOwnTextsArePolishWhereTheTranslationsAreInstalled() {
    if (!kirsal::ui::polskie_teksty_qt()) QSKIP("Qt's translations are not installed");
    // The help text's menu, and the filter's.
    kirsal::ui::LayoutKeeper keeper;
    // The help window takes the keeper from outside, so the keeper is declared first and is
    // destroyed after it.
    kirsal::ui::Frmhelp help(keeper);
    OknoWynikow okno([](const QString&) {});
    // A tab separates the text of an action from its shortcut, as Qt itself writes it, so both are
    // compared at once.
    const std::pair<QWidget*, QStringList> cases[] = {
        {help.text1(),
         {QStringLiteral("S&kopiuj\tCtrl+C"), QStringLiteral("Zaznacz wszystko\tCtrl+A")}},
        {okno.filtr_tekstu(),
         {QStringLiteral("&Cofnij\tCtrl+Z"), QStringLiteral("&Przywróć\tCtrl+Y"),
          QStringLiteral("W&ytnij\tCtrl+X"), QStringLiteral("S&kopiuj\tCtrl+C"),
          QStringLiteral("&Wklej\tCtrl+V"), QStringLiteral("Usuń"),
          QStringLiteral("Zaznacz wszystko\tCtrl+A")}},
    };
    for (const auto& [widget, expected] : cases) {
      // createStandardContextMenu() hands the menu over to the caller, so it is freed here. Each
      // widget fits one of the two casts; if neither fitted, the check below would stop the test.
      std::unique_ptr<QMenu> menu;
      if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        menu.reset(edit->createStandardContextMenu());
      if (auto* line = qobject_cast<QLineEdit*>(widget))
        menu.reset(line->createStandardContextMenu());
      QVERIFY(menu);
      QStringList texts;
      for (QAction* a : menu->actions())
        if (!a->isSeparator()) texts << a->text();
      QCOMPARE(texts, expected);
    }
  }

  // The window says which rules a run used; its one action runs again under
  // the other set, which stays for this launch.
  void theRulesAreShownAndTheOtherSetIsOneActionAway() {
    POSIX_PATHS_ONLY();
    kirsal::test::FakeFileSystem fs;
    fs.add_folder("/prog/");
    fs.add_file("/prog/kirsal.ini", "[sciezka_dostepu]\r\n/gry\r\n");
    // The cab names one lamp, radio, while its model holds only radio_on. The main model is found,
    // so the lamp is the one thing the two sets of rules can judge differently.
    fs.add_file("/gry/Dynamic/lok/lok.mmd",
                "models: m.t3d\r\ncab1definition: 0 0 0 0 0 0\r\ncab1model: k.t3d\r\n"
                "i-radio: radio\r\n");
    fs.add_file("/gry/Dynamic/lok/m.t3d", "name: pudlo\r\n");
    fs.add_file("/gry/Dynamic/lok/k.t3d", "name: radio_on\r\n");
    RecordingSink sink;
    Form1Options o = on_fake(fs, &sink);
    o.otworz = [](const QString&) {};
    Form1 form(o);
    form.zaladuj();
    form.show();
    form.analiza();
    OknoWynikow* okno = form.wyniki();
    QVERIFY(okno);
    QCOMPARE(okno->reguly()->text(), QStringLiteral("Reguły: klasyczne"));
    QCOMPARE(okno->inne_reguly()->text(), QStringLiteral("Sprawdź reg&ułami symulatora"));
    QCOMPARE(okno->model()->zbior().size(), std::size_t{1});  // the lamp's _off

    // The button starts a new run at once and then offers the way back, so its text changes
    // together with the label.
    QTest::mouseClick(okno->inne_reguly(), Qt::LeftButton);
    QCOMPARE(okno->reguly()->text(), QStringLiteral("Reguły: symulatora"));
    QCOMPARE(okno->inne_reguly()->text(), QStringLiteral("Sprawdź reg&ułami klasycznymi"));
    QCOMPARE(okno->model()->zbior().size(), std::size_t{0});  // one state is enough
    // No findings under these rules, so the result of the first run is removed.
    QVERIFY(!fs.has("/prog/wynik.txt"));
    // The configuration is unchanged to the byte: the choice isn't saved to it.
    QCOMPARE(fs.bytes("/prog/kirsal.ini"), std::string("[sciezka_dostepu]\r\n/gry\r\n"));

    QTest::mouseClick(form.command1(), Qt::LeftButton);  // "Analiza" keeps the set chosen
    QCOMPARE(okno->reguly()->text(), QStringLiteral("Reguły: symulatora"));
    // Going back brings the lamp's finding back, and with it the result file.
    QTest::mouseClick(okno->inne_reguly(), Qt::LeftButton);
    QCOMPARE(okno->reguly()->text(), QStringLiteral("Reguły: klasyczne"));
    QVERIFY(fs.has("/prog/wynik.txt"));
    form.close();
  }

 private:
  // A failed QVERIFY in here leaves just this function and the test goes on, marked as failed.
  // Opening for writing cuts an existing file to nothing first, and the file is closed when f goes
  // out of scope.
  static void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  static QByteArray read_file(const QString& path) {
    QFile f(path);
    // A file that can't be opened gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  static void copy_folder(const QString& from, const QString& to) {
    // Only files are listed, at every depth, so an empty folder isn't copied.
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      // The part of the path below `from` is put after `to`; neither may end in a separator unless
      // both do, or the names would run together.
      const QString target = to + file.mid(from.size());
      // QFile::copy doesn't create folders, so the target's folder is made first. It doesn't
      // overwrite either, so the target has to be new.
      QVERIFY(QDir().mkpath(QFileInfo(target).path()));
      QVERIFY(QFile::copy(file, target));
    }
  }

  // A program in /prog, reading `fs`.
  static Form1Options on_fake(kirsal::test::FakeFileSystem& fs, kirsal::MessageSink* sink) {
    // The options hold pointers to the files and the sink, so both have to outlive the form. The
    // result is then looked for at /prog/wynik.txt.
    Form1Options o;
    o.folder_programu = "/prog";
    o.fs = &fs;
    o.messages = sink;
    return o;
  }

  // The sample's configuration; the result file in `folder`.
  static Form1Options options(const QTemporaryDir& folder, kirsal::MessageSink* sink) {
    Form1Options o;
    o.folder_programu = folder.path().toStdString();
    // The sample's configuration is read where it stands, while the result goes to the temporary
    // folder. The opening of paths does nothing, so no file manager is started.
    o.plik_ini = (kExamples + QStringLiteral("/kirsal.ini")).toStdString();
    o.plik_wyniku = folder.filePath(QStringLiteral("wynik.txt")).toStdString();
    o.messages = sink;
    o.otworz = [](const QString&) {};
    return o;
  }
};

QTEST_MAIN(ResultsWindowTest)
#include "results_window_test.moc"
