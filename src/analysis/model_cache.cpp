#include "analysis/model_cache.h"

#include <algorithm>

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
  Made& made = ThreadSpare::kept<Made>();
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

// From the publishing of a future to the keeping of its promise nothing may
// throw: a promise dropped unkept allocates its error, and without memory
// that ends the program. So room for what is noted is made first, and an
// entry whose work failed is left without a future, for the next caller.
template <typename List>
void room_for_one(List& list) {
  if (list.size() == list.capacity()) list.reserve(std::max<std::size_t>(16, 2 * list.size()));
}

std::shared_ptr<const Model> ModelCache::get(const std::string& key, const Loader& load) {
  const std::size_t nr = shard_of(key);
  Shard& s = (*shards_)[nr];
  Made& made = made_here();
  room_for_one(made.models);
  std::promise<std::shared_ptr<const Model>> promise;
  std::shared_future<std::shared_ptr<const Model>> loading;
  {
    std::lock_guard lock(s.mutex);
    auto [it, inserted] = s.models.try_emplace(key);
    if (inserted) made.models.emplace_back(nr, &it->first);
    if (it->second.valid())
      loading = it->second;
    else
      it->second = promise.get_future().share();
  }
  if (loading.valid()) return loading.get();  // loaded, or being loaded by another caller

  ++loads_;
  try {
    auto model = std::make_shared<const Model>(load());
    if (model->wczytano) ++read_;
    promise.set_value(model);
    return model;
  } catch (...) {
    promise.set_exception(std::current_exception());
    std::lock_guard lock(s.mutex);
    s.models.find(key)->second = {};
    throw;
  }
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
  // A listing that failed is forgotten under this path too.
  auto forget_path = [&] {
    std::lock_guard lock(s.mutex);
    if (auto it = s.folders.find(folder); it != s.folders.end()) it->second = {};
  };
  if (known.valid()) {
    try {
      return known.get();  // listed, or being listed by another caller
    } catch (...) {
      forget_path();
      throw;
    }
  }
  // Vehicles in folders of their own reach a shared folder through "../",
  // each by a path of its own: the listing belongs to the folder itself,
  // and costs one more call for each new path.
  const auto id = fs.folder_identity(folder);
  const std::string& key = id ? *id : folder;
  const std::size_t id_nr = shard_of(key);
  Shard& t = (*shards_)[id_nr];
  Made& made = made_here();
  room_for_one(made.listings);
  room_for_one(made.folders);
  std::promise<std::shared_ptr<const FoldedNames>> promise;
  std::shared_future<std::shared_ptr<const FoldedNames>> listed;
  bool mine = false;
  {
    std::lock_guard lock(t.mutex);
    auto [it, inserted] = t.listings.try_emplace(key);
    if (inserted) made.listings.emplace_back(id_nr, &it->first);
    if (!it->second.valid()) {
      it->second = promise.get_future().share();
      mine = true;
    }
    listed = it->second;
  }
  std::shared_ptr<const FoldedNames> names;
  try {
    {
      std::lock_guard lock(s.mutex);
      const auto [it, inserted] = s.folders.try_emplace(folder);
      if (inserted) made.folders.emplace_back(nr, &it->first);
      it->second = listed;
    }
    if (!mine) return listed.get();  // another caller lists it
    names = FoldedNames::of(fs, folder);
  } catch (...) {
    if (mine) {
      promise.set_exception(std::current_exception());
      std::lock_guard lock(t.mutex);
      t.listings.find(key)->second = {};
    }
    forget_path();
    throw;
  }
  promise.set_value(names);
  return names;
}

}  // namespace kirsal
