#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/text.h"
#include "run/observer.h"
#include "run/run_state.h"

namespace kirsal {

inline constexpr const char* kMsgBrakIni = "Brak pliku kirsal.ini";
inline constexpr const char* kMsgPustyIni = "Plik kirsal.ini jest pusty.";
inline constexpr const char* kMsgBrakDynamic = "Brak podkatalogu DYNAMIC.";
inline constexpr const char* kMsgIniUtf16 =
    "Plik kirsal.ini jest zapisany w kodowaniu UTF-16, którego program nie czyta. Zapisz go "
    "w kodowaniu ANSI lub UTF-8: w Notatniku wybierz \"Zapisz jako\" i w polu \"Kodowanie\" "
    "wskaż ANSI albo UTF-8.";
/// The words of the rule sets, in kirsal.ini's [reguly] and in messages.
inline constexpr const char* kSlowoKlasyczne = "klasyczne";
inline constexpr const char* kSlowoSymulator = "symulator";
/// The message for a [reguly] section that names neither rule set.
std::string msg_nieznane_reguly(const std::string& wartosc);

/// The message for a data folder without "Dynamic", naming the folder tried.
std::string msg_brak_dynamic(const std::string& sciezka_dostepu);

/// Reads the configuration file `plik_ini` (in the code page, or UTF-8 when it
/// starts with the byte order mark or is UTF-8 text beyond ASCII; UTF-16 is
/// refused with a message) into state.sciezka_dostepu,
/// state.poczatki_kabin and state.reguly; shows at most one message. Returns
/// true when a message was shown. A [reguly] that names neither rule set is
/// left in state.reguly_nieznane for start-up to tell.
bool odczyt_ini(RunState& state, const std::string& plik_ini, FileSystem& fs, const Codec& codec,
                MessageSink& messages);

/// The data folder's "Dynamic" subfolders, each ending with the separator:
/// where the file system tells case apart, every subfolder whose name is
/// "Dynamic" ignoring case, in code-point order of the names (a file system
/// that ignores case would hold them as one folder); empty when there is none.
/// Start-up checks and the listing lists these same folders.
std::vector<std::string> foldery_dynamic(FileSystem& fs, const std::string& sciezka_dostepu);

/// The warning for a data folder with several spellings of "Dynamic".
std::string warning_kilka_dynamic(const std::vector<std::string>& foldery);

}  // namespace kirsal
