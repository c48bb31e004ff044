#pragma once
// What reading one vehicle, or one model, may cost at most, and the run's
// request to stop. The limits lie far above any real file: one past them is
// broken or hostile, and keeps what was read within them. Every reader of
// vehicle and model files charges the same budget as it goes.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/file_system.h"

namespace kirsal {

struct Limits {
  std::uint64_t lines;  // lines read, those of included files too; 0: not counted
  std::uint64_t bytes;  // bytes read from the files, and those that "(pN)" adds
  std::uint64_t opens;  // included files opened
  std::uint64_t rows;  // a vehicle's rows (the simulator's rules: its lookups), a model's submodels
  const char* rows_are;      // what the rows are, in the warning
  std::uint64_t tokens = 0;  // a vehicle's tokens, under the simulator's rules; 0: not counted
};

/// A real vehicle file, its included parts with it, has some thousands of
/// lines, tens of KB and a few hundred rows at most.
inline constexpr Limits kVehicleLimits{1'000'000, 64ull << 20, 10'000, 200'000, "wpisów"};
/// The same under the simulator's rules, whose reader holds a vehicle's
/// files whole and cut into tokens (12 bytes each): less of them, so that
/// each worker holds at most some tens of MB whatever the files hold.
inline constexpr Limits kVehicleLimitsSymulatora{0,       8ull << 20,           10'000,
                                                 200'000, "wyszukań submodeli", 1'000'000};
/// A real model has some thousands of submodels in at most tens of MB. A text
/// model is read from colon to colon, not line by line: its lines are not counted.
inline constexpr Limits kModelLimits{0, 256ull << 20, 10'000, 1'000'000, "submodeli"};

/// The run's request to stop, seen by every thread that reads for it.
class StopRequest {
 public:
  /// `ask` is the run's own check (its window's events, its signals): it is
  /// called on the thread that makes the request, at most every kAskEvery,
  /// from wherever that thread is reading.
  explicit StopRequest(std::function<bool()> ask = {})
      : ask_(std::move(ask)), owner_(std::this_thread::get_id()) {}
  static constexpr std::chrono::milliseconds kAskEvery{50};

  void request() { requested_.store(true, std::memory_order_relaxed); }
  bool requested() const { return requested_.load(std::memory_order_relaxed); }
  /// Whether to stop, asking `ask` first when it is due and this is its thread.
  bool poll();

 private:
  std::atomic<bool> requested_{false};
  std::function<bool()> ask_;
  std::thread::id owner_;
  std::chrono::steady_clock::time_point asked_{};
};

class Budget {
 public:
  enum class Limit : std::uint8_t { kNone, kLines, kBytes, kOpens, kRows, kTokens };

  explicit Budget(const Limits& limits = kVehicleLimits, StopRequest* stop = nullptr)
      : limits_(limits), stop_(stop) {}
  /// Every count back to nothing, for the next vehicle.
  void start();

  /// Each charge is false once the budget is spent: past a limit, or stopped.
  bool lines(std::uint64_t n) { return charge(lines_, n, limits_.lines, Limit::kLines); }
  bool bytes(std::uint64_t n) { return charge(bytes_, n, limits_.bytes, Limit::kBytes); }
  bool open() { return charge(opens_, 1, limits_.opens, Limit::kOpens); }
  bool tokens(std::uint64_t n) { return charge(tokens_, n, limits_.tokens, Limit::kTokens); }
  /// How many more tokens may be read.
  std::uint64_t tokens_left() const {
    return limits_.tokens == 0        ? UINT64_MAX
           : tokens_ < limits_.tokens ? limits_.tokens - tokens_
                                      : 0;
  }
  /// `held`: the rows (or submodels) held now.
  bool rows(std::uint64_t held) {
    if (limits_.rows != 0 && held > limits_.rows) pass(Limit::kRows);
    return !spent();
  }
  /// Marks the budget past `which` (a reader that met it first).
  void pass(Limit which) {
    if (past_ == Limit::kNone) past_ = which;
  }
  /// How many more lines may be read.
  std::uint64_t lines_left() const {
    return limits_.lines == 0 ? UINT64_MAX : lines_ < limits_.lines ? limits_.lines - lines_ : 0;
  }
  /// How many more bytes may be read.
  std::uint64_t bytes_left() const { return past_ == Limit::kNone ? limits_.bytes - bytes_ : 0; }

  bool spent() const { return past_ != Limit::kNone || stopped(); }
  /// The limit passed first, if any.
  Limit past() const { return past_; }
  /// A stop was requested: what was read is to be dropped, not warned about.
  bool stopped() const;
  const Limits& limits() const { return limits_; }
  StopRequest* stop_request() const { return stop_; }

 private:
  bool charge(std::uint64_t& count, std::uint64_t n, std::uint64_t limit, Limit which) {
    count += n;
    if (limit != 0 && count > limit) pass(which);
    return !spent();
  }
  static constexpr unsigned kPollEvery = 256;

  Limits limits_;
  StopRequest* stop_;
  std::uint64_t lines_ = 0, bytes_ = 0, opens_ = 0, tokens_ = 0;
  Limit past_ = Limit::kNone;
  mutable unsigned checks_ = 0;  // the stop is polled every kPollEvery checks
};

/// The warning for `path`, read up to where it passed `budget`'s limit.
std::string warning_past_budget(const std::string& path, const Budget& budget);

/// `file` read within `budget`: every read charges the bytes it reaches
/// beyond the furthest one before it, and the file ends (a read gives 0
/// bytes) where the budget has no more bytes, and anywhere at a stop. The
/// reader passes the budget once it is done with a file that was cut().
class BudgetedFile final : public InputFile {
 public:
  BudgetedFile(std::unique_ptr<InputFile> file, Budget& budget)
      : file_(std::move(file)), budget_(budget) {}
  std::uint64_t size() const override { return file_->size(); }
  std::int64_t read_at(std::uint64_t offset, char* buf, std::size_t n) override;
  void expect(Reads reads) override { file_->expect(reads); }
  /// Whether the budget left bytes of the file unread. (Reading ahead to
  /// decide the line ends may meet its end before the reading itself does.)
  bool cut() const { return cut_; }

 private:
  std::unique_ptr<InputFile> file_;
  Budget& budget_;
  std::uint64_t reached_ = 0;  // the furthest byte read, and charged
  bool cut_ = false;
};

}  // namespace kirsal
