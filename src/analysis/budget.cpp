/*
 * Enforces the reading limits and the stop request. A read through BudgetedFile first checks for a
 * stop, is then shortened to the bytes left, and charges the budget for what it newly reached. The
 * warning names the limit that was passed first.
 */
#include "analysis/budget.h"

#include <algorithm>

namespace kirsal {

bool StopRequest::poll() {
  if (requested() || !ask_ || std::this_thread::get_id() != owner_) return requested();
  const auto now = std::chrono::steady_clock::now();
  if (now - asked_ < kAskEvery) return false;
  // Noted before ask_ runs, so a poll made from inside ask_ within 50 ms does not call it again.
  asked_ = now;
  if (ask_()) request();
  return requested();
}

void Budget::start() {
  lines_ = bytes_ = opens_ = 0;
  past_ = Limit::kNone;
}

bool Budget::stopped() const {
  if (!stop_) return false;
  if (stop_->requested()) return true;
  // The flag is read at each check, but the clock only at every 256th.
  return ++checks_ % kPollEvery == 0 && stop_->poll();
}

std::string warning_past_budget(const std::string& path, const Budget& budget) {
  const Limits& l = budget.limits();
  std::string limit;
  switch (budget.past()) {
    case Budget::Limit::kLines:
      limit = std::to_string(l.lines) + " wierszy";
      break;
    case Budget::Limit::kBytes:
      limit = std::to_string(l.bytes >> 20) + " MiB tekstu";
      break;
    case Budget::Limit::kOpens:
      limit = std::to_string(l.opens) + " otwarć plików dołączanych";
      break;
    case Budget::Limit::kTokens:
      limit = std::to_string(l.tokens) + " słów";
      break;
    case Budget::Limit::kRows:
    case Budget::Limit::kNone:
      limit = std::to_string(l.rows) + " " + l.rows_are;
      break;
  }
  return "Przekroczony limit " + limit + "; dalsza część pominięta: " + path;
}

std::int64_t BudgetedFile::read_at(std::uint64_t offset, char* buf, std::size_t n) {
  if (budget_.stopped()) return 0;
  // The bytes past the furthest read so far cost (those before it may be
  // read again: line ends are decided reading ahead); those the budget has
  // no room for are not read, and the file ends before them.
  const std::uint64_t room = reached_ + budget_.bytes_left();
  const std::uint64_t end = std::min<std::uint64_t>(offset + n, file_->size());
  const bool cut = end > room;
  // With 100 bytes reached and 50 left, room is 150: 64 bytes wanted at 120 become 30, and reading
  // them charges 50.
  if (cut) n = offset < room ? static_cast<std::size_t>(room - offset) : 0;
  const std::int64_t got = n == 0 ? 0 : file_->read_at(offset, buf, n);
  if (got > 0 && offset + static_cast<std::uint64_t>(got) > reached_) {
    budget_.bytes(offset + static_cast<std::uint64_t>(got) - reached_);
    reached_ = offset + static_cast<std::uint64_t>(got);
  }
  // Once set it stays set, even if later reads fit.
  cut_ = cut_ || cut;
  return got;
}

}  // namespace kirsal
