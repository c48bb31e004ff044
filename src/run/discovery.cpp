#include "run/discovery.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <numeric>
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
// list is to be sorted: each path's key without its first `shared` bytes.
struct Keys {
  const Collation* collation = nullptr;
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

Listed list_one(FileSystem& fs, const std::string& folder, const Keys& keys) {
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
    if (keys.collation)
      l.keys.push_back(path_sort_key(*keys.collation, l.vehicles.back(), keys.shared));
  }
  return l;
}

constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);

// A folder listed ahead by the path it was found by, and the folder listed
// ahead for each of its subfolders (kNotListed: one found first by another path).
struct Ahead {
  std::string path;
  Listed listed;
  std::vector<std::size_t> subfolders;
};

// Hot: a run lists about a thousand folders, a few system calls each, before
// it can analyse anything (bench/run.sh, default --jobs). `watki` threads
// list every folder below `foldery`, each thread taking the next folder that
// any of them found, with no wait for a depth to end. A folder that links
// lead to by several paths is listed once, by the first path a thread came
// to, which need not be the one the breadth-first order comes to first.
std::deque<Ahead> list_ahead(FileSystem& fs, const std::vector<std::string>& foldery,
                             unsigned watki, const Keys& keys) {
  std::deque<Ahead> nodes;  // also the queue: the first `next` are taken
  std::unordered_set<std::string> claimed;
  for (const auto& f : foldery) {
    nodes.push_back({f, {}, {}});
    if (auto id = fs.folder_identity(f)) claimed.insert(std::move(*id));
  }
  std::vector<std::unique_ptr<Collation>> copies;  // for each thread after the first
  if (keys.collation)
    for (unsigned t = 1; t < watki; ++t) copies.push_back(keys.collation->clone());
  std::mutex mutex;
  std::condition_variable found;
  std::size_t next = 0;
  std::size_t busy = 0;
  bool failed = false;
  auto work = [&](std::size_t t) {
    const Keys own{t == 0 || !keys.collation ? keys.collation : copies[t - 1].get(), keys.shared};
    std::vector<std::string> paths;
    std::unique_lock lock(mutex);
    for (;;) {
      found.wait(lock, [&] { return failed || next < nodes.size() || busy == 0; });
      if (failed || next == nodes.size()) return;
      Ahead& node = nodes[next++];
      ++busy;
      lock.unlock();
      try {
        node.listed = list_one(fs, node.path, own);
        paths.clear();
        for (const auto& name : node.listed.subfolders)
          paths.push_back(node.path + name + kSeparator);
      } catch (...) {
        lock.lock();
        failed = true;
        found.notify_all();
        throw;
      }
      node.subfolders.assign(paths.size(), kNotListed);
      lock.lock();
      --busy;
      const std::size_t before = nodes.size();
      for (std::size_t k = 0; k < paths.size(); ++k) {
        const auto& id = node.listed.identities[k];
        if (id && !claimed.insert(*id).second) continue;
        node.subfolders[k] = nodes.size();
        nodes.push_back({std::move(paths[k]), {}, {}});
      }
      if (busy == 0 && next == nodes.size()) {
        found.notify_all();  // the last folder is done
      } else {
        for (std::size_t k = before; k < nodes.size() && k < before + watki; ++k)
          found.notify_one();
      }
    }
  };
  ThreadPool::shared().start(watki, work).wait();
  return nodes;
}

// Every vehicle file below `poczatki`, with its sort key when `keys` asks
// for one.
void collect(FileSystem& fs, const std::vector<std::string>& poczatki,
             std::vector<std::string>& pliki, std::vector<std::string>* klucze, const Keys& keys,
             RunObserver* observer, unsigned watki) {
  // Breadth first: every folder's subfolders go after all folders listed
  // before them, which is one depth after another.
  std::vector<std::string> foldery;
  std::unordered_set<std::string> visited;
  for (const auto& folder : poczatki) {
    const auto id = fs.folder_identity(folder);
    if (!id || visited.insert(*id).second) foldery.push_back(folder);
  }
  // Each folder's listing from the threads, where they listed it by the path
  // it has here; any other folder is listed now.
  std::deque<Ahead> ahead;
  if (watki > 1 && !foldery.empty()) ahead = list_ahead(fs, foldery, watki, keys);
  std::vector<std::size_t> from_ahead(foldery.size(), kNotListed);
  if (!ahead.empty()) std::iota(from_ahead.begin(), from_ahead.end(), std::size_t{0});
  std::deque<Listed> listed_here;
  std::vector<Listed*> listings;
  for (std::size_t nr = 0; nr < foldery.size(); ++nr) {
    const std::size_t a = from_ahead[nr];
    Listed& l = a != kNotListed ? ahead[a].listed
                                : listed_here.emplace_back(list_one(fs, foldery[nr], keys));
    listings.push_back(&l);
    if (!l.listed) {
      if (observer) observer->warning(cannot_list(foldery[nr]));
      continue;
    }
    for (std::size_t k = 0; k < l.subfolders.size(); ++k) {
      // A link back to a folder already listed would never end.
      if (const auto& id = l.identities[k]; id && !visited.insert(*id).second) continue;
      foldery.push_back(foldery[nr] + l.subfolders[k] + kSeparator);
      from_ahead.push_back(a != kNotListed ? ahead[a].subfolders[k] : kNotListed);
    }
  }
  for (Listed* l : listings) {
    std::move(l->vehicles.begin(), l->vehicles.end(), std::back_inserter(pliki));
    if (klucze) std::move(l->keys.begin(), l->keys.end(), std::back_inserter(*klucze));
  }
}

}  // namespace

void zbierz_pliki_mmd(FileSystem& fs, const std::string& folder, std::vector<std::string>& pliki,
                      RunObserver* observer, unsigned watki) {
  zbierz_pliki_mmd(fs, std::vector<std::string>{folder}, pliki, observer, watki);
}

void zbierz_pliki_mmd(FileSystem& fs, const std::vector<std::string>& poczatki,
                      std::vector<std::string>& pliki, RunObserver* observer, unsigned watki) {
  collect(fs, poczatki, pliki, nullptr, Keys{}, observer, watki);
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
  // The listing threads compute the sort keys as they find the files.
  std::vector<std::string> found, keys;
  collect(fs, foldery, found, &keys, Keys{&collation, shared_folder_length(foldery)}, &observer,
          watki);
  if (found.empty()) return;
  observer.set_phase(kFazaSortowanie);
  observer.process_events();
  sort_by_keys(found, std::move(keys));
  pliki_mmd.insert(pliki_mmd.end(), std::make_move_iterator(found.begin()),
                   std::make_move_iterator(found.end()));
}

}  // namespace kirsal
