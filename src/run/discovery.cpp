#include "run/discovery.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <unordered_set>

#include "platform/path_lookup.h"
#include "run/config.h"
#include "run/sort.h"
#include "run/thread_pool.h"

namespace kirsal {

namespace {
std::string cannot_list(const std::string& folder) {
  return "Nie można odczytać folderu: " + folder;
}

// One folder's entries, and the identity of each of its subfolders.
struct Listed {
  std::optional<FolderListing> listing;
  std::vector<std::optional<std::string>> identities;
};

Listed list_one(FileSystem& fs, const std::string& folder) {
  Listed l;
  l.listing = fs.list_folder(folder);
  if (l.listing)
    for (const auto& name : l.listing->subfolders)
      l.identities.push_back(fs.folder_identity(folder + name + kSeparator));
  return l;
}

// The folders of one depth, listed by up to `watki` threads; a depth of a
// few folders is not worth a thread.
std::vector<Listed> list_depth(FileSystem& fs, const std::vector<std::string>& foldery,
                               std::size_t from, unsigned watki) {
  const std::size_t count = foldery.size() - from;
  std::vector<Listed> out(count);
  constexpr std::size_t kPerThread = 4;
  const std::size_t threads = std::min<std::size_t>(std::max(1u, watki), count / kPerThread);
  std::atomic<std::size_t> next{0};
  auto work = [&](std::size_t) {
    for (std::size_t k; (k = next++) < count;) {
      try {
        out[k] = list_one(fs, foldery[from + k]);
      } catch (...) {
        next = count;
        throw;
      }
    }
  };
  if (threads <= 1)
    work(0);
  else
    ThreadPool::shared().start(threads, work).wait();
  return out;
}

}  // namespace

void zbierz_pliki_mmd(FileSystem& fs, const std::string& folder, std::vector<std::string>& pliki,
                      RunObserver* observer, unsigned watki) {
  zbierz_pliki_mmd(fs, std::vector<std::string>{folder}, pliki, observer, watki);
}

void zbierz_pliki_mmd(FileSystem& fs, const std::vector<std::string>& poczatki,
                      std::vector<std::string>& pliki, RunObserver* observer, unsigned watki) {
  // Breadth first: every folder's subfolders go after all folders listed
  // before them, which is one depth after another.
  std::vector<std::string> foldery;
  std::vector<FolderListing> listings;
  std::unordered_set<std::string> visited;
  for (const auto& folder : poczatki) {
    const auto id = fs.folder_identity(folder);
    if (!id || visited.insert(*id).second) foldery.push_back(folder);
  }
  for (std::size_t depth_start = 0; depth_start < foldery.size();) {
    const std::size_t depth_end = foldery.size();
    std::vector<Listed> listed = list_depth(fs, foldery, depth_start, watki);
    for (std::size_t nr = depth_start; nr < depth_end; ++nr) {
      Listed& l = listed[nr - depth_start];
      if (!l.listing) {
        if (observer) observer->warning(cannot_list(foldery[nr]));
        l.listing.emplace();
      }
      for (std::size_t k = 0; k < l.listing->subfolders.size(); ++k) {
        // A link back to a folder already listed would never end.
        if (const auto& id = l.identities[k]; id && !visited.insert(*id).second) continue;
        foldery.push_back(foldery[nr] + l.listing->subfolders[k] + kSeparator);
      }
      listings.push_back(std::move(*l.listing));
    }
    depth_start = depth_end;
  }
  for (std::size_t nr = 0; nr < foldery.size(); ++nr) {
    // The name alone decides: folding goes character by character, and the
    // folder's part ends with a separator, which ".mmd" does not hold.
    for (const auto& name : listings[nr].files)
      if (ends_with_ci(name, ".mmd")) pliki.push_back(foldery[nr] + name);
  }
}

bool lies_within(FileSystem& fs, const std::string& path, const std::vector<std::string>& foldery) {
  std::unordered_set<std::string> ids;
  for (const auto& f : foldery)
    if (auto id = fs.folder_identity(f)) ids.insert(*id);
  if (ids.empty()) return false;
  std::string folder = path;
  if (!fs.folder_exists(folder)) {
    // A file: its folder. "/" separates on Windows too.
    const std::size_t cut = path.find_last_of(kSeparator == '/' ? "/" : "\\/");
    folder = cut == std::string::npos ? std::string(".") : path.substr(0, cut + 1);
  }
  if (folder.back() != kSeparator && folder.back() != '/') folder += kSeparator;
  std::optional<std::string> below;
  // Up to the root, whose ".." is itself; the bound only guards against a
  // file system that never says so.
  for (int depth = 0; depth < 4096; ++depth) {
    auto id = fs.folder_identity(folder);
    if (!id || id == below) return false;
    if (ids.count(*id)) return true;
    below = std::move(id);
    folder += "..";
    folder += kSeparator;
  }
  return false;
}

void posortuj_pliki_mmd(std::vector<std::string>& pliki_mmd, const Collation& collation,
                        RunObserver& observer, unsigned watki) {
  if (pliki_mmd.empty()) return;
  observer.set_phase(kFazaSortowanie);
  observer.process_events();
  SortowanieSzybkie(pliki_mmd, 0, static_cast<long>(pliki_mmd.size()) - 1, collation, watki);
}

void wszystkie_pliki_mmd(FileSystem& fs, const std::string& sciezka_dostepu,
                         std::vector<std::string>& pliki_mmd, const Collation& collation,
                         RunObserver& observer, unsigned watki) {
  observer.set_phase(kFazaWypisywanie);
  observer.process_events();
  const std::vector<std::string> foldery = foldery_dynamic(fs, sciezka_dostepu);
  if (foldery.size() > 1) observer.warning(warning_kilka_dynamic(foldery));
  zbierz_pliki_mmd(fs, foldery, pliki_mmd, &observer, watki);
  posortuj_pliki_mmd(pliki_mmd, collation, observer, watki);
}

}  // namespace kirsal
