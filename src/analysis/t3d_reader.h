#pragma once
// The text model (.t3d): its submodel names and their selfillum states.

#include <string>

#include "analysis/budget.h"
#include "analysis/model.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace kirsal {

class WarningSink;

/// Where a text model's include lines find their files.
struct T3dIncludes {
  FileSystem& fs;
  const std::string& sciezka_dostepu;  // the data folder (holding Dynamic), ending with a separator
  const std::string& path;             // the model's own file
  WarningSink* warnings = nullptr;
};

/// Parses a text model, its include lines passed over. The model's
/// `wczytano` is true.
ParsedModel parsuj_t3d(InputFile& file, const Codec& codec);
/// The same, each include line's file read in its place.
ParsedModel parsuj_t3d(InputFile& file, const Codec& codec, const T3dIncludes& includes);
/// Either of them (`includes` null: include lines passed over) within
/// `budget`, which counts the submodels as rows, the included files' bytes
/// and those that "(pN)" adds (the file itself too when it is a BudgetedFile).
ParsedModel parsuj_t3d(InputFile& file, const Codec& codec, const T3dIncludes* includes,
                       Budget& budget);

}  // namespace kirsal
