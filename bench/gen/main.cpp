// kirsal-bench-gen: writes a synthetic simulator installation for the benchmark.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "installation.h"

namespace fs = std::filesystem;
using bench::Form;

namespace {

// Stored in bench-info.txt and compared there: --reuse regenerates on a different number, and
// --models-from refuses the source.
constexpr int kFormat = 4;  // bump when the same options give other files

const char* const kUsage =
    "usage: kirsal-bench-gen --out DIR [--seed N] [--scale F] [--vehicles-factor K]\n"
    "                        [--cab-gaps P] [--models-from DIR] [--threads N] [--reuse]\n"
    "                        [--plan-only]\n"
    "Writes DIR/dane/Dynamic/..., DIR/kirsal.ini, DIR/floor-whole.lst (NUL-separated\n"
    "paths read whole), DIR/floor-ranges.lst (\"offset length path\" lines) and\n"
    "DIR/bench-info.txt (written last: its presence means the installation is complete).\n"
    "--models-from links the model files of an installation made with the same seed\n"
    "and scale instead of writing them again. --reuse keeps a complete installation\n"
    "made with the same options and this generator's format. --cab-gaps P leaves\n"
    "each control and lamp out of a cab model with probability P (0 to 1): many\n"
    "findings, most of them shared by the vehicles of a folder.\n";

struct Args {
  bench::Options o;
  std::string out;
  // Empty means the models are generated; otherwise they are linked from here.
  std::string models_from;
  // 0 or less lets parse choose the number.
  int threads = 0;
  bool plan_only = false;
  bool reuse = false;
};

// Status 2 marks a refused request; failures during the work leave main with status 1.
[[noreturn]] void usage_error(const std::string& what) {
  std::fprintf(stderr, "kirsal-bench-gen: %s\n%s", what.c_str(), kUsage);
  std::exit(2);
}

// Options may come in any order and a repeated one keeps its last value, because the range checks
// wait until the loop has ended.
Args parse(int argc, char** argv) {
  Args a;
  for (int i = 1; i < argc; ++i) {
    const std::string k = argv[i];
    // Advances the loop's own index, so the value is consumed with its option: at "--seed 5" this
    // returns "5" and the next pass starts after it.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage_error(k + " needs a value");
      return argv[++i];
    };
    // The std::sto* functions throw invalid_argument or out_of_range, both derived from
    // logic_error, so one handler covers text that is no number and numbers that do not fit.
    try {
      if (k == "--out")
        a.out = value();
      else if (k == "--seed")
        a.o.seed = std::stoull(value());
      else if (k == "--scale")
        a.o.scale = std::stod(value());
      else if (k == "--vehicles-factor")
        a.o.vehicles_factor = std::stoi(value());
      else if (k == "--cab-gaps")
        a.o.cab_gaps = std::stod(value());
      else if (k == "--models-from")
        a.models_from = value();
      else if (k == "--threads")
        a.threads = std::stoi(value());
      else if (k == "--plan-only")
        a.plan_only = true;
      else if (k == "--reuse")
        a.reuse = true;
      else if (k == "--help" || k == "-h") {
        // Leaves before the checks below, so help works without --out.
        std::fputs(kUsage, stdout);
        std::exit(0);
      } else
        usage_error("unknown option " + k);
    } catch (const std::logic_error&) {
      usage_error("bad value for " + k);
    }
  }
  // A plan-only run returns from main before it touches the disk and therefore needs no folder.
  if (a.out.empty() && !a.plan_only) usage_error("--out is required");
  if (a.o.scale <= 0 || a.o.scale > 100) usage_error("--scale must be in (0, 100]");
  if (a.o.vehicles_factor < 1 || a.o.vehicles_factor > 100)
    usage_error("--vehicles-factor must be 1..100");
  if (a.o.cab_gaps < 0 || a.o.cab_gaps > 1) usage_error("--cab-gaps must be in [0, 1]");
  // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1. A
  // 16-thread machine gets 8; a number given with --threads is not capped.
  if (a.threads <= 0)
    a.threads = static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
  return a;
}

// Binary mode keeps the CRLF and NUL bytes of the callers as they are. A failed open leaves the
// stream in a failed state, so the check after the write reports that too.
void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + p.string());
}

// Returns the value of the first line that starts with "key=", or "" if there is none. The "=" is
// part of the comparison, so "models" does not match "models_read=5". In "seed=1\nscale=1\n" the
// key "scale" fails at 0, moves on to 7 and yields the one character at 13.
std::string info_key(const std::string& info, const std::string& key) {
  const std::string k = key + "=";
  for (std::size_t at = 0; at < info.size();) {
    const std::size_t end = std::min(info.find('\n', at), info.size());
    if (info.compare(at, k.size(), k) == 0) return info.substr(at + k.size(), end - at - k.size());
    at = end + 1;
  }
  return "";
}

// A file that cannot be opened gives "". Every info_key lookup in it is then empty as well, so a
// missing bench-info.txt fails the format comparison like an outdated one.
std::string read_all(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs jobs on `threads` threads, largest first; the first error stops the rest.
void run_jobs(std::vector<std::pair<std::uint64_t, std::function<void()>>>& jobs, int threads) {
  // A large file started late would keep one thread busy while the others idle. Equal weights stay
  // in the order they were added.
  std::stable_sort(jobs.begin(), jobs.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  // The increment is atomic, so each index goes to exactly one thread.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex m;
  std::string error;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (;;) {
        const std::size_t i = next++;
        // The flag is looked at only between jobs: a job already running is finished, not
        // interrupted.
        if (i >= jobs.size() || failed) return;
        // An exception that left the thread function would end the process through std::terminate,
        // so it is carried over to the caller as text.
        try {
          jobs[i].second();
        } catch (const std::exception& e) {
          std::lock_guard<std::mutex> lock(m);
          // The exchange returns false only to the first failing thread, so later errors cannot
          // replace its message.
          if (!failed.exchange(true)) error = e.what();
        }
      }
    });
  // After the joins, error and the results written by the jobs can be read without a lock.
  for (auto& t : pool) t.join();
  if (failed) throw std::runtime_error(error);
}

// A hard link takes no time and no space for data, but both names then share one file: changing it
// in place changes the source installation too. Where linking fails, as across file systems, the
// file is copied.
void place_model(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_hard_link(from, to, ec);
  if (ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

}  // namespace

// The one spelling of a fraction in bench-info.txt. Options are compared as text, so both sides
// must go through here: 0.5 and 0.50 both become "0.5".
std::string scale_text(double scale) {
  char b[64];
  std::snprintf(b, sizeof b, "%.6g", scale);
  return b;
}

// Installations from before the option have no gaps.
std::string gaps_of(const std::string& info) {
  const std::string g = info_key(info, "cab_gaps");
  return g.empty() ? scale_text(0) : g;
}

// The function-level try also receives what run_jobs rethrows from its threads.
int main(int argc, char** argv) try {
  const Args a = parse(argc, argv);
  // All five values must match, the vehicle factor included. The stored text is printed, so
  // callers see the same output as after a fresh run.
  if (a.reuse && !a.out.empty()) {
    const std::string info = read_all(fs::path(a.out) / "bench-info.txt");
    if (info_key(info, "format") == std::to_string(kFormat) &&
        info_key(info, "seed") == std::to_string(a.o.seed) &&
        info_key(info, "scale") == scale_text(a.o.scale) &&
        info_key(info, "vehicles_factor") == std::to_string(a.o.vehicles_factor) &&
        gaps_of(info) == scale_text(a.o.cab_gaps)) {
      std::fputs(info.c_str(), stdout);
      return 0;
    }
  }
  bench::Installation inst = bench::plan_installation(a.o);
  // Has to come before the models are counted and before the floor lists are built, because it
  // sets Model::read.
  const bench::Findings expected = bench::expected_findings(inst);

  long n_text = 0, n_binary = 0, n_both = 0, n_cab = 0, n_read = 0;
  for (const auto& m : inst.models) {
    (m.form == Form::text ? n_text : m.form == Form::binary ? n_binary : n_both)++;
    if (m.cab) ++n_cab;
    if (m.read) ++n_read;
  }
  std::fprintf(stderr,
               "plan: %zu vehicle files, %zu folders, %zu models (%ld cab; %ld text, %ld binary, "
               "%ld both; %ld read), "
               "%ld findings expected\n",
               inst.vehicles.size(), inst.folders.size(), inst.models.size(), n_cab, n_text,
               n_binary, n_both, n_read, expected.total());
  if (a.plan_only) return 0;

  const fs::path out = fs::absolute(a.out);
  // The marker shows that the folder belongs to this program, which is what permits the remove_all
  // below. A missing or empty folder is accepted without it.
  const fs::path marker = out / ".kirsal-bench-gen";
  if (fs::exists(out) && !fs::is_empty(out) && !fs::exists(marker)) {
    std::fprintf(stderr,
                 "kirsal-bench-gen: %s exists and was not made by this program; not touching it\n",
                 out.c_str());
    return 2;
  }
  fs::create_directories(out);
  // Written before any other file, so a run that is interrupted leaves a folder the next run
  // accepts.
  write_file(marker, "");
  // bench-info.txt goes first: if the run stops halfway, no leftover file declares the folder
  // complete. Removing a file that does not exist is no error.
  for (const char* old : {"bench-info.txt", "floor-whole.lst", "floor-ranges.lst", "kirsal.ini"})
    fs::remove(out / old);
  fs::remove_all(out / "dane");

  fs::path from_dynamic;
  if (!a.models_from.empty()) {
    const std::string info = read_all(fs::path(a.models_from) / "bench-info.txt");
    const std::string scale = scale_text(a.o.scale);
    // These are the values that decide the bytes of a model. The vehicle factor is left out
    // because it only adds vehicle files.
    if (info_key(info, "seed") != std::to_string(a.o.seed) || info_key(info, "scale") != scale ||
        info_key(info, "format") != std::to_string(kFormat) ||
        gaps_of(info) != scale_text(a.o.cab_gaps)) {
      std::fprintf(
          stderr,
          "kirsal-bench-gen: %s is not a complete installation with seed %llu, scale %s and "
          "cab gaps %s\n",
          a.models_from.c_str(), static_cast<unsigned long long>(a.o.seed), scale.c_str(),
          scale_text(a.o.cab_gaps).c_str());
      return 2;
    }
    from_dynamic = fs::absolute(a.models_from) / "dane" / "Dynamic";
  }

  const fs::path dynamic = out / "dane" / "Dynamic";
  fs::create_directories(dynamic);
  // create_directory makes a single level, so this relies on the plan listing parents before their
  // children.
  for (const auto& d : inst.folders) fs::create_directory(dynamic / d);

  // One slot for each planned file, sized in advance: every job writes only its own elements, so
  // they need no lock.
  std::vector<std::uint64_t> t3d_size(inst.models.size(), 0), e3d_size(inst.models.size(), 0);
  std::vector<std::uint64_t> mmd_size(inst.vehicles.size(), 0);
  std::vector<std::pair<std::uint64_t, std::function<void()>>> jobs;
  for (std::size_t i = 0; i < inst.models.size(); ++i) {
    const bench::Model& m = inst.models[i];
    const fs::path base = dynamic / (m.dir + m.stem);
    if (m.form != Form::binary) {
      // i and base are copied because they end with the loop pass, while the job runs later; the
      // rest is captured by reference and outlives run_jobs.
      jobs.emplace_back(m.text_size, [&, i, base] {
        const fs::path p = base.string() + ".t3d";
        if (!from_dynamic.empty()) {
          place_model(from_dynamic / (inst.models[i].dir + inst.models[i].stem + ".t3d"), p);
          t3d_size[i] = fs::file_size(p);
        } else {
          t3d_size[i] = bench::write_text_model(inst.models[i], p.string());
        }
      });
    }
    // A model with both forms passes this test and the one above, and so gets two jobs.
    if (m.form != Form::text) {
      jobs.emplace_back(m.binary_size, [&, i, base] {
        const fs::path p = base.string() + ".e3d";
        if (!from_dynamic.empty()) {
          place_model(from_dynamic / (inst.models[i].dir + inst.models[i].stem + ".e3d"), p);
        } else {
          const auto bytes = bench::binary_model(inst.models[i]);
          std::FILE* f = std::fopen(p.c_str(), "wb");
          if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
              std::fclose(f) != 0)
            throw std::runtime_error("cannot write " + p.string());
        }
        // Taken after the file is closed and compared with the planned layout further down.
        e3d_size[i] = fs::file_size(p);
      });
    }
  }
  // Vehicle files in batches: thousands of tiny jobs gain nothing.
  for (std::size_t first = 0; first < inst.vehicles.size(); first += 64) {
    // The weight assumes about 20000 bytes a file, so a batch sorts like a model of 1.28 million
    // bytes. With 150 vehicles the batches start at 0, 64 and 128, and the last holds 22.
    jobs.emplace_back(64 * 20000, [&, first] {
      for (std::size_t i = first; i < std::min(first + 64, inst.vehicles.size()); ++i) {
        const std::string text = bench::vehicle_file_text(inst.vehicles[i]);
        write_file(dynamic / (inst.vehicles[i].dir + inst.vehicles[i].file), text);
        mmd_size[i] = text.size();
      }
    });
  }
  // Weight 0 puts this job at the end. The content depends only on each file's seed, not on the
  // thread that writes it.
  jobs.emplace_back(0, [&] {
    for (const auto& s : inst.small_files) {
      bench::Rng r(s.seed);
      std::string bytes(s.size, '\0');
      for (char& c : bytes) c = static_cast<char>(r.next());
      write_file(dynamic / s.path, bytes);
    }
  });
  run_jobs(jobs, a.threads);

  // The configuration: the data folder and the one skipped cab prefix.
  const std::string data = (out / "dane").string();
  if (data.find(';') != std::string::npos || data.find("  ") != std::string::npos ||
      data.find('\t') != std::string::npos)
    std::fprintf(stderr,
                 "kirsal-bench-gen: warning: %s holds characters the configuration reader turns "
                 "into spaces\n",
                 data.c_str());
  // The prefix must be the one expected_findings skipped, or the expected counts would not fit
  // this configuration.
  write_file(out / "kirsal.ini", "[sciezka_dostepu]\r\n" + data +
                                     "\r\n\r\n[Poczatki naw plikow kabin pomijanych]\r\n" +
                                     inst.skip_prefix + "\r\n");

  // What a run must read: every vehicle file, the text form of every read model
  // without a binary form, and every read binary form that is no well-formed
  // chunk file up to the end of its names.
  std::string whole, ranges;
  // floor_bytes sums what a run must read; the other three sum everything on disk.
  std::uint64_t floor_bytes = 0, t3d_bytes = 0, e3d_bytes = 0, mmd_bytes = 0;
  long t3d_files = 0, e3d_files = 0, e3d_broken = 0;
  for (std::size_t i = 0; i < inst.vehicles.size(); ++i) {
    whole += (dynamic / (inst.vehicles[i].dir + inst.vehicles[i].file)).string();
    whole += '\0';
    floor_bytes += mmd_size[i];
    mmd_bytes += mmd_size[i];
  }
  for (std::size_t i = 0; i < inst.models.size(); ++i) {
    const bench::Model& m = inst.models[i];
    const std::string base = (dynamic / (m.dir + m.stem)).string();
    if (m.form != Form::binary) ++t3d_files, t3d_bytes += t3d_size[i];
    if (m.form != Form::text) ++e3d_files, e3d_bytes += e3d_size[i], e3d_broken += m.broken_chain;
    // Models no vehicle reads count in the totals above but not in the floor.
    if (!m.read) continue;
    if (m.form == Form::text) {
      whole += base + ".t3d";
      whole += '\0';
      floor_bytes += t3d_size[i];
      continue;
    }
    // With both forms present, the binary one counts as the one that is read.
    const bench::BinaryLayout l = bench::binary_layout(m);
    if (l.size != e3d_size[i])
      throw std::runtime_error(base + ".e3d does not have the planned size");
    // A chunk file costs a few reads of its heads and its names chunk, a few KB.
    if (l.chunks) continue;
    // If the names end before the file does, only the front part is required: names_end 4096 gives
    // the line "0 4096 path".
    if (l.names_end == l.size) {
      whole += base + ".e3d";
      whole += '\0';
    } else {
      ranges += "0 " + std::to_string(l.names_end) + " " + base + ".e3d\n";
    }
    floor_bytes += l.names_end;
  }
  write_file(out / "floor-whole.lst", whole);
  write_file(out / "floor-ranges.lst", ranges);

  std::string info;
  // Writes the "key=value" lines that info_key reads back. The first five are compared with the
  // options of later runs, so they must be formatted as those comparisons format them.
  auto put = [&](const std::string& k, const std::string& v) { info += k + "=" + v + "\n"; };
  put("format", std::to_string(kFormat));
  put("seed", std::to_string(a.o.seed));
  put("scale", scale_text(a.o.scale));
  put("vehicles_factor", std::to_string(a.o.vehicles_factor));
  put("cab_gaps", scale_text(a.o.cab_gaps));
  put("vehicle_files", std::to_string(inst.vehicles.size()));
  put("folders", std::to_string(inst.folders.size()));
  put("models", std::to_string(inst.models.size()));
  put("cab_models", std::to_string(n_cab));
  put("models_text_only", std::to_string(n_text));
  put("models_binary_only", std::to_string(n_binary));
  put("models_both", std::to_string(n_both));
  put("models_read", std::to_string(n_read));
  put("t3d_files", std::to_string(t3d_files));
  put("t3d_bytes", std::to_string(t3d_bytes));
  put("e3d_files", std::to_string(e3d_files));
  put("e3d_broken_chains", std::to_string(e3d_broken));
  put("e3d_bytes", std::to_string(e3d_bytes));
  put("mmd_bytes", std::to_string(mmd_bytes));
  put("floor_bytes", std::to_string(floor_bytes));
  put("expected_findings", std::to_string(expected.total()));
  put("expected_r1", std::to_string(expected.r1));
  put("expected_r2", std::to_string(expected.r2));
  put("expected_r3", std::to_string(expected.r3));
  put("expected_r4", std::to_string(expected.r4));
  put("expected_r5", std::to_string(expected.r5));
  write_file(out / "bench-info.txt", info);
  std::fputs(info.c_str(), stdout);
  return 0;
} catch (const std::exception& e) {
  // A failure after the cleanup leaves no bench-info.txt, so --reuse will not accept the partial
  // result.
  std::fprintf(stderr, "kirsal-bench-gen: %s\n", e.what());
  return 1;
}
