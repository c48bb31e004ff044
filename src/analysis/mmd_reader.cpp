#include "analysis/mmd_reader.h"

#include <cstdint>
#include <optional>

#include "analysis/mmd_lines.h"
#include "analysis/mmd_mask_scan.h"
#include "analysis/warnings.h"
#include "platform/line_reader.h"

namespace kirsal {

WpisyMmd czytaj_wpisy_mmd(FileSystem& fs, const Codec& codec, const std::string& path,
                          WarningSink* warnings) {
  WpisyMmd wpisy;
  czytaj_wpisy_mmd(fs, codec, path, warnings, wpisy);
  return wpisy;
}

void czytaj_wpisy_mmd(FileSystem& fs, const Codec& codec, const std::string& path,
                      WarningSink* warnings, WpisyMmd& wpisy) {
  Budget budget(kVehicleLimits);
  czytaj_wpisy_mmd(fs, codec, path, warnings, wpisy, budget);
}

void czytaj_wpisy_mmd(FileSystem& fs, const Codec& codec, const std::string& path,
                      WarningSink* warnings, WpisyMmd& wpisy, Budget& budget) {
  for (std::string* s :
       {&wpisy.model_glowny, &wpisy.model_kabiny1, &wpisy.model_kabiny2, &wpisy.model_kabiny0})
    s->clear();
  wpisy.zrodlo_glownego = wpisy.zrodlo_kabiny1 = wpisy.zrodlo_kabiny2 = wpisy.zrodlo_kabiny0 = {};
  RowStrings& spare = ThreadSpare::kept<RowStrings>();
  for (auto& r : wpisy.wpisy_ruchu) spare.keep(r.klucz), spare.keep(r.nazwa);
  for (auto& r : wpisy.wpisy_lampek) spare.keep(r.klucz), spare.keep(r.nazwa);
  for (auto& r : wpisy.wpisy_anim) spare.keep(r.klucz), spare.keep(r.prefiks);
  wpisy.wpisy_anim.clear();
  wpisy.wpisy_ruchu.clear();
  wpisy.wpisy_lampek.clear();
  wpisy.pliki.clear();
  // A vehicle file has tens of each: room for them at once, not step by step.
  wpisy.wpisy_anim.reserve(16);
  wpisy.wpisy_ruchu.reserve(64);
  wpisy.wpisy_lampek.reserve(64);
  auto opened = fs.open_read(path);
  if (!opened) {
    if (warnings) warnings->warning(warning_cannot_read(path));
    return;
  }
  if (opened->size() == 0) return;

  BudgetedFile file(std::move(opened), budget);
  LineBlocks blocks(file);
  // From the first line that may hold a block, an include or a cab section
  // on, the lines are read one by one, in order. Before it, every line is a
  // line of its own, as both ways read it.
  std::optional<WierszeMmd> wiersze;
  std::string_view block;
  std::uint64_t linia = 1;  // of the next block's first line, while the masks read
  bool dalej = true;
  while (dalej && blocks.next(block)) {
    // A block that may hold the line past the budget's lines is read line by
    // line, so that it stops there as exactly as the line-by-line way does.
    if (!wiersze && codec.ascii_keys_exact() && budget.lines_left() > block.size()) {
      // Cut and search the bytes as they are; decode only what is kept.
      const std::uint64_t rows = budget.limits().rows;
      const BlokMaskami b = skanuj_blok(block, blocks.ends(), linia, codec, spare, wpisy,
                                        rows ? static_cast<std::size_t>(rows) : SIZE_MAX);
      linia += b.linii;
      // The fast path charges its lines a block at a time.
      dalej = budget.lines(b.linii) && budget.rows(wpisy.wiersze());
      if (!dalej || b.stop == block.size()) continue;
      block.remove_prefix(b.stop);
    }
    if (!wiersze) wiersze.emplace(fs, codec, path, warnings, wpisy, budget, linia);
    for (std::size_t at = 0; dalej && at < block.size();) {
      const Line line = cut_line(block, at, blocks.ends());
      dalej = wiersze->linia(line.bytes);
      at = line.next;
    }
  }
  if (wiersze) wiersze->koniec();
  if (file.cut()) budget.pass(Budget::Limit::kBytes);
  if (blocks.failed()) {
    // Half-read entries would give false findings: treat the file as unread.
    if (warnings) warnings->warning(warning_cannot_read(path));
    wpisy = WpisyMmd{};
  } else if (budget.past() != Budget::Limit::kNone && !budget.stopped() && warnings) {
    warnings->warning(warning_past_budget(path, budget));
  }
}

}  // namespace kirsal
