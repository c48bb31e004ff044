#include "run/discovery.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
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

// The name alone decides: folding goes character by character, and the
// folder's part ends with a separator, which ".mmd" does not hold.
bool is_vehicle_file(const std::string& name) { return ends_with_ci(name, ".mmd"); }

// The sort keys a listing computes for the vehicle files it finds, when the
// list is to be sorted: each path's key without its first `shared` bytes, in
// the order of a collation of each listing thread's own. Hot: made here, on
// threads that wait for the file system much of the time, the keys of a few
// thousand paths cost the sort no pass of its own (bench/run.sh, default
// --jobs).
struct Keys {
  std::vector<const Collation*> per_thread;  // empty: no keys
  std::size_t shared = 0;
};

// What the walk needs of one folder: its subfolders with their identities,
// and its vehicle files (their paths, and their sort keys when asked for).
struct Listed {
  bool listed = false;
  std::vector<std::string> subfolders;
  std::vector<std::optional<std::string>> identities;
  std::vector<std::string> vehicles;
  std::vector<std::string> keys;
};

Listed list_one(FileSystem& fs, const std::string& folder, const Collation* collation,
                std::size_t shared) {
  Listed l;
  std::optional<FolderListing> listing = fs.list_folder(folder);
  if (!listing) return l;
  l.listed = true;
  for (const auto& name : listing->subfolders)
    l.identities.push_back(fs.folder_identity(folder + name + kSeparator));
  l.subfolders = std::move(listing->subfolders);
  for (const auto& name : listing->files) {
    if (!is_vehicle_file(name)) continue;
    l.vehicles.push_back(folder + name);
    if (collation) l.keys.push_back(path_sort_key(*collation, l.vehicles.back(), shared));
  }
  return l;
}

// The folders of one depth, listed by up to `jobs` threads; a depth of a
// few folders is not worth a thread. Thread t computes keys with
// keys.per_thread[t].
std::vector<Listed> list_depth(FileSystem& fs, const std::vector<std::string>& foldery,
                               std::size_t from, unsigned jobs, const Keys& keys) {
  const std::size_t count = foldery.size() - from;
  std::vector<Listed> out(count);
  constexpr std::size_t kPerThread = 4;
  const std::size_t threads = std::min<std::size_t>(std::max(1u, jobs), count / kPerThread);
  std::atomic<std::size_t> next{0};
  auto work = [&](std::size_t t) {
    const Collation* collation = keys.per_thread.empty() ? nullptr : keys.per_thread[t];
    for (std::size_t k; (k = next++) < count;) {
      try {
        out[k] = list_one(fs, foldery[from + k], collation, keys.shared);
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

// Every vehicle file below `poczatki`, breadth first, with its sort key when
// `keys` asks for one.
void collect(FileSystem& fs, const std::vector<std::string>& poczatki,
             std::vector<std::string>& pliki, std::vector<std::string>* klucze, const Keys& keys,
             RunObserver* observer, unsigned jobs) {
  // Breadth first: every folder's subfolders go after all folders listed
  // before them, which is one depth after another.
  std::vector<std::string> foldery;
  std::unordered_set<std::string> visited;
  for (const auto& folder : poczatki) {
    const auto id = fs.folder_identity(folder);
    if (!id || visited.insert(*id).second) foldery.push_back(folder);
  }
  for (std::size_t depth_start = 0; depth_start < foldery.size();) {
    const std::size_t depth_end = foldery.size();
    std::vector<Listed> listed = list_depth(fs, foldery, depth_start, jobs, keys);
    for (std::size_t nr = depth_start; nr < depth_end; ++nr) {
      Listed& l = listed[nr - depth_start];
      if (!l.listed) {
        if (observer) observer->warning(cannot_list(foldery[nr]));
        continue;
      }
      for (std::size_t k = 0; k < l.subfolders.size(); ++k) {
        // A link back to a folder already listed would never end.
        if (const auto& id = l.identities[k]; id && !visited.insert(*id).second) continue;
        foldery.push_back(foldery[nr] + l.subfolders[k] + kSeparator);
      }
      std::move(l.vehicles.begin(), l.vehicles.end(), std::back_inserter(pliki));
      if (klucze) std::move(l.keys.begin(), l.keys.end(), std::back_inserter(*klucze));
    }
    depth_start = depth_end;
  }
}

}  // namespace

void zbierz_pliki_mmd(FileSystem& fs, const std::string& folder, std::vector<std::string>& pliki,
                      RunObserver* observer, unsigned jobs) {
  zbierz_pliki_mmd(fs, std::vector<std::string>{folder}, pliki, observer, jobs);
}

void zbierz_pliki_mmd(FileSystem& fs, const std::vector<std::string>& poczatki,
                      std::vector<std::string>& pliki, RunObserver* observer, unsigned jobs) {
  collect(fs, poczatki, pliki, nullptr, Keys{}, observer, jobs);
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
                        RunObserver& observer, unsigned jobs) {
  if (pliki_mmd.empty()) return;
  observer.set_phase(kFazaSortowanie);
  observer.process_events();
  SortowanieSzybkie(pliki_mmd, 0, static_cast<long>(pliki_mmd.size()) - 1, collation, jobs);
}

void wszystkie_pliki_mmd(FileSystem& fs, const std::string& sciezka_dostepu,
                         std::vector<std::string>& pliki_mmd, const Collation& collation,
                         RunObserver& observer, unsigned jobs) {
  observer.set_phase(kFazaWypisywanie);
  observer.process_events();
  const std::vector<std::string> foldery = foldery_dynamic(fs, sciezka_dostepu);
  if (foldery.size() > 1) observer.warning(warning_kilka_dynamic(foldery));
  // The listing threads compute the sort keys as they find the files.
  Keys keying{{&collation}, shared_folder_length(foldery)};
  std::vector<std::unique_ptr<Collation>> copies;
  for (unsigned t = 1; t < jobs; ++t)
    keying.per_thread.push_back(copies.emplace_back(collation.clone()).get());
  std::vector<std::string> found, keys;
  collect(fs, foldery, found, &keys, keying, &observer, jobs);
  if (found.empty()) return;
  observer.set_phase(kFazaSortowanie);
  observer.process_events();
  sort_by_keys(found, std::move(keys));
  pliki_mmd.insert(pliki_mmd.end(), std::make_move_iterator(found.begin()),
                   std::make_move_iterator(found.end()));
}

}  // namespace kirsal
