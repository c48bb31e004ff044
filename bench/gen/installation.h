#pragma once
// The plan of a synthetic installation: every folder, vehicle file and model
// with the names it declares, decided before a single byte is written, so the
// files can be written in any order by any number of threads and the findings
// a correct checker must report are known in advance.

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

/// splitmix64: small, fast, and the same on every platform.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  /// lo..hi, both included.
  long between(long lo, long hi) {
    return lo + static_cast<long>(next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  bool chance(double p) { return unit() < p; }
  /// Log-uniform in [lo, hi]: many small files, a few large ones.
  double log_uniform(double lo, double hi);
  template <class T>
  const T& pick(const std::vector<T>& v) {
    return v[next() % v.size()];
  }

 private:
  std::uint64_t s_;
};

/// A seed for a sub-stream, so adding vehicles never changes earlier ones.
std::uint64_t mix(std::uint64_t a, std::uint64_t b);

enum class Form { text, binary, both };

struct Submodel {
  std::string name;  // bytes as stored in the model (Windows-1250)
  char state = 0;    // selfillum of the text form: '1' true, '2' false, 0 none
};

struct Model {
  std::string dir;   // folder below Dynamic, '/'-separated, ending with '/'
  std::string stem;  // file name on disk without its extension
  Form form = Form::text;
  bool names_early = false;       // binary: names chunk right after the header
  bool broken_chain = false;      // binary: the header's size left 0, so no well-formed chunk file
  std::uint64_t text_size = 0;    // target size of the .t3d
  std::uint64_t binary_size = 0;  // target size of the .e3d
  std::uint64_t seed = 0;
  bool cab = false;
  bool lf_only = false;
  bool upper_keys = false;  // author's style: "Name:" and "SelfIllum:"
  std::vector<Submodel> submodels;
  bool read = false;  // some vehicle's analysis reads this model
};

/// One recognised line of a vehicle file.
struct Row {
  std::string key;
  std::string name;  // the submodel (or prefix) the line names
};

struct Vehicle {
  std::string dir;   // folder below Dynamic, ending with '/'
  std::string file;  // file name
  std::uint64_t seed = 0;
  bool wagon = false;
  bool block = false;                           // controls written as "key: { name rot ... }"
  bool lf_only = false;                         // lines end with LF alone, as from version control
  std::string main_name, cab1_name, cab2_name;  // as written ("" = no line)
  int main_model = -1, cab1_model = -1, cab2_model = -1;  // -1: no such file
  std::vector<Row> anim, moves, lamps;                    // lamps: name without "_on"/"_off"
};

struct SmallFile {
  std::string path;  // below Dynamic
  std::uint32_t size = 0;
  std::uint64_t seed = 0;
};

struct Options {
  std::uint64_t seed = 1;
  double scale = 1.0;
  int vehicles_factor = 1;
  /// Share of a cab model's controls and lamps left out of it, for runs with
  /// many findings (0: the usual few hundred at scale 1).
  double cab_gaps = 0;
};

struct Installation {
  std::vector<std::string> folders;  // every folder below Dynamic, parents first
  std::vector<Model> models;
  std::vector<Vehicle> vehicles;
  std::vector<SmallFile> small_files;
  std::string skip_prefix;  // the configured cab prefix
};

Installation plan_installation(const Options& options);

struct Findings {
  long r1 = 0, r2 = 0, r3 = 0, r4 = 0, r5 = 0;
  long total() const { return r1 + r2 + r3 + r4 + r5; }
};

/// The lines a correct run with the default options writes, counted by kind;
/// marks every model that the run reads.
Findings expected_findings(Installation& inst);

// Writers (write.cpp).
std::string vehicle_file_text(const Vehicle& v);
struct BinaryLayout {
  std::uint64_t size = 0;       // whole file
  std::uint64_t names_end = 0;  // first byte after the names chunk
  bool chunks = true;           // a well-formed chunk file: its heads tell where the names are
};
BinaryLayout binary_layout(const Model& m);
std::vector<unsigned char> binary_model(const Model& m);
/// Streams the .t3d of `m` to `path` through a small buffer; returns its size.
std::uint64_t write_text_model(const Model& m, const std::string& path);

}  // namespace bench
