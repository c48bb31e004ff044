#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/text.h"
#include "run/observer.h"

namespace kirsal {

inline constexpr const char* kFazaWypisywanie = "FAZA - wypisywanie plików mmd...";
inline constexpr const char* kFazaSortowanie = "FAZA - Sortowanie plików mmd...";

/// Every ".mmd" file below `folder` (ending with the separator), breadth
/// first, appended to `pliki`. Links to folders already listed are not
/// followed again. Folders that cannot be listed are reported and passed over.
/// Up to `jobs` threads list the folders of one depth at a time.
void zbierz_pliki_mmd(FileSystem& fs, const std::string& folder, std::vector<std::string>& pliki,
                      RunObserver* observer, unsigned jobs = 1);
/// As above, below each of `foldery` in turn, each folder listed once
/// however many of them lead to it.
void zbierz_pliki_mmd(FileSystem& fs, const std::vector<std::string>& foldery,
                      std::vector<std::string>& pliki, RunObserver* observer, unsigned jobs = 1);

/// Whether the file or folder `path` is one of `foldery` or lies below one of
/// them, whatever path leads there: the folders are told by identity, going
/// up from `path` through "..".
bool lies_within(FileSystem& fs, const std::string& path, const std::vector<std::string>& foldery);

/// Shows the sort phase and sorts the list, when it holds any file.
void posortuj_pliki_mmd(std::vector<std::string>& pliki_mmd, const Collation& collation,
                        RunObserver& observer, unsigned jobs = 1);

/// Lists and sorts every vehicle file below the data folder's "Dynamic"
/// folders (see foldery_dynamic), with a warning when there are several.
void wszystkie_pliki_mmd(FileSystem& fs, const std::string& sciezka_dostepu,
                         std::vector<std::string>& pliki_mmd, const Collation& collation,
                         RunObserver& observer, unsigned jobs = 1);

}  // namespace kirsal
