// The byte scanners on each path, and the two readers whose inner loops
// they are, on buffers shaped like the files of an installation: a vehicle
// file's lines, a binary model's vertex data, a text model's vertex lines.
//
//   build-bench/bench/kirsal-bench-scan --benchmark_min_time=0.5

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "analysis/e3d_reader.h"
#include "analysis/mmd_reader.h"
#include "analysis/model_lookup.h"
#include "analysis/t3d_reader.h"
#include "platform/byte_scan.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace {

using kirsal::ByteScanPath;

std::uint64_t next(std::uint64_t& s) {
  s = s * 6364136223846793005ULL + 1442695040888963407ULL;
  return s >> 33;
}

// Vehicle file lines: keys, blanks of all three kinds, numbers, names.
std::string vehicle_file(std::size_t size) {
  static const char* const kLines[] = {"ctrl_main: nastawnik rot 0.023 0 1\r\n",
                                       "\ti-czuwak:\tlampka_czuwak\r\n",
                                       "animwheelprefix: kolo_\r\n",
                                       "Mass: 80000 MaxSpeed: 120 Power: 300\r\n",
                                       "// oswietlenie kabiny\r\n",
                                       "sound;brake.wav;0.5;1.0\r\n",
                                       "drzwi_l: drzwi_lewe mov 0 0 1.2\r\n"};
  std::string s;
  std::uint64_t seed = 7;
  while (s.size() < size) s += kLines[next(seed) % 7];
  s.resize(size);
  return s;
}

// A whole vehicle file of about 18 KB as the generator writes them: a few
// hundred lines no test looks at (physics, sounds, lights, comments), the
// model names, animation prefixes, moving parts and indicators among them;
// with `blocks`, the moving parts in the one-line block syntax.
std::string whole_vehicle_file(bool blocks) {
  static const char* const kPassed[] = {
      "Wheels: Tracking=699.01 Mred=657 Vol=787 BCS=357.39\r\n",
      "table11: 33.293 -91.176 -36.533 44.447 54.054\r\n",
      "relay: horn24.wav -1.778 1.832 -0.307\r\n",
      "// \x9c"
      "wiat\xb3"
      "a wg instrukcji\r\n",
      "light12:; 0 5 3\r\n",
      "BuffCoupl. BCR=22.94 BCM=489 BCS=868.91 BCN=723 Vol=109 Ftmax=879 Floor=636\r\n",
      "\r\n",
      "dooropen: departuresignal4.wav 1.949 -0.676 1.871 -1.175\r\n"};
  std::string s = "models: korpus.t3d\r\ncab1model: kabina.t3d\r\ncab2model: kabina.t3d\r\n";
  std::uint64_t seed = 5;
  for (int line = 0; s.size() < 18 * 1024; ++line) {
    const std::string n = std::to_string(line);
    switch (line % 8) {
      case 0:
        s += blocks ? "ctrl_" + n + ": { nastawnik_" + n +
                          " rot 0.023 0 1 soundinc: klik.wav sounddec: klak.wav }\r\n"
                    : "ctrl_" + n + ": nastawnik_" + n + " rot 0.023 0 1\r\n";
        break;
      case 1:
        s += "\ti-lampka" + n + ":\tlampka_" + n + "\r\n";
        break;
      case 2:
        s += line % 40 == 2 ? "animkolo" + n + "prefix: kolo_" + n + "\r\n" : kPassed[1];
        break;
      default:
        s += kPassed[next(seed) % 8];
    }
  }
  return s;
}

// Binary vertex data: every byte value, "0" and "m" among them, no marker.
std::string binary_model(std::size_t size) {
  std::string s(size, '\0');
  std::uint64_t seed = 9;
  for (char& ch : s) {
    ch = static_cast<char>(next(seed) & 0xff);
    if (ch == '0') ch = '1';
  }
  for (std::size_t i = 0; i + 2 < size; i += 97) s[i] = '0';
  return s;
}

std::string text_model(std::size_t size) {
  std::string s;
  std::uint64_t seed = 11;
  for (int block = 0; s.size() < size; ++block) {
    s += "name: czesc_" + std::to_string(block) +
         "\r\nparent: korpus\r\ntype: mesh\r\n"
         "diffuse: 200 200 200\r\nselfillum: false\r\n";
    for (int v = 0; v < 200; ++v)
      s += std::to_string(next(seed) % 1000) + ".25 -" + std::to_string(next(seed) % 100) +
           ".5 0.125\r\n";
  }
  return s;
}

bool take(benchmark::State& state) {
  const auto path = static_cast<ByteScanPath>(state.range(0));
  if (!kirsal::use_byte_scan_path(path)) {
    state.SkipWithError("no such path on this processor");
    return false;
  }
  state.SetLabel(kirsal::byte_scan_path_name(path));
  return true;
}

void BM_Masks(benchmark::State& state) {
  if (!take(state)) return;
  const std::string data = vehicle_file(16 * 1024);
  kirsal::ByteMasks masks;
  const kirsal::LetterPair pair_list[] = {{'m', 'o'}, {'r', 'o'}};
  const kirsal::LetterPairs pairs(pair_list);
  for (auto _ : state) {
    kirsal::mark_line_masks(data, kirsal::LineEnds(true), pairs, masks);
    benchmark::DoNotOptimize(masks.blank.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_Nam0(benchmark::State& state) {
  if (!take(state)) return;
  const std::string data = binary_model(128 * 1024);
  for (auto _ : state) benchmark::DoNotOptimize(kirsal::find_nam0(data));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

// A text model's one scan, from each hit to the next, as its reader goes.
void BM_ColonOrPairCl(benchmark::State& state) {
  if (!take(state)) return;
  const std::string data = text_model(128 * 1024);
  for (auto _ : state) {
    std::size_t hits = 0;
    for (std::size_t at = kirsal::find_colon_or_pair_ci(data, 0, 'c', 'l'); at < data.size();
         at = kirsal::find_colon_or_pair_ci(data, at + 1, 'c', 'l'))
      ++hits;
    benchmark::DoNotOptimize(hits);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

class StringFile : public kirsal::InputFile {
 public:
  explicit StringFile(const std::string& s) : s_(s) {}
  std::uint64_t size() const override { return s_.size(); }
  std::int64_t read_at(std::uint64_t off, char* buf, std::size_t n) override {
    if (off >= s_.size()) return 0;
    const std::size_t k = std::min<std::size_t>(n, s_.size() - off);
    s_.copy(buf, k, off);
    return static_cast<std::int64_t>(k);
  }

 private:
  const std::string& s_;
};

const kirsal::Codec& cp1250() {
  static const kirsal::Codec codec = *kirsal::Codec::by_name("WINDOWS-1250");
  return codec;
}

// Read as a run reads it: include lines followed (it has none).
void BM_TextModel(benchmark::State& state) {
  if (!take(state)) return;
  const std::string data = text_model(4 << 20);
  const std::string folder = "/brak/", path = "/brak/model.t3d";
  const kirsal::T3dIncludes includes{kirsal::system_file_system(), folder, path};
  for (auto _ : state) {
    StringFile file(data);
    benchmark::DoNotOptimize(kirsal::parsuj_t3d(file, cp1250(), includes).model.liczba());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

// The vehicle file scan on each path, from the file's open to its entries.
void BM_VehicleFile(benchmark::State& state) {
  if (!take(state)) return;
  const bool blocks = state.range(1) != 0;
  const std::string data = whole_vehicle_file(blocks);
  const auto path = std::filesystem::temp_directory_path() /
                    ("kirsal-bench-scan-" + std::to_string(blocks) + ".mmd");
  std::ofstream(path, std::ios::binary) << data;
  for (auto _ : state) {
    const kirsal::WpisyMmd w =
        kirsal::czytaj_wpisy_mmd(kirsal::system_file_system(), cp1250(), path.string(), nullptr);
    benchmark::DoNotOptimize(w.wpisy_ruchu.size());
  }
  std::filesystem::remove(path);
  state.SetLabel(std::string(kirsal::byte_scan_path_name(kirsal::byte_scan_path())) +
                 (blocks ? ", block syntax" : ""));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

// A binary model that is no chunk file: the marker search reads it to its names.
void BM_BinaryModel(benchmark::State& state) {
  if (!take(state)) return;
  std::string data = binary_model(2 << 20);
  data += std::string("nam0\4\0\0\0kadlub\0kolo\0\0\0\0", 23);
  for (auto _ : state) {
    StringFile file(data);
    benchmark::DoNotOptimize(kirsal::parsuj_e3d(file, cp1250()).model.liczba());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void paths(benchmark::internal::Benchmark* b) {
  for (const ByteScanPath p : {ByteScanPath::plain, ByteScanPath::sse2})
    b->Arg(static_cast<int>(p));
}

}  // namespace

BENCHMARK(BM_Masks)->Apply(paths);
BENCHMARK(BM_VehicleFile)->ArgsProduct({{0, 1}, {0, 1}});
BENCHMARK(BM_Nam0)->Apply(paths);
BENCHMARK(BM_ColonOrPairCl)->Apply(paths);
BENCHMARK(BM_BinaryModel)->Apply(paths);
BENCHMARK(BM_TextModel)->Apply(paths);
BENCHMARK_MAIN();
