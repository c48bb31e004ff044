#pragma once
// Parsed models of one run, so that a model named by many vehicles is read
// once. Holds submodel tables only, never file contents. Thread-safe.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "analysis/model_reader.h"

namespace kirsal {

class ModelCache {
 public:
  using Loader = std::function<Model()>;
  /// The model for `key`, loading it with `load` the first time. Concurrent
  /// callers for the same key wait for the one load.
  std::shared_ptr<const Model> get(const std::string& key, const Loader& load);
  /// How many models were loaded (parsed) so far.
  std::size_t loads() const;

  /// The path that `resolve` gives for `key`, computed once: vehicles of one
  /// folder name the same models, and a lookup ignoring case lists a folder.
  std::string resolved(const std::string& key, const std::function<std::string()>& resolve);

 private:
  struct Slot {
    std::shared_ptr<const Model> model;
    bool ready = false;
  };
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::map<std::string, Slot> slots_;
  std::map<std::string, std::string> paths_;
  std::size_t loads_ = 0;
};

}  // namespace kirsal
