#pragma once
// A growable byte buffer whose new bytes are left unset: the readers fill
// them from a file straight away, and zeroing them first cost as much as
// reading a small model.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

namespace kirsal {

class ByteBuffer {
 public:
  explicit ByteBuffer(std::size_t size = 0)
      : data_(std::make_unique_for_overwrite<char[]>(size)), size_(size), capacity_(size) {}

  char* data() { return data_.get(); }
  const char* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  char& operator[](std::size_t i) { return data_[i]; }
  char operator[](std::size_t i) const { return data_[i]; }

  /// Keeps the first bytes up to the smaller size; bytes beyond the old size are unset.
  void resize(std::size_t size) {
    if (size > capacity_) {
      const std::size_t capacity = std::max(size, capacity_ * 2);
      auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
      if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
      data_ = std::move(bigger);
      capacity_ = capacity;
    }
    size_ = size;
  }
  void push_back(char ch) {
    resize(size_ + 1);
    data_[size_ - 1] = ch;
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_;
  std::size_t capacity_;
};

}  // namespace kirsal
