#pragma once
// The binary model (.e3d): its submodel names only.

#include "analysis/budget.h"
#include "analysis/model.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace kirsal {

/// Parses a binary model's bytes (the whole file). The model's `wczytano`
/// and `wczytano_e3d` are true.
ParsedModel parsuj_e3d(InputFile& file, const Codec& codec);
/// The same within `budget`, which counts the names as rows (the file is
/// read within it when it is a BudgetedFile).
ParsedModel parsuj_e3d(InputFile& file, const Codec& codec, Budget& budget);

}  // namespace kirsal
