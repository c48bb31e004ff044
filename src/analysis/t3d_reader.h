#pragma once
// The text model (.t3d): its submodel names and their selfillum states.

#include <string>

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

}  // namespace kirsal
