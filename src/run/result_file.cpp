/*
 * Gathers a run's lines in a locked temporary file and swaps that file in for the old result. The
 * constructor opens it or records a fault, dopisz_wynik encodes lines into waiting_, write_waiting
 * sends them out in blocks, and commit ends with a rename, a removal or a discard. A fault sticks
 * in fault_ and stops further writing, and file_ is null once the attempt is over.
 */
#include "run/result_file.h"

#include <utility>

#include "run/terminal_text.h"

namespace kirsal {

std::string result_fault_message(ResultFault fault, const std::string& path) {
  switch (fault) {
    case ResultFault::kNone:
      break;
    case ResultFault::kInUse:
      return "Plik wyniku jest zapisywany przez inne uruchomienie: " + path;
    case ResultFault::kCannotCreate:
      return "Nie można utworzyć pliku wyniku: " + path;
    case ResultFault::kCannotWrite:
      return "Nie można zapisać pliku wyniku: " + path;
    case ResultFault::kCannotRemove:
      return "Nie można usunąć starego pliku wyniku: " + path;
  }
  return {};
}

std::string wiersz_wyniku(const Uwaga& u, const Codec& codec) {
  if (plain_text(u.kat) && plain_text(u.mmd) && plain_text(u.model) && plain_text(u.submodel) &&
      plain_text(u.klucz))
    return linia_wyniku(u);
  // Only a finding with a field outside printable ASCII pays for this copy. A line feed in a name,
  // for instance, becomes the four characters \x0a, so the finding keeps to one line.
  Uwaga shown = u;
  for (std::string* field : {&shown.kat, &shown.mmd, &shown.model, &shown.submodel, &shown.klucz})
    *field = written_text(*field, codec);
  return linia_wyniku(shown);
}

std::string temporary_result_path(const std::string& path) { return path + ".kirsal.tmp"; }

ResultFile::ResultFile(FileSystem& fs, const Codec& codec, std::string path)
    : fs_(fs), codec_(codec), path_(std::move(path)) {
  // Only a file is replaced or removed: a folder, pipe or device named as
  // the result is left alone.
  if (fs_.exists(path_) && !fs_.file_length(path_)) {
    fault_ = ResultFault::kCannotCreate;
    return;
  }
  OutputAttempt attempt = fs_.create_locked(temporary_result_path(path_));
  file_ = std::move(attempt.file);
  if (!file_) fault_ = attempt.held_elsewhere ? ResultFault::kInUse : ResultFault::kCannotCreate;
}

ResultFile::~ResultFile() { discard(); }

void ResultFile::discard() {
  // After a successful rename commit has already reset file_, so the destructor passes here
  // without touching the new result.
  if (!file_) return;
  (void)file_->remove();
  file_.reset();
}

// A write per line is a system call per finding on the writer's thread:
// with tens of thousands of findings that is most of a warm run's time
// (bench/run.sh, the simulator's column).
constexpr std::size_t kWriteBlock = 64 * 1024;

bool ResultFile::write_waiting() {
  if (fault_ != ResultFault::kNone) return false;
  if (waiting_.empty()) return true;
  if (!file_->write(waiting_)) {
    fault_ = ResultFault::kCannotWrite;
    return false;
  }
  waiting_.clear();
  return true;
}

bool ResultFile::dopisz_wynik(const std::string& linia_wyniku) {
  if (!file_ || fault_ != ResultFault::kNone) return false;
  waiting_ += codec_.encode(linia_wyniku);
  waiting_ += "\r\n";
  // Set while the line may still be only in memory: commit needs it to tell a run with findings
  // from one without, which removes the old result.
  written_ = true;
  // Below 65536 waiting bytes nothing is written yet; the line that reaches the limit sends the
  // whole block, itself included.
  return waiting_.size() < kWriteBlock || write_waiting();
}

ResultFault ResultFile::commit() {
  if (!file_) return fault_;
  if (fault_ == ResultFault::kNone && written_) {
    // The last, partly filled block must go out before the rename makes this file the result.
    if (write_waiting() && file_->rename_to(path_)) {
      file_.reset();  // it is the result now
      return fault_;
    }
    fault_ = ResultFault::kCannotWrite;
  } else if (fault_ == ResultFault::kNone && fs_.file_length(path_) && !fs_.delete_file(path_)) {
    fault_ = ResultFault::kCannotRemove;
  }
  // Comes after the old result's removal, so the lock is held until then.
  discard();
  return fault_;
}

ResultFault zapisz_wynik(FileSystem& fs, const Codec& codec, const std::string& path,
                         std::size_t count, const std::function<std::string(std::size_t)>& line) {
  ResultFile file(fs, codec, path);
  // A fault from the constructor skips the loop, so no line is made and commit hands that fault
  // back.
  for (std::size_t i = 0; i < count && file.fault() == ResultFault::kNone; ++i)
    if (!file.dopisz_wynik(line(i))) break;
  return file.commit();
}

}  // namespace kirsal
