#include "analysis/model_cache.h"

namespace kirsal {

std::shared_ptr<const Model> ModelCache::get(const std::string& key, const Loader& load) {
  std::unique_lock lock(mutex_);
  auto [it, inserted] = slots_.try_emplace(key);
  if (!inserted) {
    ready_.wait(lock, [&] { return it->second.ready; });
    return it->second.model;
  }
  ++loads_;
  lock.unlock();
  std::shared_ptr<const Model> model;
  try {
    model = std::make_shared<const Model>(load());
  } catch (...) {
    model = std::make_shared<const Model>();
  }
  lock.lock();
  it->second.model = model;
  it->second.ready = true;
  ready_.notify_all();
  return model;
}

std::string ModelCache::resolved(const std::string& key, const std::function<std::string()>& resolve) {
  {
    std::lock_guard lock(mutex_);
    if (auto it = paths_.find(key); it != paths_.end()) return it->second;
  }
  std::string path = resolve();  // two threads may both compute it: same answer
  std::lock_guard lock(mutex_);
  return paths_.try_emplace(key, std::move(path)).first->second;
}

std::size_t ModelCache::loads() const {
  std::lock_guard lock(mutex_);
  return loads_;
}

}  // namespace kirsal
