// The configuration reader on any bytes: it must not crash, shows at most one
// message, and leaves either no data folder or one that ends with the
// separator and has its "Dynamic" folder.

#include "fuzz_support.h"
#include "run/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kirsal;
  using namespace kirsal::fuzz;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const Codec* codec : {&cp1250(), &utf8()}) {
    test::FakeFileSystem fs;
    fs.add_folder("/dane/Dynamic/");
    fs.add_folder("/inne/dynamic/");
    fs.add_file("/prog/kirsal.ini", bytes);
    RunState state;
    state.sciezka_programu = "/prog/";
    test::RecordingMessages messages;
    const bool shown = odczyt_ini(state, "/prog/kirsal.ini", fs, *codec, messages);
    FUZZ_CHECK(messages.shown.size() == (shown ? 1u : 0u));
    if (size < 10) FUZZ_CHECK(shown && messages.shown[0] == kMsgPustyIni);
    if (!state.sciezka_dostepu.empty()) {
      FUZZ_CHECK(state.sciezka_dostepu.back() == kSeparator);
      FUZZ_CHECK(!foldery_dynamic(fs, state.sciezka_dostepu).empty());
    }
    for (const auto& p : state.poczatki_kabin) FUZZ_CHECK(!p.empty());
  }
  return 0;
}
