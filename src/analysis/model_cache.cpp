#include "analysis/model_cache.h"

#include <chrono>

namespace kirsal {

std::shared_ptr<const Model> ModelCache::get(const std::string& key, const Loader& load) {
  Shard& s = shard(key);
  std::promise<std::shared_ptr<const Model>> promise;
  Ready ready;
  bool mine = false;
  {
    std::lock_guard lock(s.mutex);
    auto [it, inserted] = s.models.try_emplace(key);
    if (inserted) {
      it->second = promise.get_future().share();
      mine = true;
    }
    ready = it->second;
  }
  if (mine) {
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
  if (ready.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    if (before_wait_) before_wait_();
    ready.wait();
    if (after_wait_) after_wait_();
  }
  return ready.get();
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

void ModelCache::set_wait_hooks(std::function<void()> before_wait,
                                std::function<void()> after_wait) {
  before_wait_ = std::move(before_wait);
  after_wait_ = std::move(after_wait);
}

}  // namespace kirsal
