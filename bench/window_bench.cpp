// kirsal-bench-window: the window program's run and results window on a
// generated installation, timed from inside (bench/window.sh runs it).
//
//   kirsal-bench-window --config INI --result FILE [--type TEXT]...
//
// Clicks "Analiza" once and prints, one "key=value" a line:
//   run_s      from the click to the end of the run (the last vehicle file written)
//   shown_s    from the end of the run to the results window painted with its rows
//   findings   the findings the run found
//   rows       the table's rows at the top (findings and groups), groups
//   key_ms     for each --type TEXT, each prefix of it typed in the search box
//              and then erased again: the filter applied and the table painted
//   sort_ms    a click on each column's header, then back to the result file's
//              order: the rows sorted and the table painted
//   again_ms   the first row's vehicle file checked again, the result file
//              written anew and the table painted
//   peak_kb    the process's peak resident memory (getrusage), before the check again
//   again_peak_kb  ... and after it

#include <sys/resource.h>

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/form1.h"
#include "ui/wyniki.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

class Messages : public kirsal::MessageSink {
 public:
  void show_message(const std::string& text) override {
    std::fprintf(stderr, "message: %s\n", text.c_str());
  }
};

// The main window, noting when the run lets go of the busy cursor: its last
// step, after the result file is complete.
class TimedForm : public kirsal::ui::Form1 {
 public:
  using Form1::Form1;
  void set_busy(bool busy) override {
    Form1::set_busy(busy);
    if (!busy) run_end = Clock::now();
  }
  Clock::time_point run_end;
};

}  // namespace

int main(int argc, char** argv) {
  std::string config, result;
  std::vector<std::string> typed;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i];
    if (k == "--config") {
      config = argv[i + 1];
    } else if (k == "--result") {
      result = argv[i + 1];
    } else if (k == "--type") {
      typed.emplace_back(argv[i + 1]);
    } else {
      std::fprintf(stderr, "kirsal-bench-window: unknown option %s\n", k.c_str());
      return 2;
    }
  }
  if (config.empty() || result.empty()) {
    std::fputs("usage: kirsal-bench-window --config INI --result FILE [--type TEXT]...\n", stderr);
    return 2;
  }

  QApplication app(argc, argv);
  Messages messages;
  kirsal::ui::Form1Options o;
  o.plik_ini = config;
  o.plik_wyniku = result;
  o.messages = &messages;
  o.otworz = [](const QString&) {};
  TimedForm form(o);
  form.zaladuj();
  form.show();
  QApplication::processEvents();

  const Clock::time_point click = Clock::now();
  form.analiza();
  kirsal::ui::OknoWynikow* okno = form.wyniki();
  if (!okno) {
    std::fputs("kirsal-bench-window: no results window\n", stderr);
    return 1;
  }
  QApplication::processEvents();
  okno->repaint();
  const Clock::time_point shown = Clock::now();
  std::printf("run_s=%.3f\nshown_s=%.3f\nfindings=%zu\nrows=%zu\ngroups=%zu\n",
              seconds(form.run_end - click), seconds(shown - form.run_end),
              okno->model()->zbior().size(), okno->model()->wiersze(), okno->model()->grup());

  // Each keystroke as the pause after it ends: the filter over every row,
  // then the table laid out and painted.
  std::vector<double> keys;
  auto key = [&](const QString& text) {
    okno->filtr_tekstu()->setText(text);
    const Clock::time_point t = Clock::now();
    okno->filtruj_teraz();
    okno->tabela()->viewport()->repaint();
    keys.push_back(seconds(Clock::now() - t) * 1000);
  };
  for (const std::string& t : typed) {
    const QString q = QString::fromStdString(t);
    for (qsizetype n = 1; n <= q.size(); ++n) key(q.left(n));
    for (qsizetype n = q.size() - 1; n >= 0; --n) key(q.left(n));
  }
  if (!keys.empty()) {
    std::string list;
    for (const double k : keys) list += (list.empty() ? "" : " ") + std::to_string(k);
    std::vector<double> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    std::printf("key_ms=%s\nkey_median_ms=%.2f\nkey_max_ms=%.2f\n", list.c_str(),
                sorted[sorted.size() / 2], sorted.back());
  }
  // A header's click sorts; the third brings the result file's order back.
  std::string sorts;
  QHeaderView* header = okno->tabela()->header();
  for (int c = 0; c < kirsal::ui::ModelUwag::kKolumn; ++c) {
    const Clock::time_point t = Clock::now();
    emit header->sectionClicked(c);
    okno->tabela()->viewport()->repaint();
    sorts += (sorts.empty() ? "" : " ") + std::to_string(seconds(Clock::now() - t) * 1000);
  }
  emit header->sectionClicked(0);
  emit header->sectionClicked(0);
  std::printf("sort_ms=%s\n", sorts.c_str());

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak_kb=%ld\n", usage.ru_maxrss);

  if (okno->tabela()->model()->rowCount() > 0) {
    QItemSelectionModel* selection = okno->tabela()->selectionModel();
    selection->select(okno->tabela()->model()->index(0, 0),
                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const Clock::time_point t = Clock::now();
    form.sprawdz_ponownie(okno->zaznaczone_pojazdy());
    okno->tabela()->viewport()->repaint();
    std::printf("again_ms=%.1f\n", seconds(Clock::now() - t) * 1000);
    getrusage(RUSAGE_SELF, &usage);
    std::printf("again_peak_kb=%ld\n", usage.ru_maxrss);
  }

  std::fflush(stdout);
  // Like kirsal-cli, the process ends without taking its memory apart.
  std::_Exit(0);
}
