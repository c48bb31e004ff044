#include "analysis/model_cache.h"

namespace kirsal {

std::shared_ptr<const Model> ModelCache::lookup(const std::string& key, const Loader& load,
                                                const std::function<void()>* when_ready) {
  Shard& s = shard(key);
  std::promise<std::shared_ptr<const Model>> promise;
  std::shared_future<std::shared_ptr<const Model>> ready;
  {
    std::lock_guard lock(s.mutex);
    auto [it, inserted] = s.models.try_emplace(key);
    Entry& e = it->second;
    if (!inserted) {
      if (e.ready) return e.model.get();
      if (when_ready) {
        e.waiting.push_back(*when_ready);
        return nullptr;
      }
      ready = e.model;
    } else {
      e.model = promise.get_future().share();
      e.loader = std::this_thread::get_id();
    }
  }
  if (ready.valid()) return ready.get();  // another caller loads it

  ++loads_;
  std::shared_ptr<const Model> model;
  try {
    model = std::make_shared<const Model>(load());
  } catch (...) {
    model = std::make_shared<const Model>();
  }
  promise.set_value(model);
  std::vector<std::function<void()>> waiting;
  {
    std::lock_guard lock(s.mutex);
    Entry& e = s.models.find(key)->second;
    e.ready = true;
    waiting.swap(e.waiting);
  }
  for (const auto& f : waiting) f();
  return model;
}

std::shared_ptr<const Model> ModelCache::get(const std::string& key, const Loader& load) {
  return lookup(key, load, nullptr);
}

std::shared_ptr<const Model> ModelCache::get_or_notify(const std::string& key, const Loader& load,
                                                       const std::function<void()>& when_ready) {
  return lookup(key, load, &when_ready);
}

template <typename T>
T ModelCache::once(std::unordered_map<std::string, Once<T>> Shard::*map, const std::string& key,
                   const std::function<T()>& make) {
  Shard& s = shard(key);
  std::promise<T> promise;
  std::shared_future<T> value;
  {
    std::lock_guard lock(s.mutex);
    auto [it, inserted] = (s.*map).try_emplace(key);
    if (!inserted) {
      value = it->second.value;
    } else {
      it->second.value = promise.get_future().share();
      it->second.maker = std::this_thread::get_id();
    }
  }
  if (value.valid()) return value.get();
  try {
    T made = make();
    promise.set_value(made);
    return made;
  } catch (...) {
    promise.set_exception(std::current_exception());
    throw;
  }
}

ModelCache::Path ModelCache::resolved(const std::string& key,
                                      const std::function<Path()>& resolve) {
  Shard& s = shard(key);
  {
    std::lock_guard lock(s.mutex);
    if (auto it = s.paths.find(key); it != s.paths.end()) return it->second.path;
  }
  // Two threads may both compute it, with the same answer: cheaper than
  // making one wait for the other.
  Path path = resolve();
  std::lock_guard lock(s.mutex);
  return s.paths.try_emplace(key, Resolved{std::move(path), std::this_thread::get_id()})
      .first->second.path;
}

std::shared_ptr<const FoldedNames> ModelCache::folded_names(FileSystem& fs,
                                                            const std::string& folder) {
  const std::function<std::shared_ptr<const FoldedNames>()> list = [&] {
    return FoldedNames::of(fs, folder);
  };
  return once(&Shard::folders, folder, list);
}

void ModelCache::drop_loaded_here() {
  const std::thread::id me = std::this_thread::get_id();
  auto take_mine = [&](auto& map, auto is_mine, auto& into) {
    for (auto it = map.begin(); it != map.end();)
      if (is_mine(it->second))
        into.push_back(map.extract(it++));
      else
        ++it;
  };
  for (Shard& s : shards_) {
    std::vector<decltype(s.models)::node_type> models;
    std::vector<decltype(s.paths)::node_type> paths;
    std::vector<decltype(s.folders)::node_type> folders;
    std::lock_guard lock(s.mutex);
    take_mine(s.models, [&](const Entry& e) { return e.ready && e.loader == me; }, models);
    // A value being made is still ready when its maker ends, which is now.
    take_mine(s.paths, [&](const auto& o) { return o.maker == me; }, paths);
    take_mine(s.folders, [&](const auto& o) { return o.maker == me; }, folders);
  }
}

}  // namespace kirsal
