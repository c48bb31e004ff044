/*
 * Runs the window program from start to exit. app_main takes the instance lock, creates the
 * application, loads the Polish Qt texts, and only then builds the main window, loads its state
 * and shows it. When an environment variable names a folder, a chain of single-shot timers is
 * armed before the event loop starts; it plays out inside that loop, saving pictures and closing
 * the main window at the end.
 */
#include "ui/app.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPainter>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>
#include <algorithm>

#include "platform/process.h"
#include "ui/form1.h"
#include "ui/frmhelp.h"
#include "ui/wyniki.h"

namespace kirsal::ui {

namespace {

// The results window beside the main window, as they stand on the screen.
QPixmap side_by_side(QWidget& left, QWidget& right) {
  const QPixmap a = left.grab(), b = right.grab();
  constexpr int kGap = 8;
  QPixmap both(a.width() + kGap + b.width(), std::max(a.height(), b.height()));
  both.fill(QColor(0x80, 0x80, 0x80));
  QPainter painter(&both);
  painter.drawPixmap(0, 0, a);
  painter.drawPixmap(a.width() + kGap, 0, b);
  return both;
}

void take_screenshots(Form1& okno, const QString& folder) {
  QDir().mkpath(folder);
  // Let the window paint itself first.
  QTimer::singleShot(300, &okno, [&okno, folder] {
    okno.grab().save(folder + QStringLiteral("/screenshot-main.png"));
    // Armed before pomoc(), because that call blocks in the modal help window; the timer then
    // fires inside the help window's own event loop.
    QTimer::singleShot(300, &okno, [&okno, folder] {
      if (Frmhelp* help = okno.frmhelp()) {
        help->grab().save(folder + QStringLiteral("/screenshot-help.png"));
        help->reject();
      }
      // Queued rather than called, so that the help window's loop can finish before the analysis
      // starts.
      QTimer::singleShot(0, &okno, [&okno, folder] {
        okno.analiza();
        QTimer::singleShot(300, &okno, [&okno, folder] {
          if (OknoWynikow* wyniki = okno.wyniki()) {
            wyniki->tabela()->expandAll();
            side_by_side(okno, *wyniki).save(folder + QStringLiteral("/screenshot-wyniki.png"));
          }
          okno.close();
        });
      });
    });
    okno.pomoc();
  });
}

}  // namespace

bool polskie_teksty_qt() {
  static QTranslator* qt = nullptr;
  // Set only on success: a failed call can be repeated, and a call after success installs no
  // second translator.
  if (qt) return true;
  auto* t = new QTranslator(qApp);
  const QLocale polski(QLocale::Polish, QLocale::Poland);
  for (const QString& folder :
       {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
    if (t->load(polski, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
      QCoreApplication::installTranslator(t);
      qt = t;
      return true;
    }
  }
  delete t;
  return false;
}

int app_main(int argc, char** argv) {
  // A second instance ends before it shows or reads anything.
  const auto lock = InstanceLock::acquire("kirsal");
  if (!lock) return 0;

  QApplication app(argc, argv);
  polskie_teksty_qt();
  Form1 okno;
  okno.zaladuj();
  okno.show();

  const QString screenshots = qEnvironmentVariable("KIRSAL_SCREENSHOTS");
  if (!screenshots.isEmpty()) take_screenshots(okno, screenshots);

  return app.exec();
}

}  // namespace kirsal::ui
