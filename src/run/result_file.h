#pragma once
// The run's side of the result file. Its lines go to a temporary file in the
// result's folder, which takes the result's place by one rename at the end:
// a result file that exists always holds one whole run's lines, and until
// the new one is complete the old one stays as it was.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/uwaga.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace kirsal {

/// What went wrong with the result file.
enum class ResultFault {
  kNone,
  kInUse,         // another run writes it
  kCannotCreate,  // no temporary file beside it, or no regular file in its place
  kCannotWrite,   // a line or the rename failed; the old result is as it was
  kCannotRemove,  // a run without lines could not remove the old result
};

/// The message for `fault` about the result file `path`.
std::string result_fault_message(ResultFault fault, const std::string& path);

/// The finding's line as the result file holds it (UTF-8, without line
/// end): its fields through written_text, so that one finding is one line
/// whatever its names hold.
std::string wiersz_wyniku(const Uwaga& u, const Codec& codec);

/// The temporary file a result is written to, beside it. It is also the
/// lock: it lives only while a run writes it (after a crash, until the next
/// run takes it over), and it is still there when the result is removed.
std::string temporary_result_path(const std::string& path);

/// One writing of the result file at `path`: the lock, the temporary file,
/// and at the end either the rename or nothing at all.
class ResultFile {
 public:
  /// Takes the lock and starts an empty temporary file. When that fails,
  /// fault() says why and nothing was changed.
  ResultFile(FileSystem& fs, const Codec& codec, std::string path);
  /// Without commit(): the temporary file goes, the old result stays as it was.
  ~ResultFile();
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;

  ResultFault fault() const { return fault_; }

  /// Appends one line (UTF-8, without line end) in the code page, then CR
  /// LF. The lines go out in blocks, so a failed write may show only on a
  /// later line or in commit(). False once writing failed; commit() then
  /// changes nothing.
  bool dopisz_wynik(const std::string& linia_wyniku);
  /// Puts the lines in place of the old result; a run without lines removes
  /// the old result and leaves none. The lock is released.
  ResultFault commit();

 private:
  FileSystem& fs_;
  const Codec& codec_;
  std::string path_;
  std::unique_ptr<OutputFile> file_;
  ResultFault fault_ = ResultFault::kNone;
  bool written_ = false;  // a line was given
  std::string waiting_;   // lines not yet in the temporary file

  bool write_waiting();
  void discard();
};

/// A whole result at once: `count` lines, line i (UTF-8, without line end)
/// made by `line(i)` as it is written, in place of the old result, under the
/// same lock as a run's and as atomically; no lines removes the old result.
ResultFault zapisz_wynik(FileSystem& fs, const Codec& codec, const std::string& path,
                         std::size_t count, const std::function<std::string(std::size_t)>& line);

}  // namespace kirsal
