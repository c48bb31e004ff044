#include "analysis/model_cache.h"

namespace kirsal {

std::shared_ptr<const Model> ModelCache::get(const std::string& key, const Loader& load) {
  std::unique_lock lock(mutex_);
  // Not a structured binding: clang before 16 cannot capture one in a lambda.
  const auto emplaced = slots_.try_emplace(key);
  const auto it = emplaced.first;
  if (!emplaced.second) {
    if (!it->second.ready) {
      if (before_wait_) {
        lock.unlock();
        before_wait_();
        lock.lock();
      }
      ready_.wait(lock, [&] { return it->second.ready; });
      if (after_wait_) {
        lock.unlock();
        after_wait_();
        lock.lock();
      }
    }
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

std::string ModelCache::resolved(const std::string& key,
                                 const std::function<std::string()>& resolve) {
  {
    std::lock_guard lock(mutex_);
    if (auto it = paths_.find(key); it != paths_.end()) return it->second;
  }
  std::string path = resolve();  // two threads may both compute it: same answer
  std::lock_guard lock(mutex_);
  return paths_.try_emplace(key, std::move(path)).first->second;
}

void ModelCache::set_wait_hooks(std::function<void()> before_wait,
                                std::function<void()> after_wait) {
  before_wait_ = std::move(before_wait);
  after_wait_ = std::move(after_wait);
}

std::size_t ModelCache::loads() const {
  std::lock_guard lock(mutex_);
  return loads_;
}

}  // namespace kirsal
