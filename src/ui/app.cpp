#include "ui/app.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include "platform/process.h"
#include "ui/form1.h"
#include "ui/frmhelp.h"

namespace kirsal::ui {

namespace {

void take_screenshots(Form1& okno, const QString& folder) {
  QDir().mkpath(folder);
  // Let the window paint itself first.
  QTimer::singleShot(300, &okno, [&okno, folder] {
    okno.grab().save(folder + QStringLiteral("/screenshot-main.png"));
    QTimer::singleShot(300, &okno, [&okno, folder] {
      if (Frmhelp* help = okno.frmhelp()) {
        help->grab().save(folder + QStringLiteral("/screenshot-help.png"));
        help->reject();
      }
      okno.close();
    });
    okno.pomoc();
  });
}

}  // namespace

int app_main(int argc, char** argv) {
  // A second instance ends before it shows or reads anything.
  const auto lock = InstanceLock::acquire("kirsal");
  if (!lock) return 0;

  QApplication app(argc, argv);
  Form1 okno;
  okno.zaladuj();
  okno.show();

  const QString screenshots = qEnvironmentVariable("KIRSAL_SCREENSHOTS");
  if (!screenshots.isEmpty()) take_screenshots(okno, screenshots);

  return app.exec();
}

}  // namespace kirsal::ui
