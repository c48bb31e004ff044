#pragma once
// What a thread keeps from one file to the next, so that a run that reads
// thousands of files on each thread does not allocate afresh for each one.
// The pool's threads live as long as the program: each one gives all of it
// back with ThreadSpare::release_all() when its share of a run ends.
//
// Every kind is a thread_local object derived from ThreadSpare, and each
// keeps a bounded amount:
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

namespace kirsal {

class ThreadSpare {
 public:
  ThreadSpare(const ThreadSpare&) = delete;
  ThreadSpare& operator=(const ThreadSpare&) = delete;

  /// Frees what the calling thread keeps, of every kind. Each kind may be
  /// used again afterwards.
  static void release_all();

 protected:
  ThreadSpare();  // on the thread that will use it
  virtual ~ThreadSpare();
  /// Frees what this object keeps.
  virtual void release() = 0;

 private:
  ThreadSpare* next_;  // the calling thread's other kinds
};

}  // namespace kirsal
