#include "run/discovery.h"

#include <set>

#include "platform/path_lookup.h"
#include "run/config.h"
#include "run/sort.h"

namespace kirsal {

namespace {
std::string cannot_list(const std::string& folder) {
  return "Nie można odczytać folderu: " + folder;
}
}  // namespace

void zbierz_pliki_mmd(FileSystem& fs, const std::string& folder, std::vector<std::string>& pliki,
                      RunObserver* observer) {
  // Breadth first: every folder's subfolders go after all folders listed before them.
  std::vector<std::string> foldery{folder};
  std::vector<FolderListing> listings;
  std::set<std::string> visited;
  if (auto id = fs.folder_identity(folder)) visited.insert(*id);
  for (std::size_t nr = 0; nr < foldery.size(); ++nr) {
    auto listing = fs.list_folder(foldery[nr]);
    if (!listing) {
      if (observer) observer->warning(cannot_list(foldery[nr]));
      listing.emplace();
    }
    for (const auto& name : listing->subfolders) {
      std::string sub = foldery[nr] + name + kSeparator;
      // A link back to a folder already listed would never end.
      if (auto id = fs.folder_identity(sub); id && !visited.insert(*id).second) continue;
      foldery.push_back(std::move(sub));
    }
    listings.push_back(std::move(*listing));
  }
  for (std::size_t nr = 0; nr < foldery.size(); ++nr) {
    for (const auto& name : listings[nr].files) {
      std::string sciezka_pliku = foldery[nr] + name;
      if (ends_with_ci(sciezka_pliku, ".mmd")) pliki.push_back(std::move(sciezka_pliku));
    }
  }
}

void posortuj_pliki_mmd(std::vector<std::string>& pliki_mmd, const Collation& collation,
                        RunObserver& observer) {
  if (pliki_mmd.empty()) return;
  observer.set_phase(kFazaSortowanie);
  observer.process_events();
  SortowanieSzybkie(pliki_mmd, 0, static_cast<long>(pliki_mmd.size()) - 1, collation);
}

void wszystkie_pliki_mmd(FileSystem& fs, const std::string& sciezka_dostepu,
                         std::vector<std::string>& pliki_mmd, const Collation& collation,
                         RunObserver& observer) {
  observer.set_phase(kFazaWypisywanie);
  observer.process_events();
  const std::string katalog_startowy = folder_dynamic(fs, sciezka_dostepu, "dynamic");
  if (fs.folder_exists(katalog_startowy))
    zbierz_pliki_mmd(fs, katalog_startowy, pliki_mmd, &observer);
  posortuj_pliki_mmd(pliki_mmd, collation, observer);
}

}  // namespace kirsal
