// The results window, alone and as a run of the main window opens it, offscreen.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "run/observer.h"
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
using kirsal::ui::OknoWynikow;
using kirsal::ui::WynikiRunu;

namespace {

// The sample installation: its configuration names it relative to this folder.
const QString kExamples = QStringLiteral(KIRSAL_EXAMPLES);

class RecordingSink : public kirsal::MessageSink {
 public:
  void show_message(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

Uwaga uwaga(RodzajUwagi r, const char* kat, const char* mmd, const char* model,
            const char* submodel = "", const char* klucz = "") {
  return Uwaga{r, kat, mmd, model, submodel, klucz};
}

// Six findings in the result file's order: three vehicles of one folder share
// one model's fault (one of them spells the model in capitals), and two
// vehicles without a main model are each their own.
WynikiRunu szesc_uwag() {
  WynikiRunu w;
  w.sciezka_dostepu = "/gry/";
  w.plik_wyniku = "/prog/wynik.txt";
  w.uwagi = {
      uwaga(RodzajUwagi::kBrakSubmodelu, "/gry/Dynamic/wagony/", "a.mmd", "wagon.t3d", "drzwi",
            "x"),
      uwaga(RodzajUwagi::kSelfIllumFalse, "/gry/Dynamic/lok/", "lok.mmd", "kab.t3d", "lampka_on"),
      uwaga(RodzajUwagi::kBrakSubmodelu, "/gry/Dynamic/wagony/", "b.mmd", "WAGON.t3d", "drzwi",
            "x"),
      uwaga(RodzajUwagi::kBrakModeluGlownego, "/gry/Dynamic/wagony/", "c.mmd", ""),
      uwaga(RodzajUwagi::kBrakSubmodelu, "/gry/Dynamic/wagony/", "d.mmd", "wagon.t3d", "drzwi",
            "x"),
      uwaga(RodzajUwagi::kBrakModeluGlownego, "/gry/Dynamic/wagony/", "e.mmd", ""),
  };
  return w;
}

QStringList columns(const QTreeWidgetItem* item) {
  QStringList out;
  for (int c = 0; c < item->columnCount(); ++c) out << item->text(c);
  return out;
}

QStringList first_column(const QTreeWidget* tree) {
  QStringList out;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) out << tree->topLevelItem(i)->text(0);
  return out;
}

}  // namespace

class ResultsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(QDir::setCurrent(kExamples));
  }

  void counterUsesPolishPluralForms_data() {
    QTest::addColumn<int>("uwagi");
    QTest::addColumn<int>("pliki");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << 1 << QStringLiteral("1 uwaga w 1 pliku pojazdu");
    QTest::newRow("2") << 2 << 1 << QStringLiteral("2 uwagi w 1 pliku pojazdu");
    QTest::newRow("5") << 5 << 2 << QStringLiteral("5 uwag w 2 plikach pojazdów");
    QTest::newRow("12") << 12 << 12 << QStringLiteral("12 uwag w 12 plikach pojazdów");
    QTest::newRow("22") << 22 << 3 << QStringLiteral("22 uwagi w 3 plikach pojazdów");
    QTest::newRow("114") << 114 << 21 << QStringLiteral("114 uwag w 21 plikach pojazdów");
    QTest::newRow("2623") << 2623 << 900 << QStringLiteral("2623 uwagi w 900 plikach pojazdów");
  }

  void counterUsesPolishPluralForms() {
    QFETCH(int, uwagi);
    QFETCH(int, pliki);
    QFETCH(QString, text);
    QCOMPARE(kirsal::ui::tekst_licznika(uwagi, pliki), text);
  }

  void rowsShowNamesAsTheResultFileDoes() {
    // Control characters escaped, so that a row is one line; a folder name
    // in Windows-1250 bytes read in the code page. Opening still takes the
    // folder as it is on the disk.
    QString opened;
    OknoWynikow okno([&](const QString& path) { opened = path; });
    WynikiRunu w;
    w.sciezka_dostepu = "/gry/";
    w.codec = &kirsal::test::cp1250();
    w.uwagi = {
        uwaga(RodzajUwagi::kBrakSubmodelu, "/gry/Dynamic/\x1b[31m/", "a\r\nb.mmd", "m\x07.t3d",
              "drzwi\x1b]0;X", "ruch\x7f:"),
        uwaga(RodzajUwagi::kBrakModeluGlownego, "/gry/Dynamic/\xa3\xf3\x64\x9f/", "c.mmd", "")};
    w.ostrzezenia = {"Nie można odczytać pliku: /gry/Dynamic/\xa3\xf3\x64\x9f/\x1b.t3d"};
    okno.pokaz_wyniki(w);
    QTreeWidget* t = okno.tabela();
    QCOMPARE(t->topLevelItemCount(), 2);
    QCOMPARE(columns(t->topLevelItem(0)),
             (QStringList{"Dynamic/\\x1b[31m/a\\x0d\\x0ab.mmd", "m\\x07.t3d", "drzwi\\x1b]0;X",
                          "ruch\\x7f:", "Brak submodelu"}));
    QCOMPARE(t->topLevelItem(1)->text(0), QStringLiteral("Dynamic/Łódź/c.mmd"));
    QCOMPARE(okno.ostrzezenia()->item(0)->text(),
             QStringLiteral("Nie można odczytać pliku: /gry/Dynamic/Łódź/\\x1b.t3d"));
    t->setCurrentItem(t->topLevelItem(0));
    QTest::keyClick(t, Qt::Key_Return);
    QCOMPARE(opened, QString::fromStdString("/gry/Dynamic/\x1b[31m/"));
  }

  void rowsKeepTheResultOrderAndGroupOneModelsFault() {
    OknoWynikow okno([](const QString&) {});
    okno.pokaz_wyniki(szesc_uwag());
    QCOMPARE(okno.windowTitle(), QStringLiteral("Wyniki analizy"));
    QCOMPARE(okno.licznik()->text(), QStringLiteral("6 uwag w 6 plikach pojazdów"));
    QVERIFY(okno.komunikat()->isHidden());
    QVERIFY(okno.ostrzezenia()->isHidden());

    QTreeWidget* t = okno.tabela();
    QCOMPARE(t->headerItem()->text(0), QStringLiteral("Plik pojazdu"));
    QCOMPARE(columns(t->headerItem()),
             (QStringList{"Plik pojazdu", "Model", "Submodel", "Wpis mmd", "Rodzaj"}));
    QCOMPARE(t->topLevelItemCount(), 4);
    // The group stands where its first finding stands.
    QCOMPARE(columns(t->topLevelItem(0)), (QStringList{"3 uwagi w 3 plikach pojazdów", "wagon.t3d",
                                                       "drzwi", "x", "Brak submodelu"}));
    QCOMPARE(columns(t->topLevelItem(1)),
             (QStringList{"Dynamic/lok/lok.mmd", "kab.t3d", "lampka_on", "",
                          QStringLiteral("SelfIllum na False")}));
    QCOMPARE(columns(t->topLevelItem(2)), (QStringList{"Dynamic/wagony/c.mmd", "", "", "",
                                                       QStringLiteral("Brak modelu głównego")}));
    QCOMPARE(t->topLevelItem(3)->text(0), QStringLiteral("Dynamic/wagony/e.mmd"));
    for (int i = 1; i < 4; ++i) QCOMPARE(t->topLevelItem(i)->childCount(), 0);

    const QTreeWidgetItem* group = t->topLevelItem(0);
    QCOMPARE(group->childCount(), 3);
    QCOMPARE(columns(group->child(1)),
             (QStringList{"Dynamic/wagony/b.mmd", "WAGON.t3d", "drzwi", "x", "Brak submodelu"}));
    QCOMPARE(group->child(0)->text(0), QStringLiteral("Dynamic/wagony/a.mmd"));
    QCOMPARE(group->child(2)->text(0), QStringLiteral("Dynamic/wagony/d.mmd"));
    QVERIFY(!group->isExpanded());
  }

  void filterByKindAndText_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("counter");
    const QString all = QStringLiteral("6 uwag w 6 plikach pojazdów");
    QTest::newRow("main model") << 1 << QString()
                                << QStringList{"Dynamic/wagony/c.mmd", "Dynamic/wagony/e.mmd"}
                                << all + QStringLiteral("; pokazane: 2");
    QTest::newRow("cab model") << 2 << QString() << QStringList{}
                               << all + QStringLiteral("; pokazane: 0");
    QTest::newRow("submodel") << 3 << QString()
                              << QStringList{QStringLiteral("3 uwagi w 3 plikach pojazdów")}
                              << all + QStringLiteral("; pokazane: 3");
    QTest::newRow("lamp") << 4 << QString() << QStringList{"Dynamic/lok/lok.mmd"}
                          << all + QStringLiteral("; pokazane: 1");
    // Text in any letter case, in any column; a group of one is a plain row.
    QTest::newRow("text in a path")
        << 0 << QStringLiteral("B.MMD") << QStringList{"Dynamic/wagony/b.mmd"}
        << all + QStringLiteral("; pokazane: 1");
    QTest::newRow("text in a kind")
        << 0 << QStringLiteral("selfillum") << QStringList{"Dynamic/lok/lok.mmd"}
        << all + QStringLiteral("; pokazane: 1");
    QTest::newRow("kind and text")
        << 1 << QStringLiteral("e.mmd") << QStringList{"Dynamic/wagony/e.mmd"}
        << all + QStringLiteral("; pokazane: 1");
    QTest::newRow("blanks only") << 0 << QStringLiteral("  ") << QStringList{} << all;
  }

  void filterByKindAndText() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QFETCH(QString, counter);
    OknoWynikow okno([](const QString&) {});
    okno.pokaz_wyniki(szesc_uwag());
    QCOMPARE(okno.filtr_rodzaju()->count(), 5);
    QCOMPARE(okno.filtr_rodzaju()->itemText(4), QStringLiteral("Zły SelfIllum lampki"));
    okno.filtr_rodzaju()->setCurrentIndex(kind);
    QTest::keyClicks(okno.filtr_tekstu(), text);
    if (!text.trimmed().isEmpty() || kind != 0) {
      QCOMPARE(first_column(okno.tabela()), rows);
    } else {
      QCOMPARE(okno.tabela()->topLevelItemCount(), 4);
    }
    QCOMPARE(okno.licznik()->text(), counter);

    // Cleared, everything is back.
    okno.filtr_rodzaju()->setCurrentIndex(0);
    okno.filtr_tekstu()->clear();
    QCOMPARE(okno.tabela()->topLevelItemCount(), 4);
    QCOMPARE(okno.licznik()->text(), QStringLiteral("6 uwag w 6 plikach pojazdów"));
  }

  void aRunWithoutFindingsSaysSoAndListsUnreadableFiles() {
    OknoWynikow okno([](const QString&) {});
    WynikiRunu w;
    w.plik_wyniku = "/prog/wynik.txt";
    w.ostrzezenia = {"Nie można odczytać pliku: /gry/Dynamic/x.mmd"};
    okno.pokaz_wyniki(w);
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    QVERIFY(okno.komunikat()->isVisible());
    QCOMPARE(okno.komunikat()->text(),
             QStringLiteral("Nie znaleziono żadnych uwag, więc nie ma pliku wynik.txt."));
    QVERIFY(!okno.tabela()->isVisible());
    QVERIFY(!okno.filtr_tekstu()->isVisible());
    QVERIFY(!okno.otworz_wynik()->isEnabled());
    QVERIFY(okno.ostrzezenia()->isVisible());
    QCOMPARE(okno.findChild<QLabel*>(QStringLiteral("Ostrzezenia"))->text(),
             QStringLiteral("Ostrzeżenia (1), na przykład pliki, których nie udało się odczytać:"));
    QCOMPARE(okno.ostrzezenia()->count(), 1);
    QCOMPARE(okno.ostrzezenia()->item(0)->text(),
             QStringLiteral("Nie można odczytać pliku: /gry/Dynamic/x.mmd"));
  }

  void rowsAndButtonsOpenFoldersAndTheResultFile() {
    QStringList opened;
    OknoWynikow okno([&](const QString& path) { opened << path; });
    okno.pokaz_wyniki(szesc_uwag());
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    QTreeWidget* t = okno.tabela();
    t->setFocus();

    // Enter on a group's row opens and closes it.
    QCOMPARE(t->currentItem(), t->topLevelItem(0));
    QTest::keyClick(t, Qt::Key_Return);
    QVERIFY(t->topLevelItem(0)->isExpanded());
    QTest::keyClick(t, Qt::Key_Enter);
    QVERIFY(!t->topLevelItem(0)->isExpanded());
    QVERIFY(opened.isEmpty());

    // Enter on a finding's row opens its vehicle's folder, and so does a double click.
    t->setCurrentItem(t->topLevelItem(1));
    QTest::keyClick(t, Qt::Key_Return);
    QCOMPARE(opened, QStringList{"/gry/Dynamic/lok/"});
    t->topLevelItem(0)->setExpanded(true);
    const QRect child = t->visualItemRect(t->topLevelItem(0)->child(2));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, child.center());
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, child.center());
    QCOMPARE(opened, (QStringList{"/gry/Dynamic/lok/", "/gry/Dynamic/wagony/"}));

    opened.clear();
    QCOMPARE(okno.otworz_wynik()->text(), QStringLiteral("Otwórz &wynik.txt"));
    okno.otworz_wynik()->setFocus();
    QTest::keyClick(okno.otworz_wynik(), Qt::Key_Return);
    okno.otworz_folder_wyniku()->click();
    QCOMPARE(opened, (QStringList{"/prog/wynik.txt", "/prog"}));

    okno.zamknij()->setFocus();
    QTest::keyClick(okno.zamknij(), Qt::Key_Enter);
    QVERIFY(!okno.isVisible());
  }

  void aRunOnTheSampleOpensTheResultsBesideTheMainWindow() {
    QTemporaryDir folder;
    RecordingSink sink;
    Form1 form(options(folder, &sink));
    form.zaladuj();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!form.wyniki());

    QStringList titles, labels;
    QTimer probe;
    probe.setInterval(0);
    connect(&probe, &QTimer::timeout, [&] {
      if (!form.running()) return;
      if (!titles.contains(form.windowTitle())) titles << form.windowTitle();
      labels << form.label2()->text();
    });
    probe.start();
    // Enter on the focused "Analiza" starts the run.
    QCOMPARE(QApplication::focusWidget(), form.command1());
    QTest::keyClick(form.command1(), Qt::Key_Return);
    probe.stop();

    // The caption counts the files; the labels keep their own texts.
    QVERIFY(titles.contains(QStringLiteral("Sprawdzanie submodeli wypisanych w mmd (2 / 4)")));
    for (const QString& l : labels)
      QVERIFY(l.isEmpty() || l.startsWith(QStringLiteral("Czytam plik: ")));
    QCOMPARE(form.windowTitle(), QStringLiteral("Sprawdzanie submodeli wypisanych w mmd"));
    QCOMPARE(QApplication::focusWidget(), form.command1());

    OknoWynikow* okno = form.wyniki();
    QVERIFY(okno);
    QVERIFY(QTest::qWaitForWindowExposed(okno));
    QVERIFY(!okno->isModal());
    QVERIFY(okno->frameGeometry().left() > form.frameGeometry().right() ||
            okno->frameGeometry().right() < form.frameGeometry().left());
    QCOMPARE(okno->licznik()->text(), QStringLiteral("8 uwag w 3 plikach pojazdów"));
    QTreeWidget* t = okno->tabela();
    QCOMPARE(first_column(t),
             (QStringList{"Dynamic/elektryczne/ET22/et22.mmd", "2 uwagi w 1 pliku pojazdu",
                          "Dynamic/spalinowe/SM42/sm42.mmd", "Dynamic/spalinowe/SM42/sm42.mmd",
                          "Dynamic/spalinowe/SM42/sm42.mmd", "Dynamic/spalinowe/SM42/sm42.mmd",
                          QStringLiteral("Dynamic/wagony/Łódź kolejka/wagon_ląd.mmd")}));
    QCOMPARE(columns(t->topLevelItem(1)),
             (QStringList{"2 uwagi w 1 pliku pojazdu", "et22_kabina.t3d", "wycieraczka",
                          "wiper:", "Brak submodelu"}));
    QCOMPARE(t->topLevelItem(1)->childCount(), 2);
    QVERIFY(sink.texts.empty());

    // The next run fills the same window afresh.
    QTest::mouseClick(form.command1(), Qt::LeftButton);
    QCOMPARE(form.wyniki(), okno);
    QCOMPARE(okno->licznik()->text(), QStringLiteral("8 uwag w 3 plikach pojazdów"));
    QCOMPARE(t->topLevelItemCount(), 7);

    // Closing the main window takes the results window with it.
    form.close();
    QVERIFY(!okno->isVisible());
  }

  void aRunWithoutFindingsShowsTheMessage() {
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("puste/Dynamic/grupa")));
    const QString ini = folder.filePath(QStringLiteral("kirsal.ini"));
    write_file(
        ini, "[sciezka_dostepu]\r\n" + folder.filePath(QStringLiteral("puste")).toUtf8() + "\r\n");
    const QString wynik = folder.filePath(QStringLiteral("wynik.txt"));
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
    QCOMPARE(form.wyniki()->komunikat()->text(),
             QStringLiteral("Nie znaleziono żadnych uwag, więc nie ma pliku wynik.txt."));
    QVERIFY(!form.wyniki()->tabela()->isVisible());
    form.close();
  }

  void theRunsWarningsAreListedBesideItsFindings() {
    kirsal::test::FakeFileSystem fs;
    fs.add_file("/prog/kirsal.ini", "[sciezka_dostepu]\r\n/gry\r\n");
    fs.add_file("/gry/Dynamic/a.mmd", "animxprefix: x\r\n");
    fs.add_file("/gry/Dynamic/b.mmd", "animxprefix: x\r\n");
    fs.read_fails.insert("/gry/Dynamic/b.mmd");
    RecordingSink sink;
    Form1Options o;
    o.folder_programu = "/prog";
    o.fs = &fs;
    o.messages = &sink;
    Form1 form(o);
    form.zaladuj();
    form.show();
    QTest::mouseClick(form.command1(), Qt::LeftButton);
    OknoWynikow* okno = form.wyniki();
    QVERIFY(okno);
    QCOMPARE(okno->licznik()->text(), QStringLiteral("1 uwaga w 1 pliku pojazdu"));
    QCOMPARE(first_column(okno->tabela()), QStringList{"Dynamic/a.mmd"});
    QCOMPARE(okno->ostrzezenia()->count(), 1);
    QCOMPARE(okno->ostrzezenia()->item(0)->text(),
             QStringLiteral("Nie można odczytać pliku: /gry/Dynamic/b.mmd"));
    QVERIFY(fs.has("/prog/wynik.txt"));
    QVERIFY(sink.texts.empty());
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
    QTimer::singleShot(0, &form, [&] {
      QTimer* poll = new QTimer(&form);
      poll->setInterval(5);
      connect(poll, &QTimer::timeout, [&, poll] {
        if (form.frmhelp()) {
          help_opened = true;
          poll->stop();
          form.frmhelp()->reject();
        }
      });
      poll->start();
    });
    // An access key presses its button the way a click does, a moment later.
    QTest::keyClick(form.windowHandle(), Qt::Key_P, Qt::AltModifier);
    QTRY_VERIFY(help_opened);
    QTRY_VERIFY(!form.frmhelp());
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(form.windowHandle(), Qt::Key_A, Qt::AltModifier);
    QTRY_VERIFY(form.wyniki() && !form.running());
    QCOMPARE(form.wyniki()->licznik()->text(), QStringLiteral("8 uwag w 3 plikach pojazdów"));
    form.close();
  }

  void anUnusableConfigurationLeavesTheOldResultAlone() {
    QTemporaryDir folder;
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
                             "Brak podkatalogu DYNAMIC. Szukano w folderze: nie/ma/takiego/"});
    QVERIFY(!form.command1()->isEnabled());
    QTest::mouseClick(form.command1(), Qt::LeftButton);
    QTest::keyClick(&form, Qt::Key_A, Qt::AltModifier);
    QTest::keyClick(form.command1(), Qt::Key_Return);
    QVERIFY(!form.wyniki());
    QFile f(wynik);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("stary\r\n"));
  }

  // Last: from here on Qt's own texts are Polish in this program.
  void qtsOwnTextsArePolishWhereTheTranslationsAreInstalled() {
    if (!kirsal::ui::polskie_teksty_qt()) QSKIP("Qt's translations are not installed");
    // The help text's menu, and the filter's.
    kirsal::ui::LayoutKeeper keeper;
    kirsal::ui::Frmhelp help(keeper);
    OknoWynikow okno([](const QString&) {});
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

 private:
  static void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // The sample's configuration; the result file in `folder`.
  static Form1Options options(const QTemporaryDir& folder, kirsal::MessageSink* sink) {
    Form1Options o;
    o.folder_programu = folder.path().toStdString();
    o.plik_ini = (kExamples + QStringLiteral("/kirsal.ini")).toStdString();
    o.plik_wyniku = folder.filePath(QStringLiteral("wynik.txt")).toStdString();
    o.messages = sink;
    o.otworz = [](const QString&) {};
    return o;
  }
};

QTEST_MAIN(ResultsWindowTest)
#include "results_window_test.moc"
