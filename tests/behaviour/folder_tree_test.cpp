// Link loops and folders deeper than any path can name: each folder is listed
// once, and what cannot be named is reported and passed over.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "run/analysis_run.h"
#include "test_support.h"

namespace kirsal::test {
namespace {

using namespace std::string_literals;

TEST(FolderTree, LinkLoopsAreListedOnce) {
  TempDir t;
  const std::string dyn = t.path() + "dane/Dynamic/";
  t.write("dane/Dynamic/a/a.mmd", "models: brak.t3d\r\nanimxprefix: x\r\n");
  t.mkdir("dane/Dynamic/a/b");
  ASSERT_EQ(::symlink(".", (dyn + "a/petla").c_str()), 0);          // to itself
  ASSERT_EQ(::symlink("../..", (dyn + "a/b/wstecz").c_str()), 0);   // to Dynamic
  ASSERT_EQ(::symlink("siebie", (dyn + "a/b/siebie").c_str()), 0);  // never resolves
  ASSERT_EQ(::symlink("krag.mmd", (dyn + "a/b/krag.mmd").c_str()), 0);
  RunState state;
  state.sciezka_dostepu = t.path() + "dane/";
  state.plik_wyniku = t.path() + "wynik.txt";
  RecordingObserver obs;
  const RunOutcome outcome = run_analysis(state, system_file_system(), obs);
  EXPECT_EQ(outcome.files, 2u);
  EXPECT_EQ(obs.warnings, std::vector<std::string>{cannot_read(dyn + "a/b/krag.mmd")});
  EXPECT_EQ(read_file(state.plik_wyniku), result_bytes({no_main_model(dyn + "a/a.mmd")}));
}

TEST(FolderTree, ASharedModelFolderIsListedOnceWhateverPathLeadsToIt) {
  TempDir t;
  const std::string dyn = t.path() + "dane/Dynamic/";
  t.write("dane/Dynamic/modele/m.t3d", "name: kolo\r\n");
  std::vector<std::string> lines;
  for (int v = 0; v < 6; ++v) {
    const std::string mmd = "dane/Dynamic/v" + std::to_string(v) + "/v.mmd";
    // One name in another letter case, one missing: both are looked up in the listing.
    t.write(mmd,
            "models: ../modele/M.t3d\r\nanimkoloprefix: kolo\r\ncab1model: ../modele/brak.t3d\r\n"
            "i-a: lampka_on\r\n");
    lines.push_back(no_cab_model(t.path() + mmd, "../modele/brak.t3d"));
    lines.push_back(no_cab_model(t.path() + mmd, ""));
  }
  RunState state;
  state.sciezka_dostepu = t.path() + "dane/";
  state.plik_wyniku = t.path() + "wynik.txt";
  for (unsigned jobs : {1u, 4u}) {
    WatchingFs fs(system_file_system());
    RecordingObserver obs;
    run_analysis(state, fs, obs, jobs);
    EXPECT_EQ(read_file(state.plik_wyniku), result_bytes(lines)) << jobs;
    EXPECT_EQ(std::count_if(fs.listed.begin(), fs.listed.end(),
                            [](const std::string& p) { return p.ends_with("/../modele/"); }),
              1)
        << jobs;
  }
}

/// `levels` nested folders named `name` below `base`, walked by descriptor so
/// that they may go deeper than any path can name; `bytes` as p.mmd in the
/// folders at the levels given. Removed again the same way.
class DeepTree {
 public:
  DeepTree(std::string base, std::string name, int levels, std::vector<int> with_file,
           std::string bytes)
      : base_(std::move(base)), name_(std::move(name)), levels_(levels) {
    int fd = ::open(base_.c_str(), O_RDONLY | O_DIRECTORY);
    for (int k = 1; k <= levels_ && fd >= 0; ++k) {
      ::mkdirat(fd, name_.c_str(), 0755);
      const int next = ::openat(fd, name_.c_str(), O_RDONLY | O_DIRECTORY);
      ::close(fd);
      fd = next;
      if (fd >= 0 && std::find(with_file.begin(), with_file.end(), k) != with_file.end()) {
        const int f = ::openat(fd, "p.mmd", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (f >= 0 && ::write(f, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()))
          ++files_;
        if (f >= 0) ::close(f);
      }
    }
    ok_ = fd >= 0;
    if (fd >= 0) ::close(fd);
  }
  ~DeepTree() {
    int fd = ::open(base_.c_str(), O_RDONLY | O_DIRECTORY);
    int depth = 0;
    while (fd >= 0 && depth < levels_) {
      const int next = ::openat(fd, name_.c_str(), O_RDONLY | O_DIRECTORY);
      if (next < 0) break;
      ::close(fd);
      fd = next;
      ++depth;
    }
    for (; fd >= 0 && depth > 0; --depth) {
      ::unlinkat(fd, "p.mmd", 0);
      const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY);
      ::close(fd);
      fd = parent;
      if (fd >= 0) ::unlinkat(fd, name_.c_str(), AT_REMOVEDIR);
    }
    if (fd >= 0) ::close(fd);
  }
  bool ok() const { return ok_; }
  int files() const { return files_; }

 private:
  std::string base_, name_;
  int levels_;
  bool ok_ = false;
  int files_ = 0;
};

TEST(FolderTree, PathsLongerThanTheSystemAllows) {
  // 1000 levels of 100-character names: far past PATH_MAX. What fits is
  // analysed; the first folder whose path does not fit cannot be listed:
  // one warning, and nothing below it is seen.
  TempDir t;
  const std::string dyn = t.mkdir("dane/Dynamic");
  const std::string name(100, 'k');
  DeepTree tree(dyn, name, 1000, {3, 1000}, "models: brak.t3d\r\nanimxprefix: x\r\n");
  ASSERT_TRUE(tree.ok());
  ASSERT_EQ(tree.files(), 2);
  std::string folder = dyn;
  for (int k = 0; k < 3; ++k) folder += name + "/";
  const std::string shallow = folder + "p.mmd";
  while (folder.size() < PATH_MAX) folder += name + "/";

  RunState state;
  state.sciezka_dostepu = t.path() + "dane/";
  state.plik_wyniku = t.path() + "wynik.txt";
  RecordingObserver obs;
  const RunOutcome outcome = run_analysis(state, system_file_system(), obs);
  EXPECT_EQ(outcome.files, 1u);
  EXPECT_EQ(obs.warnings, std::vector<std::string>{cannot_list(folder)});
  EXPECT_EQ(read_file(state.plik_wyniku), result_bytes({no_main_model(shallow)}));
}

TEST(FolderTree, ThousandLevelsDeep) {
  TempDir t;
  const std::string dyn = t.mkdir("dane/Dynamic");
  DeepTree tree(dyn, "d", 1000, {1000}, "models: brak.t3d\r\nanimxprefix: x\r\n");
  ASSERT_EQ(tree.files(), 1);
  std::string mmd = dyn;
  for (int i = 0; i < 1000; ++i) mmd += "d/";
  mmd += "p.mmd";
  RunState state;
  state.sciezka_dostepu = t.path() + "dane/";
  state.plik_wyniku = t.path() + "wynik.txt";
  RecordingObserver obs;
  run_analysis(state, system_file_system(), obs);
  EXPECT_TRUE(obs.warnings.empty());
  EXPECT_EQ(read_file(state.plik_wyniku), result_bytes({no_main_model(mmd)}));
}

}  // namespace
}  // namespace kirsal::test
