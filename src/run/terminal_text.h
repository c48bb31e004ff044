#pragma once
// Text from file names on its way to a terminal.

#include <cstddef>
#include <string>
#include <string_view>

namespace kirsal {

/// `text` with every control character (C0, DEL and C1) and every byte that
/// is not part of valid UTF-8 written as a visible escape (\x1b, \u009b), so
/// that a file name can neither move the cursor nor change the terminal.
std::string terminal_safe(std::string_view text);

/// The longest start of `text` that holds at most `max_bytes` bytes and ends
/// at a character boundary of UTF-8.
std::string_view cut_at_character(std::string_view text, std::size_t max_bytes);

}  // namespace kirsal
