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

std::string ModelCache::resolved(const std::string& key,
                                 const std::function<std::string()>& resolve) {
  Shard& s = shard(key);
  {
    std::lock_guard lock(s.mutex);
    if (auto it = s.paths.find(key); it != s.paths.end()) return it->second;
  }
  std::string path = resolve();  // two threads may both compute it: same answer
  std::lock_guard lock(s.mutex);
  return s.paths.try_emplace(key, std::move(path)).first->second;
}

}  // namespace kirsal
