// The main window and the help window as the user meets them, offscreen.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "run/config.h"
#include "run/observer.h"
#include "test_support.h"
#include "ui/form1.h"
#include "ui/frmhelp.h"
#include "ui/help_text.h"
#include "ui/twips.h"
#include "ui/widgets.h"

using kirsal::ui::Form1;
using kirsal::ui::Form1Options;
using kirsal::ui::Frmhelp;

namespace {

// The fixture folder: configurations name their installations relative to it.
const QString kData = QStringLiteral(KIRSAL_UI_TEST_DATA);

// The expected files are written with "/"; the program uses the platform's
// separator, and on Windows spells the data folder's "dynamic" its own way.
QByteArray native(QByteArray bytes) {
#ifdef _WIN32
  // The folder name has to be replaced first: once the slashes are turned into backslashes,
  // "/Dynamic/" no longer occurs in the bytes and the replacement would find nothing.
  bytes.replace("/Dynamic/", "/dynamic/");
  bytes.replace('/', '\\');
#endif
  return bytes;
}

// A file that cannot be opened yields "<missing: path>" instead of an empty array, so a comparison
// tells a missing file from an empty one and prints the path. Some tests compare against this
// marker to prove that a file does not exist yet.
QByteArray read_all(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing: ") + path.toUtf8() + ">";
  return f.readAll();
}

// Runs `action` on the next modal window to open (polled, so it also finds
// one opened from inside a nested event loop). The poll ends with `owner`.
void on_next_modal(QObject* owner, std::function<void(QWidget*)> action) {
  // As a child of `owner`, the timer dies with the form if no modal window ever opens. That
  // matters because callers' actions capture locals of the test by reference.
  auto* timer = new QTimer(owner);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // The timer is stopped before the action runs, since an action may spin the event loop
      // itself (one waits 50 ms with the modal still open) and a second timeout would run it
      // again. Deletion is deferred because the timer is still emitting the signal that called
      // this lambda.
      timer->stop();
      timer->deleteLater();
      action(modal);
    }
  });
  timer->start();
}

// A copy of what the message box showed, taken while it is open. The box is gone by the time the
// test compares the values.
struct MessageRecord {
  QString title, text;
  bool no_icon = false;
  bool ok_only = false;
  bool main_window_visible = false;
};

}  // namespace

// Each private slot is a test of its own, except initTestCase, which QtTest calls once before the
// others, and the slots ending in _data, which supply the rows for the test of the same name.
class WindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Many tests close or destroy the only visible window. With the default setting Qt would then
    // ask the application to quit, which would disturb the event loops of later tests.
    QApplication::setQuitOnLastWindowClosed(false);
    // The configurations give relative paths such as "zamykanie/Dynamic", which resolve only while
    // the current directory is the fixture folder.
    QVERIFY(QDir::setCurrent(kData));
  }

  void startUpShowsConfigurationMessageFirst_data() {
    QTest::addColumn<QByteArray>("ini");  // empty: no file at all
    QTest::addColumn<QString>("message");
    QTest::newRow("no file") << QByteArray() << QStringLiteral("Brak pliku kirsal.ini");
    // The file has 9 bytes and still counts as empty: a lone section header carries no
    // configuration.
    QTest::newRow("9 bytes") << QByteArray("[sciezka]")
                             << QStringLiteral("Plik kirsal.ini jest pusty.");
    // The length is given explicitly because the text contains zero bytes, at which the
    // one-argument constructor would stop. It is 2 bytes of byte order mark plus 9 characters of 2
    // bytes each, 20 in all.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE[\0s\0c\0i\0e\0z\0k\0a\0]\0", 20)
                            << QString::fromUtf8(kirsal::kMsgIniUtf16);
    // The configured path already ends in Dynamic, and the program looks for a Dynamic folder
    // inside the path it is given. The message repeats the path as configured, with the platform's
    // separator appended.
    QTest::newRow("no Dynamic folder")
        << QByteArray("[sciezka_dostepu]\r\nzamykanie/Dynamic\r\n")
        << QStringLiteral("Brak podkatalogu DYNAMIC. Szukano w folderze: zamykanie/Dynamic") +
               QDir::separator();
  }

  void startUpShowsConfigurationMessageFirst() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, message);
    QTemporaryDir folder;
    if (!ini.isEmpty()) write_file(folder.filePath(QStringLiteral("kirsal.ini")), ini);

    // No message sink is passed, so the form shows a real QMessageBox instead of handing the text
    // to a recorder.
    Form1 form(in_folder(folder.path()));
    MessageRecord seen;
    int boxes = 0;
    // The poll must be set up before zaladuj is called: the box blocks that call, and only the
    // timer running in the box's own event loop can press OK and let it return.
    on_next_modal(&form, [&](QWidget* modal) {
      ++boxes;
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box);
      seen.title = box->windowTitle();
      seen.text = box->text();
      seen.no_icon = box->icon() == QMessageBox::NoIcon;
      seen.ok_only = box->standardButtons() == QMessageBox::Ok;
      seen.main_window_visible = form.isVisible();
      box->button(QMessageBox::Ok)->click();
    });
    form.zaladuj();

    // The action runs at most once, so this count proves that a box did open; otherwise the record
    // would just hold its defaults.
    QCOMPARE(boxes, 1);
    QCOMPARE(seen.text, message);
    QCOMPARE(seen.title, QStringLiteral("kirsal"));
    QVERIFY(seen.no_icon);
    QVERIFY(seen.ok_only);
    QVERIFY(!seen.main_window_visible);

    // A failed start-up still leaves a usable window: help can be opened, the option keeps its
    // default, and only the analysis is blocked.
    form.show();
    QVERIFY(!form.command1()->isEnabled());
    QVERIFY(form.command2()->isEnabled());
    QVERIFY(form.check1()->isChecked());
    QVERIFY(form.label1()->text().isEmpty());
    QVERIFY(form.label2()->text().isEmpty());
  }

  void startUpWithAnUnknownCodePageSaysSoAndDisablesAnaliza() {
#ifdef _WIN32
    QSKIP("Windows takes the system's ANSI code page");
#endif
    QTemporaryDir folder;
    // qgetenv returns an empty array both for an unset variable and for one set to nothing, so
    // whether it was set is remembered separately.
    const bool was_set = qEnvironmentVariableIsSet("KIRSAL_CODEPAGE");
    const QByteArray saved = qgetenv("KIRSAL_CODEPAGE");
    qputenv("KIRSAL_CODEPAGE", "nie-ma-takiej");
    kirsal::test::RecordingMessages sink;
    Form1 form(options(folder, QStringLiteral("instalacja.ini"), &sink));
    form.zaladuj();
    // The environment is restored before the first check, because a failing QCOMPARE leaves the
    // function at once and the bad code page would then reach the tests that follow.
    if (was_set) {
      qputenv("KIRSAL_CODEPAGE", saved);
    } else {
      qunsetenv("KIRSAL_CODEPAGE");
    }
    QCOMPARE(sink.shown.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(sink.shown[0]),
             QStringLiteral("Nieznana lub nieobsługiwana strona kodowa: nie-ma-takiej"));
    QVERIFY(!form.command1()->isEnabled());
  }

  // The path section is present but the next line already opens another section, so no folder is
  // configured. Unlike a wrong folder or an unknown code page this produces no message, yet the
  // analysis stays disabled.
  void startUpWithoutDataFolderLineShowsNothing() {
    QTemporaryDir folder;
    write_file(folder.filePath(QStringLiteral("kirsal.ini")),
               "[sciezka_dostepu]\r\n[Poczatki naw plikow kabin pomijanych]\r\nkab_\r\n");
    kirsal::test::RecordingMessages sink;
    Form1 form(in_folder(folder.path(), &sink));
    form.zaladuj();
    QVERIFY(sink.shown.empty());
    QVERIFY(!form.command1()->isEnabled());
  }

  void startUpWithGoodConfigurationEnablesAnaliza() {
    QTemporaryDir folder;
    kirsal::test::RecordingMessages sink;
    Form1 form(options(folder, QStringLiteral("instalacja.ini"), &sink));
    form.zaladuj();
    QVERIFY(sink.shown.empty());
    QVERIFY(form.command1()->isEnabled());
    // An old result file is not touched by start-up.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("wynik.txt"))));
  }

  void mainWindowLayout() {
    kirsal::test::RecordingMessages sink;
    Form1 form(in_folder(QDir::tempPath(), &sink));
    QCOMPARE(form.windowTitle(), QStringLiteral("Sprawdzanie submodeli wypisanych w mmd"));
    QCOMPARE(form.size(), QSize(324, 274));
    // Equal minimum and maximum sizes are what makes the window impossible to resize.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!(form.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(form.command1()->geometry(), QRect(96, 80, 73, 33));
    QCOMPARE(form.check1()->geometry(), QRect(24, 24, 193, 41));
    QCOMPARE(form.label1()->geometry(), QRect(8, 136, 297, 33));
    QCOMPARE(form.label2()->geometry(), QRect(8, 192, 305, 73));
    QCOMPARE(form.command2()->geometry(), QRect(248, 8, 65, 25));
    QCOMPARE(form.command1()->text(), QStringLiteral("&Analiza"));
    QCOMPARE(form.command2()->text(), QStringLiteral("&Pomoc"));
    QCOMPARE(form.check1()->text(),
             QStringLiteral("Nie analizuj jako kabiny, gdy nazwa pliku kabiny jest identyczna z "
                            "nazwa pliku modelu głównego"));
    QVERIFY(form.command2()->font().bold());
    QVERIFY(!form.command1()->font().bold());
    // zaladuj has not been called here, so this is the state straight from the constructor: the
    // analysis is available only after a configuration has been loaded successfully.
    QVERIFY(!form.command1()->isEnabled());
    QVERIFY(form.check1()->isChecked());
    QCOMPARE(form.label1()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(form.label2()->focusPolicy(), Qt::NoFocus);
    QList<QWidget*> tab_order;
    // The focus chain is a ring that also holds widgets the Tab key skips, so only those accepting
    // tab focus are collected. The walk ends when the next widget is the first button again,
    // checked after the append so that the last widget is not lost; the limit of ten is a second
    // stop.
    for (QWidget* w = form.command1(); tab_order.size() < 10; w = w->nextInFocusChain()) {
      if (w->focusPolicy() & Qt::TabFocus) tab_order.append(w);
      if (w->nextInFocusChain() == form.command1()) break;
    }
    QCOMPARE(tab_order, (QList<QWidget*>{form.command1(), form.check1(), form.command2()}));
  }

  // A clicked caption on a second line still toggles the box.
  void checkBoxCaptionWrapsAndToggles() {
    kirsal::test::RecordingMessages sink;
    Form1 form(in_folder(QDir::tempPath(), &sink));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The check box is 41 pixels high, so y = 35 falls in its lower part, on the wrapped line of
    // the caption and away from the indicator.
    QTest::mouseClick(form.check1(), Qt::LeftButton, {}, QPoint(150, 35));
    QVERIFY(!form.check1()->isChecked());
    QTest::mouseClick(form.check1(), Qt::LeftButton, {}, QPoint(150, 35));
    QVERIFY(form.check1()->isChecked());
  }

  // A path has no spaces: it must still wrap, not run out of the label.
  void labelWrapsALongPathOntoFurtherLines() {
    kirsal::test::RecordingMessages sink;
    Form1 form(in_folder(QDir::tempPath(), &sink));
    // The text has only two spaces, both before the 120 letters. Wrapping at spaces alone would
    // put the whole path on the second line and leave the third blank, which makes the third check
    // below the decisive one.
    form.set_current_file("Czytam plik: " + std::string(120, 'x') + ".mmd");
    const QImage image = form.label2()->grab().toImage();
    const int line = QFontMetrics(form.label2()->font()).lineSpacing();
    // Counts the pixel rows in [from, to) holding at least one dark pixel, with gray below 100 of
    // 255. The inner loop breaks at the first such pixel so a row counts once, and rows beyond the
    // image are ignored. With a line spacing of 15, the three checks look at rows 0-14, 15-29 and
    // 30-44.
    auto inked_rows = [&](int from, int to) {
      int rows = 0;
      for (int y = from; y < to && y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          if (qGray(image.pixel(x, y)) < 100) {
            ++rows;
            break;
          }
        }
      }
      return rows;
    };
    QVERIFY(inked_rows(0, line) > 0);
    QVERIFY(inked_rows(line, 2 * line) > 0);
    QVERIFY(inked_rows(2 * line, 3 * line) > 0);
  }

  void analizaWritesTheResultAndReturnsToIdle() {
    QTemporaryDir folder;
    const QString wynik = folder.filePath(QStringLiteral("wynik.txt"));
    // A leftover result with different content shows that the run replaces the file instead of
    // appending to it.
    write_file(wynik, "Plik: z poprzedniego przebiegu\r\n");
    kirsal::test::RecordingMessages sink;
    Form1 form(options(folder, QStringLiteral("instalacja.ini"), &sink));
    form.zaladuj();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    struct Seen {
      QString label1, label2;
      bool busy, analiza_enabled;
    };
    std::vector<Seen> seen;
    // Records the window at every point where the run lets events through.
    QTimer probe;
    // With interval 0 the timer fires whenever events are processed, so it samples the window at
    // each pause the run makes.
    probe.setInterval(0);
    connect(&probe, &QTimer::timeout, [&] {
      // Events are also processed outside the run, when the labels are blank and the button is
      // enabled; such samples would break the checks below.
      if (!form.running()) return;
      seen.push_back({form.label1()->text(), form.label2()->text(),
                      form.cursor().shape() == Qt::WaitCursor, form.command1()->isEnabled()});
    });
    probe.start();
    // The click returns only when the whole run is over, because the run is executed inside the
    // button's handler. The results can therefore be compared directly afterwards.
    QTest::mouseClick(form.command1(), Qt::LeftButton);
    probe.stop();

    QCOMPARE(read_all(wynik), native(read_all(kData + QStringLiteral("/instalacja.wynik.txt"))));
    QVERIFY(form.label1()->text().isEmpty());
    QVERIFY(form.label2()->text().isEmpty());
    QVERIFY(form.command1()->isEnabled());
    QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
    QVERIFY(sink.shown.empty());

    // Without this check the loop below would pass trivially if the run never let an event
    // through.
    QVERIFY(!seen.empty());
    for (const Seen& s : seen) {
      QVERIFY(s.busy);
      QVERIFY(!s.analiza_enabled);
    }
    // The labels are cleared at the end of the run, so the last sample holds the last vehicle file
    // as it was shown while being read.
    const Seen& last = seen.back();
    QCOMPARE(last.label1, QStringLiteral("FAZA - Czytanie plików mmd..."));
    QCOMPARE(last.label2,
             QString::fromUtf8(native("Czytam plik: instalacja/Dynamic/grupa/lok1/lok1.mmd")));
  }

  void analizaWithoutFindingsDeletesTheOldResult() {
    QTemporaryDir folder;
    // The Dynamic folder exists, so start-up accepts the configuration, but its only group is
    // empty and the run has nothing to report.
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("puste/Dynamic/grupa")));
    write_file(
        folder.filePath(QStringLiteral("kirsal.ini")),
        "[sciezka_dostepu]\r\n" + folder.filePath(QStringLiteral("puste")).toUtf8() + "\r\n");
    const QString wynik = folder.filePath(QStringLiteral("wynik.txt"));
    write_file(wynik, "Plik: z poprzedniego przebiegu\r\n");
    kirsal::test::RecordingMessages sink;
    Form1 form(in_folder(folder.path(), &sink));
    form.zaladuj();
    QVERIFY(form.command1()->isEnabled());
    form.analiza();
    QVERIFY(!QFile::exists(wynik));
    QVERIFY(form.command1()->isEnabled());
    QVERIFY(sink.shown.empty());
  }

  void resultFileErrorIsShownInAMessageBox() {
    QTemporaryDir folder;
    kirsal::test::RecordingMessages sink;
    Form1Options o = options(folder, QStringLiteral("instalacja.ini"), &sink);
    // The folder "brak" is never created, so the result file cannot be opened for writing.
    // Start-up does not notice; the error appears only when the analysis runs.
    o.plik_wyniku = folder.filePath(QStringLiteral("brak/wynik.txt")).toStdString();
    Form1 form(o);
    form.zaladuj();
    form.analiza();
    QCOMPARE(sink.shown.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(sink.shown[0]),
             QStringLiteral("Nie można utworzyć pliku wyniku: ") +
                 QString::fromStdString(o.plik_wyniku));
    // After the error the window is idle again, so the user can repeat the analysis.
    QVERIFY(form.command1()->isEnabled());
  }

  void helpWindow() {
    kirsal::test::RecordingMessages sink;
    Form1 form(in_folder(QDir::tempPath(), &sink));
    form.show();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    // The window is opened twice to show that closing it leaves the form ready to open it again.
    // The poll is registered anew each time because it serves a single modal window.
    for (int opening = 0; opening < 2; ++opening) {
      bool checked = false;
      on_next_modal(&form, [&](QWidget* modal) {
        auto* help = qobject_cast<Frmhelp*>(modal);
        QVERIFY(help);
        QCOMPARE(form.frmhelp(), help);
        QCOMPARE(help->windowTitle(), QStringLiteral("Pomoc"));
        QVERIFY(!(help->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(help->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(help->minimumSize(), help->maximumSize());
        // As large as the screen, its real frame included, in the top-left corner.
        QCOMPARE(help->frameGeometry(), screen);
        QPlainTextEdit* text = help->text1();
        QCOMPARE(text->objectName(), QStringLiteral("Text1"));
        QCOMPARE(text->geometry(), QRect(QPoint(0, 0), help->size()));
        QVERIFY(text->isReadOnly());
        QCOMPARE(text->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(text->font().pointSize(), 12);
        QCOMPARE(text->textCursor().position(), 0);
        QCOMPARE(help->focusWidget(), text);

        // QPlainTextEdit returns its lines separated by "\n" alone, while the stored text uses CR
        // LF, so the expected text is converted before comparing.
        const QString shown = text->toPlainText();
        QCOMPARE(shown + QStringLiteral("\n"),
                 QString::fromUtf8(kirsal::ui::kTekstPomocy)
                         .replace(QStringLiteral("\r\n"), QStringLiteral("\n")) +
                     QStringLiteral("\n"));
        // A key typed into the box changes nothing; Escape does not close.
        QTest::keyClicks(text, QStringLiteral("abc"));
        QTest::keyClick(text, Qt::Key_Delete);
        QTest::keyClick(text, Qt::Key_Escape);
        QCOMPARE(text->toPlainText(), shown);
        QVERIFY(help->isVisible());
        // ...but the text can be selected and copied.
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        // Only the lengths are compared, because selectedText puts the Unicode paragraph separator
        // where toPlainText has "\n". Both are one character, so the sizes agree; the clipboard
        // check below compares the content.
        QCOMPARE(text->textCursor().selectedText().size(), shown.size());
        QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), shown);
        // The main window takes no input meanwhile.
        QCOMPARE(help->windowModality(), Qt::ApplicationModal);
        // Set after the last check: a failing QVERIFY or QCOMPARE inside the lambda leaves only
        // the lambda, and the flag would then stay false for the test to see.
        checked = true;
        help->close();
      });
      // The click blocks until the help window is closed, so the action above has finished when it
      // returns.
      form.command2()->click();
      QVERIFY(checked);
      QVERIFY(!form.frmhelp());
    }
  }

  void helpTextIsExact() {
    const QByteArray text(kirsal::ui::kTekstPomocy);
    const QList<QByteArray> lines = text.split('\n');
    QCOMPARE(lines.size(), 40);  // 39 lines and the empty rest after the last CR LF
    QVERIFY(lines.last().isEmpty());
    for (int i = 0; i < 39; ++i)
      QVERIFY2(lines[i].endsWith('\r'), qPrintable(QString::number(i + 1)));
    // These are line numbers counted from 1, hence the subtraction; a blank line consists of its
    // CR alone after the split at LF.
    for (int empty : {4, 17, 19, 32}) QCOMPARE(lines[empty - 1], QByteArray("\r"));
    QCOMPARE(lines[37], QByteArray("5) Nacisnąć przycisk Analiza. \r"));
    // The one sentence on cab0model holds for files with cab sections and without.
    QCOMPARE(
        lines[17],
        QByteArray("Pliki t3d kabin są identyfikowane jako cab1model i cab2model w plikach mmd. "
                   "Plik z cab0model jest sprawdzany tylko dla wpisów sekcji cab0definition:.\r"));
    // The digest covers every byte, trailing spaces and CRs included, so any edit to the help text
    // needs a new value here. The checks above show where a difference lies; this one only shows
    // that there is one.
    QCOMPARE(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex(),
             QByteArray("8a222d6f111cc6636b24bdbe8fa4b93ed433459724d233bf7818636a32b3de19"));
  }

  void pomocDuringARunHoldsTheRun() {
    QTemporaryDir folder;
    kirsal::test::RecordingMessages sink;
    Form1 form(options(folder, QStringLiteral("zamykanie.ini"), &sink));
    form.zaladuj();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const QString wynik = folder.filePath(QStringLiteral("wynik.txt"));
    QString label2_in_help;
    QByteArray written_in_help;
    bool help_opened = false;
    // The zero timer is queued before the click and fires when the run first processes events, so
    // its body executes inside the run. The modal poll is registered before the help button is
    // pressed, since that press blocks.
    QTimer::singleShot(0, &form, [&] {
      QVERIFY(form.running());
      on_next_modal(&form, [&](QWidget* modal) {
        help_opened = qobject_cast<Frmhelp*>(modal) != nullptr;
        QVERIFY(!form.command1()->isEnabled());
        // Time passes while the help window is open; the run does not move.
        label2_in_help = form.label2()->text();
        // Waiting processes events, so a run driven by them could advance here. It does not,
        // because the help window was opened from within the run's own event processing and the
        // run resumes only after that call returns.
        QTest::qWait(50);
        QCOMPARE(form.label2()->text(), label2_in_help);
        written_in_help = read_all(wynik);
        modal->close();
      });
      form.command2()->click();
    });
    QTest::mouseClick(form.command1(), Qt::LeftButton);

    QVERIFY(help_opened);
    QVERIFY(label2_in_help.isEmpty());  // opened during the listing of the files
    // The result is put in place when the run ends.
    QCOMPARE(written_in_help, QByteArray("<missing: " + wynik.toUtf8() + ">"));
    QVERIFY(!form.running());
    const QByteArray all = read_all(wynik);
    // The fixture has to match only the beginning of the result; the count of three line ends
    // limits what may follow it.
    QCOMPARE(all.count("\r\n"), 3);
    QVERIFY(all.startsWith(native(read_all(kData + QStringLiteral("/zamykanie.wynik.txt")))));
  }

  void closingDuringARunStopsAndLeavesTheOldResult_data() {
    QTest::addColumn<QString>(
        "close_at");  // the file shown when the window closes; empty: the listing
    QTest::newRow("listing") << QString();
    QTest::newRow("second file") << QStringLiteral("b.mmd");
  }

  void closingDuringARunStopsAndLeavesTheOldResult() {
    QFETCH(QString, close_at);
    QTemporaryDir folder;
    const QString wynik = folder.filePath(QStringLiteral("wynik.txt"));
    const QByteArray old = "Plik: z poprzedniego przebiegu\r\n";
    write_file(wynik, old);
    kirsal::test::RecordingMessages sink;
    Form1 form(options(folder, QStringLiteral("zamykanie.ini"), &sink));
    form.zaladuj();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QByteArray at_close = "<not closed>";
    QTimer probe;
    probe.setInterval(0);
    connect(&probe, &QTimer::timeout, [&] {
      // The visibility test keeps the probe from closing the form a second time while the run is
      // winding down.
      if (!form.running() || !form.isVisible()) return;
      // During the listing no file is shown yet, so an empty `close_at` waits for an empty label.
      // For "b.mmd" the probe lets earlier files pass and closes once the label ends with that
      // name.
      if (close_at.isEmpty() ? form.label2()->text().isEmpty()
                             : form.label2()->text().endsWith(close_at)) {
        // Read just before closing, to show that a run under way has not yet touched the earlier
        // result.
        at_close = read_all(wynik);
        form.close();
      }
    });
    probe.start();
    QTest::mouseClick(form.command1(), Qt::LeftButton);
    probe.stop();

    QCOMPARE(at_close, old);
    QVERIFY(!form.running());
    QVERIFY(!form.isVisible());
    QVERIFY(!form.wyniki());
    QCOMPARE(read_all(wynik), old);
    // Hidden files are listed too, so a temporary file left by the stopped run would be found. The
    // configuration lies in the fixture folder, which leaves the old result as the only expected
    // entry.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("wynik.txt")});
    QVERIFY(sink.shown.empty());
  }

  // The last vehicle's model parts include each other ten times a level: the
  // close reaches the window while that one file is read, and stops it there.
  void closingWhileOneVehicleFileIsReadStopsWithinIt() {
    QTemporaryDir folder;
    const QString dane = folder.filePath(QStringLiteral("dane/Dynamic/a"));
    QVERIFY(QDir().mkpath(dane));
    write_file(folder.filePath(QStringLiteral("kirsal.ini")),
               "[sciezka_dostepu]\r\n" + folder.filePath(QStringLiteral("dane")).toUtf8() + "\r\n");
    write_file(dane + QStringLiteral("/v.mmd"), "models: m.t3d\r\nanimbrakprefix: brak\r\n");
    write_file(dane + QStringLiteral("/m.t3d"), "include Dynamic/a/p1.t3d end\r\n");
    // Each of p1 to p19 includes the next part ten times, so following every include means 10
    // visits to p2, 100 to p3 and 10^18 to p19. Such a reading would never finish in practice, so
    // the test can end only if the close interrupts it inside the file.
    for (int k = 1; k < 20; ++k) {
      QByteArray part;
      for (int i = 0; i < 10; ++i)
        part += "include Dynamic/a/p" + QByteArray::number(k + 1) + ".t3d end\r\n";
      write_file(dane + QStringLiteral("/p%1.t3d").arg(k), part);
    }
    const QString wynik = folder.filePath(QStringLiteral("wynik.txt"));
    const QByteArray old = "Plik: z poprzedniego przebiegu\r\n";
    write_file(wynik, old);
    kirsal::test::RecordingMessages sink;
    // Built by hand instead of through in_folder, so `zegar` keeps its default and no artificial
    // second passes at each reading.
    Form1Options o;
    o.folder_programu = folder.path().toStdString();
    o.plik_ini = folder.filePath(QStringLiteral("kirsal.ini")).toStdString();
    o.plik_wyniku = wynik.toStdString();
    o.messages = &sink;
    Form1 form(o);
    form.zaladuj();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTimer probe;
    probe.setInterval(0);
    connect(&probe, &QTimer::timeout, [&] {
      if (form.running() && form.isVisible() && form.label2()->text().endsWith("v.mmd"))
        form.close();
    });
    probe.start();
    QTest::mouseClick(form.command1(), Qt::LeftButton);
    probe.stop();

    QVERIFY(!form.running());
    QVERIFY(!form.wyniki());
    QCOMPARE(read_all(wynik), old);
    QVERIFY(sink.shown.empty());
  }

  void closingWithTheHelpWindowOpenDuringARun() {
    QTemporaryDir folder;
    kirsal::test::RecordingMessages sink;
    Form1 form(options(folder, QStringLiteral("zamykanie.ini"), &sink));
    form.zaladuj();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTimer::singleShot(0, &form, [&] {
      // It is the main window that gets closed, not the modal one, so the help window has to go
      // with it and let the blocked click return.
      on_next_modal(&form, [&](QWidget*) { form.close(); });
      form.command2()->click();
    });
    QTest::mouseClick(form.command1(), Qt::LeftButton);

    QVERIFY(!form.frmhelp());
    QVERIFY(!form.running());
    QVERIFY(!form.isVisible());
    // Checks the top-level windows through the application, so a help window that outlived the
    // form's pointer to it would still be noticed.
    for (QWidget* window : QApplication::topLevelWidgets()) QVERIFY(!window->isVisible());
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("wynik.txt"))));
  }

 private:
  // Replaces any existing content and writes the bytes unchanged: without the Text flag, the CR LF
  // pairs in the tests reach the disk as given on every platform.
  static void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // Everything in the program folder `folder`, as the real program has it,
  // but for the clock: a second passes at every reading, so that a run lets
  // events through and shows its file at every vehicle file (the pace itself
  // is tested with the results window).
  static Form1Options in_folder(const QString& folder, kirsal::MessageSink* sink = nullptr) {
    Form1Options o;
    o.folder_programu = folder.toStdString();
    o.messages = sink;
    // The lambda is mutable because it carries its own time: the first reading gives 1 s after the
    // clock's zero point, the second 2 s, and so on, independent of real time.
    o.zegar = [now = std::chrono::steady_clock::time_point()]() mutable {
      return now += std::chrono::seconds(1);
    };
    return o;
  }

  // The configuration from the fixture folder; the result file in `folder`.
  static Form1Options options(const QTemporaryDir& folder, const QString& ini,
                              kirsal::MessageSink* sink) {
    // The program folder stays the temporary one; only the configuration path and the result path
    // are set explicitly, so the fixture folder is read but the result is not written there.
    Form1Options o = in_folder(folder.path(), sink);
    o.plik_ini = (kData + QLatin1Char('/') + ini).toStdString();
    o.plik_wyniku = folder.filePath(QStringLiteral("wynik.txt")).toStdString();
    return o;
  }
};

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
