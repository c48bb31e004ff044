/*
 * Turns a seed and a scale into a complete plan and counts the findings it must produce.
 * plan_installation first builds the folders, each with shared rows, models and small files, and
 * then derives the vehicles by copying their folder's rows with small changes. Models are filled
 * from the same rows, so names match unless a fault is planted. Folders, models and vehicles draw
 * from separate streams seeded through mix, so the order and number of draws within a stream
 * decide the output. expected_findings then compares the finished vehicles and models instead of
 * relying on the planting rates.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "installation.h"

namespace bench {

double Rng::log_uniform(double lo, double hi) { return lo * std::exp(unit() * std::log(hi / lo)); }

// The multiplication spreads small, neighbouring values of b over the 64 bits before they meet a.
// The arguments are not interchangeable. Changing the constant or the number of draws changes
// every derived seed and thus the files, which calls for a new kFormat.
std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
  Rng r(a ^ (b * 0xD6E8FEB86659FD93ULL));
  r.next();
  return r.next();
}

namespace {

constexpr double kMB = 1024.0 * 1024.0;

// How often the faults a checker must find are planted. Tuned so that scale 1
// gives a few hundred result lines.
constexpr double kMissingPrefix = 0.03;      // per main model
// Restricted to text-only models because expected_findings compares lamp states in no other form.
constexpr double kWrongLamp = 0.06;          // per cab model read from its text form
constexpr double kMisspeltMove = 0.03;       // per locomotive file
constexpr double kMissingLamp = 0.01;        // per locomotive file
constexpr double kBlockSyntax = 0.15;        // per locomotive file (no finding)
constexpr double kLfOnly = 0.05;             // per vehicle file and text model (no finding)
constexpr double kHashMark = 0.05;           // "name.t3d#" (no finding)
constexpr double kMissingMainModel = 0.003;  // per vehicle file
constexpr double kMissingCabModel = 0.003;   // per locomotive file
// Harmless by design: names are compared without regard to ASCII case, so this must not add
// findings.
constexpr double kOtherCase = 0.05;          // a name written in another letter case

// Links the key of a vehicle line to the start of the submodel names it refers to.
struct AnimKind {
  const char* key;
  const char* prefix;
  bool wagon;  // wagons have it too
};

// No prefix begins another one, so leaving out the submodels of one kind really removes every
// match for it. Eight kinds are marked for wagons, which is also the most plan_folder_rows asks
// for.
const AnimKind kAnim[] = {
    {"animwheelprefix:", "kolo", true},         {"animpantprefix:", "pantograf", false},
    {"animdoorprefix:", "drzwi", true},         {"animrodprefix:", "korbowod", false},
    {"animpistonprefix:", "tlok", false},       {"animmirrorprefix:", "lusterko", false},
    {"animwiperprefix:", "wycieraczka", false}, {"animbufferprefix:", "zderzak", true},
    {"animcouplerprefix:", "sprzeg", true},     {"animbogieprefix:", "wozek", true},
    {"animwindowprefix:", "okno", true},        {"animstepprefix:", "stopien", true},
    {"animhoseprefix:", "przewod", true},       {"animsmokeprefix:", "dym", false},
    {"animshutterprefix:", "zaluzja", false},   {"animfanprefix:", "wentylator", false},
};

// Parts of a body. None of them begins with an animation prefix, so only the
// planted faults make a prefix go missing.
const std::vector<std::string> kBody = {"pudlo",
                                        "rama",
                                        "dach",
                                        "podloga",
                                        "reflektor",
                                        "latarnia",
                                        "szyba",
                                        "porecz",
                                        "oslona",
                                        "maska",
                                        "komin",
                                        "zbiornik",
                                        "kabina_zew",
                                        "napis",
                                        "numer",
                                        "izolator",
                                        "rezystor",
                                        "sprezarka",
                                        "akumulator",
                                        "podest",
                                        "uchwyt",
                                        "drabinka",
                                        "klapa",
                                        "kratka",
                                        "tablica",
                                        "uszczelka",
                                        "\x9c"
                                        "ruba",
                                        "\xb3\xb9"
                                        "cznik",
                                        "wska\x9f"
                                        "nik",
                                        "Belka",
                                        "Os_zestawu",
                                        "hak",
                                        "lampa_sygnalowa",
                                        "zawor"};

// Fillers for cab models, used with "_" and a number. No control or lamp has such a name, so a
// filler cannot stand in for a name that was left out.
const std::vector<std::string> kCabParts = {
    "pulpit",   "fotel", "sciana_kab",     "sufit_kab",      "podloga_kab",  "szyba_czolowa",
    "szafa_wn", "panel", "oslona_pulpitu", "g\xb3o\x9cnik",  "lusterko_wew", "gasnica",
    "wieszak",  "polka", "drzwi_kab",      "okno_boczne_kab"};

// Paired by index with kMoveKeys; both hold 32 entries and must grow together, or controls get the
// wrong key or the lookup runs past the end.
const std::vector<std::string> kMoves = {"nastawnik",
                                         "bocznik",
                                         "kierunek",
                                         "hamulec_zespolony",
                                         "hamulec_pomocniczy",
                                         "wylacznik_szybki",
                                         "przetwornica_wl",
                                         "sprezarka_wl",
                                         "pantograf_przod_wl",
                                         "pantograf_tyl_wl",
                                         "syrena",
                                         "gwizdawka",
                                         "czuwak_przycisk",
                                         "shp_przycisk",
                                         "oswietlenie_kab",
                                         "reflektory_wl",
                                         "wycieraczki_wl",
                                         "ogrzewanie_wl",
                                         "piasecznica",
                                         "radio_wl",
                                         "drzwi_lewe_wl",
                                         "drzwi_prawe_wl",
                                         "odluzniacz",
                                         "amperomierz",
                                         "woltomierz",
                                         "manometr_zb",
                                         "manometr_cyl",
                                         "predkosciomierz",
                                         "zegar",
                                         "kluczyk",
                                         "bateria_wl",
                                         "tempomat"};

const std::vector<std::string> kMoveKeys = {
    "ctrl_main:",       "ctrl_shunt:",     "key_dir:",       "brake_train:",   "brake_loco:",
    "sw_main:",         "sw_converter:",   "sw_compressor:", "sw_pant_front:", "sw_pant_rear:",
    "bt_horn:",         "bt_whistle:",     "bt_alerter:",    "bt_signal:",     "sw_cablight:",
    "sw_headlights:",   "sw_wipers:",      "sw_heating:",    "bt_sand:",       "sw_radio:",
    "sw_door_left:",    "sw_door_right:",  "bt_release:",    "gauge_current:", "gauge_voltage:",
    "gauge_reservoir:", "gauge_cylinder:", "gauge_speed:",   "gauge_clock:",   "key_cab:",
    "sw_battery:",      "sw_cruise:"};

// One literal is split after its hex escape because the "a" that follows would otherwise be read
// as another hex digit. The order matters too: a folder takes its lamps from the front of this
// list.
const std::vector<std::string> kLamps = {"styczniki",
                                         "poslizg",
                                         "nadmiarowy",
                                         "wentylatory",
                                         "ogrzewanie",
                                         "drzwi",
                                         "czuwak",
                                         "shp",
                                         "sprezarka",
                                         "przetwornica",
                                         "opory",
                                         "bocznikowanie",
                                         "jazda",
                                         "hamowanie",
                                         "pantograf",
                                         "linia",
                                         "bateria",
                                         "wylacznik",
                                         "\xb3"
                                         "adowanie",
                                         "temperatura"};

// plan_installation draws from these with fixed divisors, 4 here and 2 for the wagons, so a new
// entry is not picked until the divisor there changes.
const char* const kKinds[] = {"Elektryczne", "Spalinowe", "EZT", "Parowe"};
const char* const kWagonKinds[] = {"Wagony_osobowe", "Wagony_towarowe"};
const char* const kSyllables[] = {"ko",  "ra", "vel", "stra", "na",  "mi",  "tor", "ba", "len",
                                  "dor", "sy", "ka",  "ul",   "fen", "gor", "pa",  "wi", "ro"};

// Works on ASCII letters alone, without the locale; Windows-1250 letters above 127 keep their
// bytes.
std::string upper_first(std::string s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 32);
  return s;
}

std::string upper_all(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// The folding behind all name comparisons here. Bytes above 127 stay as they are, so names that
// differ in the case of such a letter count as different; other_case never creates that
// difference.
std::string ascii_lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// The same name in another letter case, as authors on Windows write them.
std::string other_case(Rng& r, const std::string& s) {
  // If the chosen style changes nothing, the lower-case form is used: "Belka" with a capital first
  // letter is already "Belka" and becomes "belka".
  std::string t = r.chance(0.5) ? upper_first(s) : upper_all(s);
  return t == s ? ascii_lower(s) : t;
}

// Pads to two digits and keeps longer numbers whole: 7 gives "07", 123 gives "123".
std::string two_digits(long n) {
  char b[16];
  std::snprintf(b, sizeof b, "%02ld", n);
  return b;
}

// Most models have a binary form, as in real installations (bench/README.md, "The generator").
constexpr double kTextOnly = 0.2, kBinaryOnly = 0.45;  // the rest: both forms
constexpr double kBrokenChain = 0.02;  // binary forms that are no well-formed chunk file

Form pick_form(Rng& r) {
  // One draw is cut into three ranges: below 0.2 text, from there to 0.65 binary, the remaining
  // 0.35 both. A draw of 0.5 gives binary.
  const double u = r.unit();
  if (u < kTextOnly) return Form::text;
  if (u < kTextOnly + kBinaryOnly) return Form::binary;
  return Form::both;
}

// Must run before the submodels are planned from the same generator, since their number depends on
// form and size. The form tests stand before the chance calls, so an option that does not apply
// uses up no draw.
void size_model(Rng& r, Model& m) {
  m.form = pick_form(r);
  m.text_size = static_cast<std::uint64_t>(r.log_uniform(0.2, 8.0) * kMB);
  m.binary_size = static_cast<std::uint64_t>(r.log_uniform(0.1, 5.0) * kMB);
  m.names_early = m.form != Form::text && r.chance(0.03);
  m.upper_keys = r.chance(0.4);
  m.lf_only = m.form != Form::binary && r.chance(kLfOnly);
  m.broken_chain = m.form != Form::text && r.chance(kBrokenChain);
}

// Submodels to reach a count that grows with the model's size.
long submodel_count(const Model& m, long at_least) {
  const double mb =
      static_cast<double>(m.form == Form::binary ? m.binary_size * 2 : m.text_size) / kMB;
  return std::max<long>(at_least, 20 + static_cast<long>(mb * 35.0));
}

class NameSet {
 public:
  // True only for a name not yet seen in any letter case. This is the same folding as in find_ci,
  // so two submodels that a lookup could confuse are detected here.
  bool add(const std::string& n) { return seen_.insert(ascii_lower(n)).second; }

 private:
  std::set<std::string> seen_;
};

// What the vehicles of one folder share while the plan is made. Models are held as indexes into
// Installation::models, because that vector still grows and pointers into it would not last.
struct Folder {
  std::string dir;
  std::string series;
  bool wagon = false;
  std::string model_dir;   // "" or "modele/"
  std::string model_ref;   // the same as written in vehicle files: "" or "modele\"
  std::vector<int> mains;  // model indexes
  std::vector<int> cabs;
  std::vector<Row> anim;   // prefixes of the folder's vehicles
  std::vector<Row> moves;  // the cab controls
  std::vector<Row> lamps;
  // Vehicle files at factor 1; a larger factor multiplies it.
  long variants = 0;
};

void plan_main_model(Rng& r, const Folder& f, Model& m) {
  NameSet names;
  std::vector<Submodel> subs;
  // An index past the end means that no prefix is left out. Otherwise each vehicle that uses this
  // model and declares the chosen prefix yields one r3.
  std::size_t missing = f.anim.size();
  if (r.chance(kMissingPrefix))
    missing = static_cast<std::size_t>(r.between(0, static_cast<long>(f.anim.size()) - 1));
  for (std::size_t i = 0; i < f.anim.size(); ++i) {
    if (i == missing) continue;
    // One submodel would satisfy the prefix; up to six give names such as "kolo01" to "kolo06". A
    // changed letter case still matches.
    const long k = r.between(1, 6);
    for (long j = 1; j <= k; ++j) {
      std::string n = f.anim[i].name + two_digits(j);
      if (r.chance(kOtherCase)) n = other_case(r, n);
      if (names.add(n)) subs.push_back({n, 0});
    }
  }
  // At least ten fillers are added, however many prefixed names there are.
  const long want = submodel_count(m, static_cast<long>(subs.size()) + 10);
  // j rises on every pass, so each filler name is new and the loop reaches its count.
  for (long j = 1; static_cast<long>(subs.size()) < want; ++j) {
    std::string n = r.pick(kBody) + "_" + std::to_string(j);
    if (names.add(n)) subs.push_back({n, 0});
  }
  // Main models are never checked for lamp states, so the values here add no findings.
  for (auto& s : subs) s.state = r.chance(0.8) ? '2' : 0;
  // Hierarchy order, not declaration order.
  for (std::size_t i = subs.size(); i > 1; --i) std::swap(subs[i - 1], subs[r.next() % i]);
  m.submodels = std::move(subs);
}

void plan_cab_model(Rng& r, const Folder& f, Model& m) {
  NameSet names;
  std::vector<Submodel> subs;
  // The set gets the folder's spelling while the model may store another case; lookups ignore the
  // difference. Braced initialisers are evaluated from left to right, which keeps the two draws in
  // a fixed order.
  for (const auto& mv : f.moves)
    if (names.add(mv.name))
      subs.push_back(
          {r.chance(kOtherCase) ? other_case(r, mv.name) : mv.name, r.chance(0.7) ? '2' : char(0)});
  // Positions of the "_on" entries; the matching "_off" always follows directly. Valid only until
  // the shuffle below.
  std::vector<std::size_t> lamp_at;
  for (const auto& l : f.lamps) {
    // One draw for the pair, so both halves state a value or neither does.
    const bool stated = r.chance(0.9);
    lamp_at.push_back(subs.size());
    subs.push_back({l.name + "_on", stated ? '1' : char(0)});
    subs.push_back({l.name + "_off", stated ? '2' : char(0)});
    names.add(l.name + "_on");
    names.add(l.name + "_off");
  }
  // Sets one lamp of the model to the wrong state, even if it had stated none. Every checked cab
  // that uses this model and declares the lamp then yields one r4 or r5.
  if (m.form == Form::text && !lamp_at.empty() && r.chance(kWrongLamp)) {
    const std::size_t at = lamp_at[r.next() % lamp_at.size()];
    if (r.chance(0.5))
      subs[at].state = '2';  // "_on" that does not light
    else
      subs[at + 1].state = '1';  // "_off" that does
  }
  const long want = submodel_count(m, static_cast<long>(subs.size()) + 10);
  for (long j = 1; static_cast<long>(subs.size()) < want; ++j) {
    std::string n = r.pick(kCabParts) + "_" + std::to_string(j);
    if (names.add(n)) subs.push_back({n, r.chance(0.8) ? '2' : char(0)});
  }
  // Swaps each position with a random one at or before it, giving an even shuffle. It has to
  // follow the lamp fault, whose indexes it invalidates.
  for (std::size_t i = subs.size(); i > 1; --i) std::swap(subs[i - 1], subs[r.next() % i]);
  m.submodels = std::move(subs);
}

// Draws the rows that models and vehicles of the folder are both built from, so it must run before
// either is planned.
void plan_folder_rows(Rng& r, Folder& f) {
  std::vector<const AnimKind*> kinds;
  for (const auto& a : kAnim)
    if (!f.wagon || a.wagon) kinds.push_back(&a);
  for (std::size_t i = kinds.size(); i > 1; --i) std::swap(kinds[i - 1], kinds[r.next() % i]);
  // Wagons take 5 to 8 of their 8 kinds, other vehicles 10 to 14 of all 16. Taking the front of
  // the shuffled list avoids duplicates.
  const long n_anim = f.wagon ? r.between(5, 8) : r.between(10, 14);
  for (long i = 0; i < n_anim && i < static_cast<long>(kinds.size()); ++i)
    f.anim.push_back(
        {kinds[static_cast<std::size_t>(i)]->key, kinds[static_cast<std::size_t>(i)]->prefix});

  // Wagons get 2 to 8 door rows and no lamps. These names are not put into the body model; that
  // gives no findings, because a wagon's cab names equal its main name and the check skips them.
  if (f.wagon) {
    const long doors = r.between(2, 8);
    for (long i = 1; i <= doors; ++i)
      f.moves.push_back({"door" + std::to_string(i) + ":", "drzwi_ruch" + two_digits(i)});
    return;
  }
  const long n_moves = r.between(20, 60);
  // Shuffles indexes rather than names, so each key keeps its own control.
  std::vector<std::size_t> order(kMoves.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[r.next() % i]);
  // The first 32 controls come from the tables and the rest are numbered: 32 gives "sw_32:" with
  // "przelacznik_32", 33 gives "bt_33:" with "przycisk_33".
  for (long i = 0; i < n_moves; ++i) {
    if (i < static_cast<long>(order.size()))
      f.moves.push_back({kMoveKeys[order[static_cast<std::size_t>(i)]],
                         kMoves[order[static_cast<std::size_t>(i)]]});
    else if (i % 2)
      f.moves.push_back({"bt_" + two_digits(i) + ":", "przycisk_" + two_digits(i)});
    else
      f.moves.push_back({"sw_" + two_digits(i) + ":", "przelacznik_" + two_digits(i)});
  }
  const long n_lamps = r.between(10, 40);
  // The first 20 lamps use the table: 0 gives "i-0_sty:" with "kontrolka_styczniki". From 20 on
  // they are numbered, as in "i-lamp25:" with "kontrolka_25". The index keeps the keys distinct.
  for (long i = 0; i < n_lamps; ++i) {
    if (i < static_cast<long>(kLamps.size()))
      f.lamps.push_back({"i-" + std::to_string(i) + "_" +
                             ascii_lower(kLamps[static_cast<std::size_t>(i)].substr(0, 3)) + ":",
                         "kontrolka_" + kLamps[static_cast<std::size_t>(i)]});
    else
      f.lamps.push_back({"i-lamp" + two_digits(i) + ":", "kontrolka_" + two_digits(i)});
  }
}

// Joins two or three syllables, so "ko" and "ra" give "Kora". Repeats are possible and are dropped
// by the caller.
std::string maker_name(Rng& r) {
  std::string s;
  const long n = r.between(2, 3);
  for (long i = 0; i < n; ++i) s += kSyllables[r.next() % (sizeof kSyllables / sizeof *kSyllables)];
  return upper_first(s);
}

// Rows a vehicle declares: the folder's, a few dropped, some in another case.
std::vector<Row> vehicle_rows(Rng& r, const std::vector<Row>& folder_rows) {
  std::vector<Row> rows;
  // Up to two rows are dropped, fewer if the same index is drawn twice. Lists of three or fewer
  // stay whole, so the result is not empty unless the input is.
  const long drop = r.between(0, 2);
  std::set<long> dropped;
  for (long i = 0; i < drop && folder_rows.size() > 3; ++i)
    dropped.insert(r.between(0, static_cast<long>(folder_rows.size()) - 1));
  for (std::size_t i = 0; i < folder_rows.size(); ++i) {
    if (dropped.count(static_cast<long>(i))) continue;
    Row row = folder_rows[i];
    if (r.chance(kOtherCase)) row.name = other_case(r, row.name);
    rows.push_back(row);
  }
  return rows;
}

// Drops a share of the folder's controls and lamps from a cab model, from a
// stream of its own: without gaps every file stays as it was.
void leave_gaps(const Folder& f, double share, Model& m) {
  // Names are folded because the model may hold a control in another letter case than the folder's
  // row.
  std::set<std::string> controls;
  for (const auto& mv : f.moves) controls.insert(ascii_lower(mv.name));
  for (const auto& l : f.lamps) {
    controls.insert(ascii_lower(l.name + "_on"));
    controls.insert(ascii_lower(l.name + "_off"));
  }
  Rng r(mix(m.seed, 777));
  // Only controls and lamps cost a draw; fillers are kept. The two halves of a lamp are drawn
  // separately, so one can go while the other stays. A share of 1 removes them all.
  std::erase_if(m.submodels, [&](const Submodel& s) {
    return controls.count(ascii_lower(s.name)) && r.chance(share);
  });
}

// The name as a vehicle file writes it, with ".t3d" even if only a binary form exists. The case
// change covers the file name but not the folder in front of it.
std::string model_file_name(const Folder& f, const Model& m, Rng& r) {
  std::string n = m.stem + ".t3d";
  if (r.chance(kOtherCase)) n = other_case(r, n);
  return f.model_ref + n;
}

}  // namespace

Installation plan_installation(const Options& o) {
  Installation inst;
  inst.skip_prefix = "kab_zapas_";
  // Index 0 is the stream for the maker names. Folders use 1000 and up; within a folder, main
  // models use 100 and up, cabs 200 and up, vehicles 10000 and up. New streams need numbers
  // outside these ranges.
  Rng top(mix(o.seed, 0));
  // Folders grow in step with the scale, makers with its square root: scale 1 gives 500 and 40,
  // scale 4 gives 2000 and 80. The minimums keep tiny scales usable.
  const long n_folders = std::max<long>(1, std::lround(500.0 * o.scale));
  const long n_makers = std::max<long>(3, std::lround(40.0 * std::sqrt(o.scale)));
  std::vector<std::string> makers;
  std::set<std::string> maker_seen;
  // Repeats until enough different names exist. Two or three of 18 syllables allow up to 6156
  // combinations, while scale 100 asks for 400.
  while (static_cast<long>(makers.size()) < n_makers) {
    std::string m = maker_name(top);
    if (maker_seen.insert(m).second) makers.push_back(m);
  }
  std::set<std::string> folder_seen;
  // Lists every level that ends in "/", each once: "EZT/Kora/EK10/" adds "EZT/", "EZT/Kora/" and
  // the whole path. The argument must end with "/", or its last level is left out.
  auto add_folder = [&](const std::string& dir) {
    // parents first
    for (std::size_t p = dir.find('/'); p != std::string::npos; p = dir.find('/', p + 1)) {
      const std::string d = dir.substr(0, p + 1);
      if (folder_seen.insert(d).second) inst.folders.push_back(d);
    }
  };

  std::vector<Folder> folders;
  for (long fi = 0; fi < n_folders; ++fi) {
    Rng r(mix(o.seed, 1000 + static_cast<std::uint64_t>(fi)));
    Folder f;
    f.wagon = r.chance(0.3);
    const std::string maker = r.pick(makers);
    static const char kLetters[] = "EKSMTW";
    // The folder's number makes the series unique even when the letters repeat, and with it the
    // path and the file names derived from it.
    f.series = std::string(1, kLetters[r.next() % 6]) + std::string(1, kLetters[r.next() % 6]) +
               std::to_string(10 + fi);
    const long depth = r.between(2, 4);
    const std::string kind = f.wagon ? kWagonKinds[r.next() % 2] : kKinds[r.next() % 4];
    if (depth == 2)
      f.dir = maker + "/" + f.series + "/";
    else if (depth == 3)
      f.dir = kind + "/" + maker + "/" + f.series + "/";
    else
      f.dir = kind + "/" + maker + "/" + f.series + "/wersja_" +
              std::string(1, static_cast<char>('a' + r.between(0, 3))) + "/";
    if (r.chance(0.2)) {
      f.model_dir = "modele/";
      f.model_ref = "modele\\";
    }
    add_folder(f.dir);
    if (!f.model_dir.empty()) add_folder(f.dir + f.model_dir);
    plan_folder_rows(r, f);
    f.variants = r.between(2, 10);

    // Never more main models than base vehicles, so handing them out in turn reaches each one.
    const long n_mains = std::min<long>(f.variants, r.between(1, 6));
    for (long i = 0; i < n_mains; ++i) {
      Model m;
      m.dir = f.dir + f.model_dir;
      // The first model has the plain series name and the second ends in "_b", as in "ek10" and
      // "ek10_b".
      m.stem = ascii_lower(f.series) +
               (i ? "_" + std::string(1, static_cast<char>('a' + i)) : std::string());
      m.seed = mix(mix(o.seed, 1000 + static_cast<std::uint64_t>(fi)),
                   100 + static_cast<std::uint64_t>(i));
      Rng mr(m.seed);
      size_model(mr, m);
      plan_main_model(mr, f, m);
      // The index is noted before the push_back, when the size still equals the position the model
      // will take.
      f.mains.push_back(static_cast<int>(inst.models.size()));
      inst.models.push_back(std::move(m));
    }
    if (!f.wagon) {
      // 15 in 100 of these folders have a second cab model, and a fifth of those give it the
      // prefix from the skip list.
      const long n_cabs = r.chance(0.15) ? 2 : 1;
      const bool spare = n_cabs == 2 && r.chance(0.2);  // second cab only for the skip list
      for (long i = 0; i < n_cabs; ++i) {
        Model m;
        m.dir = f.dir + f.model_dir;
        m.stem = (i == 1 && spare ? inst.skip_prefix : std::string("kabina_")) +
                 ascii_lower(f.series) + (i ? "_b" : "");
        m.cab = true;
        m.seed = mix(mix(o.seed, 1000 + static_cast<std::uint64_t>(fi)),
                     200 + static_cast<std::uint64_t>(i));
        Rng mr(m.seed);
        size_model(mr, m);
        plan_cab_model(mr, f, m);
        // Runs on the finished submodel list; at 0 it is not called at all.
        if (o.cab_gaps > 0) leave_gaps(f, o.cab_gaps, m);
        f.cabs.push_back(static_cast<int>(inst.models.size()));
        inst.models.push_back(std::move(m));
      }
    }
    // Files that no vehicle line names; they only add to the folders' content.
    const long small = r.between(1, 3);
    for (long i = 0; i < small; ++i) {
      const char* ext = i == 0 ? ".dds" : (i == 1 ? ".bmp" : ".txt");
      inst.small_files.push_back({f.dir + ascii_lower(f.series) + "_" + std::to_string(i) + ext,
                                  static_cast<std::uint32_t>(r.between(512, 4096)), r.next()});
    }
    folders.push_back(std::move(f));
  }

  // Vehicles: the extra ones of a larger factor come after the base ones of
  // their folder, so the base files stay the same.
  for (long fi = 0; fi < n_folders; ++fi) {
    const Folder& f = folders[static_cast<std::size_t>(fi)];
    const long total = f.variants * o.vehicles_factor;
    for (long vi = 0; vi < total; ++vi) {
      Vehicle v;
      // The stream depends on the vehicle's position in its folder, not on the total, which is
      // what keeps the base files unchanged under a larger factor.
      v.seed = mix(mix(o.seed, 1000 + static_cast<std::uint64_t>(fi)),
                   10000 + static_cast<std::uint64_t>(vi));
      Rng r(v.seed);
      v.dir = f.dir;
      v.wagon = f.wagon;
      static const char* const kLiveries[] = {"",          "_zielony", "_niebieski",
                                              "_czerwony", "_stary",   "_muzeum"};
      // The number differs for each vehicle of the folder, so the names do not clash whatever the
      // ending. One in a hundred has its extension in capitals.
      v.file = f.series + "-" + std::to_string(100 + vi) + kLiveries[r.next() % 6] +
               (r.chance(0.01) ? ".MMD" : ".mmd");
      const int main = f.mains[static_cast<std::size_t>(vi) % f.mains.size()];
      v.main_model = main;
      v.main_name = model_file_name(f, inst.models[static_cast<std::size_t>(main)], r);
      v.lf_only = r.chance(kLfOnly);
      if (r.chance(kHashMark)) v.main_name += "#";
      // Replaces index and name together, after the "#" was added. No planned model starts with
      // "brak_", so the file really does not exist.
      if (r.chance(kMissingMainModel)) {
        v.main_model = -1;
        v.main_name = f.model_ref + "brak_" + ascii_lower(f.series) + ".t3d";
      }
      v.anim = vehicle_rows(r, f.anim);
      v.moves = vehicle_rows(r, f.moves);
      if (f.wagon) {
        // Wagons name their own body as the cab; the default skips it.
        v.cab1_name = r.chance(0.2) ? other_case(r, v.main_name) : v.main_name;
        // Copied after a missing main model has been put in, so the names still agree and the cabs
        // stay skipped in that case too.
        v.cab2_name = v.main_name;
        v.cab1_model = v.cab2_model = v.main_model;
      } else {
        v.lamps = vehicle_rows(r, f.lamps);
        // Folders other than wagon folders have at least one cab model, so the first element
        // exists.
        const int a = f.cabs[0];
        const int b = f.cabs.size() > 1 ? f.cabs[1] : f.cabs[0];
        v.cab1_model = a;
        v.cab2_model = (f.cabs.size() > 1 || r.chance(0.3)) ? b : a;
        v.cab1_name = model_file_name(f, inst.models[static_cast<std::size_t>(a)], r);
        v.cab2_name = model_file_name(f, inst.models[static_cast<std::size_t>(v.cab2_model)], r);
        if (r.chance(kHashMark)) v.cab1_name += "#";
        if (r.chance(kHashMark)) v.cab2_name += "#";
        // Half of the vehicles with a single cab model repeat the line exactly, "#" and letter
        // case included. Done before the first cab may be replaced, so the second still names an
        // existing model.
        if (v.cab2_model == a && r.chance(0.5)) v.cab2_name = v.cab1_name;
        if (r.chance(kMissingCabModel)) {
          v.cab1_model = -1;
          v.cab1_name = f.model_ref + "kabina_brak.t3d";
        }
        if (r.chance(kMisspeltMove)) {
          // The upper bound is the size itself, so the row may also go to the end. No model holds
          // "nastawnik_stary", which costs one r3 in each cab that is checked against a model.
          const auto at = static_cast<std::size_t>(r.between(0, static_cast<long>(v.moves.size())));
          v.moves.insert(v.moves.begin() + static_cast<long>(at),
                         Row{"sw_extra:", "nastawnik_stary"});
        }
        // Neither "_on" nor "_off" exists for this lamp, so each such cab yields two r3.
        if (r.chance(kMissingLamp)) v.lamps.push_back({"i-extra:", "kontrolka_dodatkowa"});
        v.block = r.chance(kBlockSyntax);
      }
      inst.vehicles.push_back(std::move(v));
    }
  }
  return inst;
}

namespace {

bool equals_ci(const std::string& a, const std::string& b) {
  return ascii_lower(a) == ascii_lower(b);
}

// Returns the first match in hierarchy order, or null. The pointer leads into m.submodels and
// lasts only while that list is unchanged.
const Submodel* find_ci(const Model& m, const std::string& name) {
  for (const auto& s : m.submodels)
    if (equals_ci(s.name, name)) return &s;
  return nullptr;
}

// An empty prefix matches every name.
bool starts_ci(const std::string& s, const std::string& p) {
  return s.size() >= p.size() && equals_ci(s.substr(0, p.size()), p);
}

}  // namespace

// r1 counts vehicles with animation rows but no main model, r2 cabs without a model, r3 names not
// found, and r4 and r5 "_on" and "_off" lamps in the wrong state. Works from the plan alone,
// before any file is written, and changes nothing in it but the read flags.
Findings expected_findings(Installation& inst) {
  Findings f;
  for (const Vehicle& v : inst.vehicles) {
    // Marked as read even if the vehicle has no animation rows to check.
    if (!v.main_name.empty() && v.main_model >= 0)
      inst.models[static_cast<std::size_t>(v.main_model)].read = true;
    if (!v.anim.empty()) {
      if (v.main_model < 0) {
        ++f.r1;
      } else {
        const Model& m = inst.models[static_cast<std::size_t>(v.main_model)];
        // One submodel that starts with the prefix is enough, so "KOLO01" satisfies "kolo". A
        // missing prefix counts once per row.
        for (const Row& a : v.anim) {
          bool found = false;
          for (const auto& s : m.submodels)
            if (starts_ci(s.name, a.name)) {
              found = true;
              break;
            }
          if (!found) ++f.r3;
        }
      }
    }
    // Both cabs are counted separately even if they name the same model, so one fault in a shared
    // model counts twice for the vehicle.
    for (int cab = 1; cab <= 2; ++cab) {
      const std::string& name = cab == 1 ? v.cab1_name : v.cab2_name;
      const int idx = cab == 1 ? v.cab1_model : v.cab2_model;
      // Compares the names as written: another letter case is still equal, but a "#" on only one
      // of them makes them differ.
      if (equals_ci(name, v.main_name)) continue;  // the default skips it
      // The prefix must stand at the very start of the written name; behind a folder such as
      // "modele\" it does not count.
      if (starts_ci(name, inst.skip_prefix)) continue;
      if (!name.empty() && idx >= 0) inst.models[static_cast<std::size_t>(idx)].read = true;
      if (v.moves.empty() && v.lamps.empty()) continue;
      // Counted once for the cab; its rows are not looked up, so a missing file adds no r3.
      if (name.empty() || idx < 0) {
        ++f.r2;
        continue;
      }
      const Model& m = inst.models[static_cast<std::size_t>(idx)];
      // True only without a binary form. A model that has both is treated as read from the binary,
      // where no lamp states are compared.
      const bool states = m.form == Form::text;
      for (const Row& mv : v.moves)
        if (!find_ci(m, mv.name)) ++f.r3;
      for (const Row& l : v.lamps) {
        // The two halves are looked up independently, so one lamp can add two findings.
        for (int off = 0; off < 2; ++off) {
          const Submodel* s = find_ci(m, l.name + (off ? "_off" : "_on"));
          if (!s) {
            ++f.r3;
            continue;
          }
          // A state of 0 means the model states nothing, which is no finding.
          if (!states || s->state == 0) continue;
          if (!off && s->state != '1') ++f.r4;
          if (off && s->state != '2') ++f.r5;
        }
      }
    }
  }
  return f;
}

}  // namespace bench
