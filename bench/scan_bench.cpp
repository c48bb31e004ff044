// The byte scanners on each path, and the two text readers whose inner loops
// they are, on buffers shaped like the files of an installation: a vehicle
// file's lines, a binary model's vertex data, a text model's vertex lines.
//
//   build-bench/bench/kirsal-bench-scan --benchmark_min_time=0.5

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "analysis/model_reader.h"
#include "platform/byte_scan.h"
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
  for (auto _ : state) {
    kirsal::mark_line_masks(data, kirsal::LineEnds(true), masks);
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

void BM_PairCl(benchmark::State& state) {
  if (!take(state)) return;
  const std::string data = text_model(128 * 1024);
  for (auto _ : state) benchmark::DoNotOptimize(kirsal::find_pair_ci(data, 0, 'c', 'l'));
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

void BM_TextModel(benchmark::State& state) {
  const std::string data = text_model(4 << 20);
  for (auto _ : state) {
    StringFile file(data);
    benchmark::DoNotOptimize(kirsal::parsuj_t3d(file, cp1250()).model.liczba());
  }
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
BENCHMARK(BM_Nam0)->Apply(paths);
BENCHMARK(BM_PairCl)->Apply(paths);
BENCHMARK(BM_BinaryModel)->Apply(paths);
BENCHMARK(BM_TextModel);
BENCHMARK_MAIN();
