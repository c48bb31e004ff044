#pragma once
// A growable byte buffer that files are read into. New bytes are left unset:
// the readers fill them from a file straight away, and zeroing them first
// cost as much as reading a small model.
//
// Where the bytes start matters: the kernel copies a page of a file into
// memory that starts a few bytes past a page boundary much more slowly than
// into memory that starts a cache line or more past it (figures in
// bench/notes-2026.md, "Read buffers"). Reads start at a page boundary of the
// file, so the buffer starts a little way into a page.
//
// Each thread keeps the storage of its last buffer for the next one (see
// thread_spare.h): a run reads thousands of files one after another.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "platform/thread_spare.h"

namespace kirsal {

class ByteBuffer {
 public:
  explicit ByteBuffer(std::size_t size = 0) : size_(size) {
    Spare& s = spare();
    if (s.block && s.capacity >= size) {
      block_ = std::move(s.block);
      capacity_ = s.capacity;
      s.capacity = 0;
    } else {
      block_ = allocate(size);
      capacity_ = size;
    }
  }
  ~ByteBuffer() {
    Spare& s = spare();
    if (block_ && capacity_ <= kKept && capacity_ > s.capacity) {
      s.block = std::move(block_);
      s.capacity = capacity_;
    }
  }
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  char* data() { return block_.get() + kLead; }
  const char* data() const { return block_.get() + kLead; }
  std::size_t size() const { return size_; }
  char& operator[](std::size_t i) { return data()[i]; }
  char operator[](std::size_t i) const { return data()[i]; }

  /// Keeps the first bytes up to the smaller size; bytes beyond the old size are unset.
  void resize(std::size_t size) {
    if (size > capacity_) {
      const std::size_t capacity = std::max(size, capacity_ * 2);
      Block bigger = allocate(capacity);
      if (size_ > 0) std::memcpy(bigger.get() + kLead, data(), size_);
      block_ = std::move(bigger);
      capacity_ = capacity;
    }
    size_ = size;
  }
  void push_back(char ch) {
    resize(size_ + 1);
    data()[size_ - 1] = ch;
  }

 private:
  static constexpr std::size_t kPage = 4096;
  static constexpr std::size_t kLead = 128;  // data() lies this far into a page
  // Larger blocks (a line of megabytes) go back to the heap at once.
  static constexpr std::size_t kKept = 4u << 20;

  struct Free {
    void operator()(char* p) const { ::operator delete[](p, std::align_val_t{kPage}); }
  };
  using Block = std::unique_ptr<char[], Free>;
  static Block allocate(std::size_t capacity) {
    return Block(static_cast<char*>(::operator new[](capacity + kLead, std::align_val_t{kPage})));
  }

  struct Spare final : ThreadSpare {
    Block block;
    std::size_t capacity = 0;
    void release() override {
      block.reset();
      capacity = 0;
    }
  };
  static Spare& spare() { return ThreadSpare::kept<Spare>(); }

  Block block_;
  std::size_t size_;
  std::size_t capacity_ = 0;
};

}  // namespace kirsal
