#pragma once
// What a thread keeps from one file to the next, so that a run that reads
// thousands of files on each thread does not allocate afresh for each one.
// The pool's threads live as long as the program: each one gives all of it
// back with ThreadSpare::release_all() when its share of a run ends.
//
// Every kind is an object derived from ThreadSpare that ThreadSpare::kept()
// makes for each thread, and each keeps a bounded amount:
// - ByteBuffer: the storage of one read buffer, at most 4 MB;
// - the vehicle file's entries: their vectors and the model names, for at
//   most 4096 rows, and the rows' strings held in the heap, at most 4096 of
//   up to 256 bytes;
// - the vehicle scanner: the bit masks of one block of lines, for at most
//   4 MB of text;
// - the model reader: the models named in the vehicle folder a thread is
//   in, at most sixteen;
// - ModelCache: the list of the entries the thread put into its cache;
//   releasing it drops those entries, freed into the heap they came from.

#include <new>

namespace kirsal {

class ThreadSpare {
 public:
  ThreadSpare(const ThreadSpare&) = delete;
  ThreadSpare& operator=(const ThreadSpare&) = delete;

  /// Frees what the calling thread keeps, of every kind. Each kind may be
  /// used again afterwards.
  static void release_all();

  /// The calling thread's object of kind T (a ThreadSpare), made at its first
  /// use and kept until the thread ends.
  template <typename T>
  static T& kept();

  /// Readies the calling thread to keep objects; false when there is no
  /// memory for it. A thread of the pool calls it before its first task: the
  /// C library takes a little memory for each thread's first kept object,
  /// and ends the program when it finds none.
  static bool prepare_thread();

 protected:
  ThreadSpare();  // on the thread that will use it
  virtual ~ThreadSpare();
  /// Frees what this object keeps.
  virtual void release() = 0;

 private:
  ThreadSpare* next_;  // the calling thread's other kinds
  friend struct ThreadSpareOwner;
};

template <typename T>
T& ThreadSpare::kept() {
  // A pointer, not a thread_local object: the C library would register each
  // object for the thread's end at its first use, in the middle of a run.
  // One registration, made by prepare_thread(), takes them all back.
  thread_local T* t = nullptr;
  if (!t) {
    if (!prepare_thread()) throw std::bad_alloc();
    t = new T;
  }
  return *t;
}

}  // namespace kirsal
