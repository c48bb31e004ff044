#pragma once
// Parsed models of one run, so that a model named by many vehicles is read
// once. Holds submodel tables only, never file contents. Thread-safe.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/model.h"
#include "platform/path_lookup.h"

namespace kirsal {

class ModelCache {
 public:
  ModelCache() : id_(next_id_++) {}
  /// Tells this cache from every other one of the program, those of earlier runs too.
  std::uint64_t id() const { return id_; }

  using Loader = std::function<Model()>;
  /// The model for `key`, loading it with `load` the first time. Concurrent
  /// callers for the same key wait for the one load. A load that throws (no
  /// memory left) throws to its caller and to those waiting for it, and the
  /// next caller loads it again.
  std::shared_ptr<const Model> get(const std::string& key, const Loader& load);

  /// Where a model file is, and whether it is known to be absent.
  using Path = FoundPath;
  /// The path that `resolve` gives for `key`, computed once: vehicles of one
  /// folder name the same models.
  Path resolved(const std::string& key, const std::function<Path()>& resolve);

  /// The entries of `folder` by case-folded name, listed once per run
  /// whatever path names the folder: every model without a binary form sends
  /// a lookup ignoring case to its folder. Concurrent callers wait for the one listing;
  /// one that throws is tried again by the next caller, as a load is.
  std::shared_ptr<const FoldedNames> folded_names(FileSystem& fs, const std::string& folder);

  /// How many models were loaded (parsed) so far.
  std::size_t loads() const { return loads_.load(); }
  /// How many of those found a model file and read it: a file system that
  /// ignores case answers a lookup without listing, and a model's binary
  /// form that is not there is then tried, loaded as nothing.
  std::size_t read() const { return read_.load(); }

 private:
  // Many workers look up at once: each key's shard has its own lock, and
  // each model its own future, so a finished load wakes only its own waiters.
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_future<std::shared_ptr<const Model>>> models;
    std::unordered_map<std::string, Path> paths;
    // Folders by the path that named them, and their listings by the folder's identity.
    std::unordered_map<std::string, std::shared_future<std::shared_ptr<const FoldedNames>>> folders;
    std::unordered_map<std::string, std::shared_future<std::shared_ptr<const FoldedNames>>>
        listings;
  };
  static constexpr std::size_t kShards = 64;
  using Shards = std::array<Shard, kShards>;
  std::size_t shard_of(const std::string& key) const;

  // What each thread put into the cache. ThreadSpare::release_all() drops
  // those entries: each worker frees its own share as it ends, into the heap
  // it took it from; one thread freeing all of it took longer than reading
  // the small models.
  struct Made;
  Made& made_here();

  // Shared with the threads' lists, which reach them only while the cache is there.
  const std::shared_ptr<Shards> shards_{new Shards};
  std::atomic<std::size_t> loads_{0};
  std::atomic<std::size_t> read_{0};
  const std::uint64_t id_;
  static inline std::atomic<std::uint64_t> next_id_{1};
};

}  // namespace kirsal
