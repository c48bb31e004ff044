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

// Hot: a run lists about a thousand folders, a few system calls each, before
// it can analyse anything (bench/run.sh, default --jobs).
//
// Every folder below the start folders, listed by `watki` threads while the
// caller walks them: each thread takes the next folder that any of them
// found, with no wait for a depth to end. A folder that links lead to by
// several paths is listed once, by the first path a thread came to, which
// need not be the one the breadth-first walk comes to first.
class ListingAhead {
 public:
  // A folder listed by the path it was found by, and the node of each of its
  // subfolders (kNotListed: one that the threads found by another path).
  struct Node {
    std::string path;
    Listed listed;
    std::vector<std::size_t> subfolders;
    bool done = false;
  };

  /// Nodes 0, 1, ... are `foldery`, which must be of distinct folders.
  ListingAhead(FileSystem& fs, const std::vector<std::string>& foldery, unsigned watki,
               const Keys& keys)
      : fs_(fs), keys_(keys), watki_(watki) {
    for (const auto& f : foldery) {
      nodes_.push_back({f, {}, {}});
      if (auto id = fs.folder_identity(f)) claimed_.insert(std::move(*id));
    }
    if (keys.collation)
      for (unsigned t = 1; t < watki; ++t) copies_.push_back(keys.collation->clone());
    threads_.emplace(ThreadPool::shared().start(watki, [this](std::size_t t) { work(t); }));
  }
  ~ListingAhead() {
    {
      std::lock_guard lock(mutex_);
      failed_ = true;  // stops the threads, if the walk ends early
    }
    found_.notify_all();
  }

  /// Node `k` once it is listed. The caller may take what it holds.
  Node& take(std::size_t k) {
    std::unique_lock lock(mutex_);
    awaited_ = k;
    listed_.wait(lock, [&] { return failed_ || nodes_[k].done; });
    awaited_ = kNotListed;
    if (!nodes_[k].done) {
      lock.unlock();
      threads_->wait();  // rethrows what stopped them
    }
    return nodes_[k];
  }

  /// Waits for the threads to end.
  void finish() { threads_->wait(); }

 private:
  void work(std::size_t t) {
    const Keys keys{t == 0 || !keys_.collation ? keys_.collation : copies_[t - 1].get(),
                    keys_.shared};
    std::vector<std::string> paths;
    std::unique_lock lock(mutex_);
    for (;;) {
      found_.wait(lock, [&] { return failed_ || next_ < nodes_.size() || busy_ == 0; });
      if (failed_ || next_ == nodes_.size()) return;
      const std::size_t k = next_++;
      Node& node = nodes_[k];
      ++busy_;
      lock.unlock();
      try {
        node.listed = list_one(fs_, node.path, keys);
        paths.clear();
        for (const auto& name : node.listed.subfolders)
          paths.push_back(node.path + name + kSeparator);
      } catch (...) {
        lock.lock();
        failed_ = true;
        found_.notify_all();
        listed_.notify_all();
        throw;
      }
      node.subfolders.assign(paths.size(), kNotListed);
      lock.lock();
      --busy_;
      const std::size_t before = nodes_.size();
      for (std::size_t j = 0; j < paths.size(); ++j) {
        const auto& id = node.listed.identities[j];
        if (id && !claimed_.insert(*id).second) continue;
        node.subfolders[j] = nodes_.size();
        nodes_.push_back({std::move(paths[j]), {}, {}});
      }
      node.done = true;
      if (k == awaited_) listed_.notify_one();
      if (busy_ == 0 && next_ == nodes_.size()) {
        found_.notify_all();  // the last folder is done
      } else {
        for (std::size_t j = before; j < nodes_.size() && j < before + watki_; ++j)
          found_.notify_one();
      }
    }
  }

  FileSystem& fs_;
  const Keys keys_;
  const unsigned watki_;
  std::vector<std::unique_ptr<Collation>> copies_;  // for each thread after the first
  std::mutex mutex_;
  std::condition_variable found_;   // threads wait for a folder to list
  std::condition_variable listed_;  // the walk waits for the folder it comes to
  std::deque<Node> nodes_;          // also the queue: the first next_ are taken
  std::unordered_set<std::string> claimed_;
  std::size_t next_ = 0;
  std::size_t busy_ = 0;
  std::size_t awaited_ = kNotListed;
  bool failed_ = false;
  std::optional<ThreadPool::Batch> threads_;  // last: the threads start once all is there
};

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
  std::optional<ListingAhead> ahead;
  std::vector<std::size_t> from_ahead(foldery.size(), kNotListed);
  if (watki > 1 && !foldery.empty()) {
    ahead.emplace(fs, foldery, watki, keys);
    std::iota(from_ahead.begin(), from_ahead.end(), std::size_t{0});
  }
  for (std::size_t nr = 0; nr < foldery.size(); ++nr) {
    const std::size_t a = from_ahead[nr];
    ListingAhead::Node* node = a != kNotListed ? &ahead->take(a) : nullptr;
    Listed l = node ? std::move(node->listed) : list_one(fs, foldery[nr], keys);
    if (!l.listed) {
      if (observer) observer->warning(cannot_list(foldery[nr]));
      continue;
    }
    for (std::size_t k = 0; k < l.subfolders.size(); ++k) {
      // A link back to a folder already listed would never end.
      if (const auto& id = l.identities[k]; id && !visited.insert(*id).second) continue;
      foldery.push_back(foldery[nr] + l.subfolders[k] + kSeparator);
      from_ahead.push_back(node ? node->subfolders[k] : kNotListed);
    }
    std::move(l.vehicles.begin(), l.vehicles.end(), std::back_inserter(pliki));
    if (klucze) std::move(l.keys.begin(), l.keys.end(), std::back_inserter(*klucze));
  }
  if (ahead) ahead->finish();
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
