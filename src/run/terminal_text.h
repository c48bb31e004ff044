#pragma once
// Text from file names on its way to a terminal, a window or the result file.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace kirsal {

/// `text` with every control character (C0, DEL and C1) and every byte that
/// is not part of valid UTF-8 written as a visible escape (\x1b, \u009b), so
/// that a file name can neither move the cursor nor change the terminal.
std::string terminal_safe(std::string_view text);

/// `text` as kirsal shows it: every piece between separators that is not
/// valid UTF-8 (a name copied from a Windows disk keeps its code page's
/// bytes) read in `codec`, then terminal_safe.
std::string shown_text(std::string_view text, const Codec& codec);

/// The same for the result file: encoded back in `codec`, a name read so is
/// its own bytes again. Control characters are escaped as terminal_safe
/// escapes them; bytes that are no UTF-8 where `codec` is UTF-8 stay as they
/// were.
std::string written_text(std::string_view text, const Codec& codec);

/// True when written_text and shown_text give `text` back as it is: ASCII
/// without control characters, the text of nearly every name.
bool plain_text(std::string_view text);

/// The longest start of `text` that holds at most `max_bytes` bytes and ends
/// at a character boundary of UTF-8.
std::string_view cut_at_character(std::string_view text, std::size_t max_bytes);

}  // namespace kirsal
