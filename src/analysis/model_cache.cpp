#include "analysis/model_cache.h"

#include "platform/thread_spare.h"

namespace kirsal {

struct ModelCache::Made final : ThreadSpare {
  std::uint64_t cache = 0;       // id() of the cache they are in
  std::weak_ptr<Shards> shards;  // gone with that cache
  std::vector<std::pair<std::size_t, const std::string*>> models, paths, folders, listings;

  void release() override {
    if (const std::shared_ptr<Shards> s = shards.lock()) {
      auto take = [&](auto Shard::*map, const auto& where) {
        for (const auto& [nr, key] : where) {
          Shard& shard = (*s)[nr];
          std::unique_lock lock(shard.mutex);
          auto node = (shard.*map).extract(*key);
          lock.unlock();  // freed outside the lock
        }
      };
      take(&Shard::models, models);
      take(&Shard::paths, paths);
      take(&Shard::folders, folders);
      take(&Shard::listings, listings);
    }
    forget();
  }
  void forget() {
    cache = 0;
    shards.reset();
    models = {};
    paths = {};
    folders = {};
    listings = {};
  }
};

ModelCache::Made& ModelCache::made_here() {
  thread_local Made made;
  if (made.cache != id_) {
    made.forget();  // another cache's entries go with that cache
    made.cache = id_;
    made.shards = shards_;
  }
  return made;
}

std::size_t ModelCache::shard_of(const std::string& key) const {
  return std::hash<std::string>{}(key) % kShards;
}

std::shared_ptr<const Model> ModelCache::get(const std::string& key, const Loader& load) {
  const std::size_t nr = shard_of(key);
  Shard& s = (*shards_)[nr];
  std::promise<std::shared_ptr<const Model>> promise;
  std::shared_future<std::shared_ptr<const Model>> loading;
  {
    std::lock_guard lock(s.mutex);
    auto [it, inserted] = s.models.try_emplace(key);
    if (!inserted) {
      loading = it->second;
    } else {
      it->second = promise.get_future().share();
      made_here().models.emplace_back(nr, &it->first);
    }
  }
  if (loading.valid()) return loading.get();  // loaded, or being loaded by another caller

  ++loads_;
  std::shared_ptr<const Model> model;
  try {
    model = std::make_shared<const Model>(load());
  } catch (...) {
    model = std::make_shared<const Model>();
  }
  promise.set_value(model);
  return model;
}

ModelCache::Path ModelCache::resolved(const std::string& key,
                                      const std::function<Path()>& resolve) {
  const std::size_t nr = shard_of(key);
  Shard& s = (*shards_)[nr];
  {
    std::lock_guard lock(s.mutex);
    if (auto it = s.paths.find(key); it != s.paths.end()) return it->second;
  }
  // Two threads may both compute it, with the same answer: cheaper than
  // making one wait for the other.
  Path path = resolve();
  std::lock_guard lock(s.mutex);
  const auto [it, inserted] = s.paths.try_emplace(key, std::move(path));
  if (inserted) made_here().paths.emplace_back(nr, &it->first);
  return it->second;
}

std::shared_ptr<const FoldedNames> ModelCache::folded_names(FileSystem& fs,
                                                            const std::string& folder) {
  const std::size_t nr = shard_of(folder);
  Shard& s = (*shards_)[nr];
  std::shared_future<std::shared_ptr<const FoldedNames>> known;
  {
    std::lock_guard lock(s.mutex);
    if (auto it = s.folders.find(folder); it != s.folders.end()) known = it->second;
  }
  if (known.valid()) return known.get();  // listed, or being listed by another caller
  // Vehicles in folders of their own reach a shared folder through "../",
  // each by a path of its own: the listing belongs to the folder itself,
  // and costs one more call for each new path.
  const auto id = fs.folder_identity(folder);
  const std::string& key = id ? *id : folder;
  const std::size_t id_nr = shard_of(key);
  Shard& t = (*shards_)[id_nr];
  std::promise<std::shared_ptr<const FoldedNames>> promise;
  std::shared_future<std::shared_ptr<const FoldedNames>> listed;
  bool mine = false;
  {
    std::lock_guard lock(t.mutex);
    auto [it, inserted] = t.listings.try_emplace(key);
    if (inserted) {
      it->second = promise.get_future().share();
      made_here().listings.emplace_back(id_nr, &it->first);
      mine = true;
    }
    listed = it->second;
  }
  {
    std::lock_guard lock(s.mutex);
    const auto [it, inserted] = s.folders.try_emplace(folder, listed);
    if (inserted) made_here().folders.emplace_back(nr, &it->first);
  }
  if (!mine) return listed.get();  // another caller lists it
  try {
    auto names = FoldedNames::of(fs, folder);
    promise.set_value(names);
    return names;
  } catch (...) {
    promise.set_exception(std::current_exception());
    throw;
  }
}

}  // namespace kirsal
