// The vehicle definition scanner: which lines feed which table, and with what.

#include "analysis/mmd_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "analysis/mmd_scanner.h"
#include "byte_scan_paths.h"
#include "plain_rules.h"
#include "platform/line_cutter.h"
#include "test_support.h"

namespace kirsal {
namespace {

using test::cp;
using test::cp1250;
using test::FakeFileSystem;
using test::RecordingWarnings;

// Everything the scan gave, in one comparable line; with `zrodla`, each
// name and row followed by where it stands ("@3", "@a.inc:2").
std::string opis(const WpisyMmd& w, bool zrodla = false) {
  // Gives the place of an entry as text, or nothing unless `zrodla` asks for it. An empty name
  // from plik_zrodla stands for the vehicle's own file and leaves just the line, while an included
  // file puts its bare name in front. The folder is dropped here, so a test that cares about full
  // paths has to look at `pliki` itself.
  auto at = [&](const Zrodlo& z) {
    if (!zrodla) return std::string();
    const std::string& plik = w.plik_zrodla(z);
    return "@" + (plik.empty() ? "" : std::string(file_name_of(plik)) + ":") +
           std::to_string(z.linia);
  };
  // The tables come out in a fixed order: model names, moving parts, indicators, animation
  // prefixes. The string therefore keeps the order of rows inside one table but not between
  // tables, and a file with "i-l: l" before "r3: d mov 1" is still expected with ruch(r3:,d) in
  // front.
  std::string s;
  if (!w.model_glowny.empty()) s += "models=" + w.model_glowny + at(w.zrodlo_glownego) + ";";
  if (!w.model_kabiny1.empty()) s += "cab1=" + w.model_kabiny1 + at(w.zrodlo_kabiny1) + ";";
  if (!w.model_kabiny2.empty()) s += "cab2=" + w.model_kabiny2 + at(w.zrodlo_kabiny2) + ";";
  if (!w.model_kabiny0.empty()) s += "cab0=" + w.model_kabiny0 + at(w.zrodlo_kabiny0) + ";";
  // The cabs of a row, where they are not the usual 1 and 2: "[0]", "[2]", "[]".
  auto kabiny = [](std::uint8_t k) {
    // Cabs 1 and 2 together are what a row gets in a file without section lines, so that mask
    // prints as nothing and the expected strings need brackets only for other masks.
    if (k == (kKabina1 | kKabina2)) return std::string();
    std::string c = "[";
    // Goes through the three cab bits in rising order. A mask with only the bit of cab 0 gives
    // "[0]"; a mask with no bit set passes through the loop without adding a digit and gives "[]",
    // a row that belongs to no cab.
    for (int n = 0; n <= 2; ++n)
      if (k & kKabina(n)) c += static_cast<char>('0' + n);
    return c + "]";
  };
  for (const auto& r : w.wpisy_ruchu)
    s += "ruch(" + r.klucz + "," + r.nazwa + ")" + kabiny(r.kabiny) + at(r.zrodlo) + ";";
  // One indicator line makes two of these rows, so the expected character is printed with them:
  // '1' goes with the "_on" name and '2' with the "_off" name.
  for (const auto& r : w.wpisy_lampek)
    s += "lampka(" + r.klucz + "," + r.nazwa + "," + std::string(1, r.oczekiwany) + ")" +
         kabiny(r.kabiny) + at(r.zrodlo) + ";";
  // These rows carry no cab suffix, because an animation prefix does not depend on the section it
  // stands in.
  for (const auto& r : w.wpisy_anim)
    s += "anim(" + r.klucz + "," + r.prefiks + ")" + at(r.zrodlo) + ";";
  return s;
}

// The reference: the file's lines one by one through the line scanner, each
// with its number.
std::string opis_line_by_line(const std::string& bytes) {
  WpisyMmd w;
  // The scanner fills `w` as the lines come in, so `w` has to outlive it and is read only after
  // koniec().
  SkanerMmd skaner(w);
  std::uint64_t n = 0;
  // Numbers start at 1, because `n` goes up before it is used, and each line cut out takes one
  // even if it feeds nothing. Otherwise the places would drift away from those opis_read prints
  // for the same bytes.
  for (const std::string_view raw : test::plain_lines(bytes))
    skaner.linia(cp1250().decode(raw), Zrodlo{0, ++n});
  // Tells the scanner that no more lines follow. A block may still be open here, as with "models:
  // {" and "e4dcu.t3d" and no closing brace, and its name must count all the same.
  skaner.koniec();
  return opis(w, true);
}

// What the file reader gives for the same bytes.
std::string opis_read(const std::string& bytes) {
  // The bytes pass through the whole reader here, line cutting and code page included. Places are
  // switched on as in opis_line_by_line, so two results that differ only in a line number count as
  // different.
  FakeFileSystem fs;
  fs.add_file("/d/v.mmd", bytes);
  return opis(czytaj_wpisy_mmd(fs, cp1250(), "/d/v.mmd", nullptr), true);
}

struct ScanCase {
  const char* what;
  // Lines without their ends; run_cases adds the ends and changes the code page for the file form
  // only, while the scanner gets the text as it stands.
  std::vector<std::string> lines;
  std::string expected;
};

// Each case line by line, and as a vehicle file with CR LF line ends.
void run_cases(const std::vector<ScanCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs fresh entries and a fresh scanner, because the first name set, the current
    // cab section and an open block all carry over from one line to the next.
    WpisyMmd w;
    SkanerMmd skaner(w);
    std::string file;
    for (const auto& line : c.lines) {
      skaner.linia(line);
      // The reader decodes the file with cp1250(), so the text has to be put into that code page
      // first, or a name such as "Łódź.t3d" would not come back as itself.
      file += cp(line) + "\r\n";
    }
    skaner.koniec();
    // Both forms are held against the same written-out string and not against each other, so a
    // mistake common to the scanner and the reader still shows.
    EXPECT_EQ(opis(w), c.expected);
    FakeFileSystem fs;
    fs.add_file("/d/v.mmd", file);
    EXPECT_EQ(opis(czytaj_wpisy_mmd(fs, cp1250(), "/d/v.mmd", nullptr)), c.expected) << "as a file";
  }
}

// Outside a block the key may stand anywhere in the line, in any letter case, but the name is
// piece 1 whatever that piece is. Pieces end at blanks, tabs and semicolons: "xx models: body.t3d"
// splits into "xx", "models:" and "body.t3d", so the name becomes "models:". A line without a
// piece 1 sets nothing and leaves the name free for a later line; after that the first name set
// stays. "//" makes a comment only where nothing but blanks and tabs comes before it.
TEST(MmdScanner, ModelNames) {
  // "cab1model:" does not contain "models:", as it lacks the s, so a cab line leaves the main name
  // alone. The keys are tested independently, though: a line that holds both of them sets both
  // names to the same piece 1.
  run_cases({
      {"first models: line wins", {"models: body.t3d", "models: other.t3d"}, "models=body.t3d;"},
      {"comment line", {"// models: body.t3d"}, ""},
      {"comment after blanks and a tab", {" \t// models: body.t3d"}, ""},
      {"leading blanks and a semicolon", {"  ;models: body.t3d"}, "models=body.t3d;"},
      {"key anywhere, name is piece 1", {"xx models: body.t3d"}, "models=models:;"},
      {"key alone sets nothing", {"models:", "models: body.t3d"}, "models=body.t3d;"},
      {"keys in any case",
       {"Models: a.t3d", "CAB1MODEL: b.t3d", "cAb2MoDeL: c.t3d"},
       "models=a.t3d;cab1=b.t3d;cab2=c.t3d;"},
      {"cab1model: is not models:", {"cab1model: k.t3d"}, "cab1=k.t3d;"},
      {"both keys on one line", {"cab1model: k.t3d models:"}, "models=k.t3d;cab1=k.t3d;"},
      {"a later // has no meaning", {"models: a.t3d // stary"}, "models=a.t3d;"},
      {"// in the middle as piece 1", {"x // models: y"}, "models=//;"},
      {"tab between key and value", {"models:\tbody.t3d"}, "models=body.t3d;"},
      {"cab0model: names the machine room's model", {"cab0model: k0.t3d"}, "cab0=k0.t3d;"},
      {"empty and blank lines", {"", " ;\t ", "models: a.t3d"}, "models=a.t3d;"},
      {"each cab name once", {"cab2model: a.t3d", "cab2model: b.t3d"}, "cab2=a.t3d;"},
      {"Polish letters kept", {"models: Łódź.t3d"}, "models=Łódź.t3d;"},
  });
}

// A row needs "mov" or "rot", in any letter case, as a whole piece that is neither the first nor
// the last. The key is then piece 0 and the name piece 1, even where piece 1 is the word itself:
// "ruch1: mov drzwi_l 0" has "mov" at position 1 of 0 to 3, so the row is named "mov". "ruch1:
// drzwi_l mov" gives no row, because the word is the last piece.
TEST(MmdScanner, MovingParts) {
  run_cases({
      {"mov in the middle", {"ruch1: drzwi_l mov 0 1"}, "ruch(ruch1:,drzwi_l);"},
      {"mov as the last piece", {"ruch1: drzwi_l mov"}, ""},
      {"semicolons and ROT", {"ruch1:;drzwi_l;ROT;0"}, "ruch(ruch1:,drzwi_l);"},
      {"name is always piece 1", {"ruch1: mov drzwi_l 0"}, "ruch(ruch1:,mov);"},
      {"mov inside a word", {"ruch1: drzwi xmov 0"}, ""},
      {"rot after a tab", {"wycieraczka:\tw1\trot\t0.5"}, "ruch(wycieraczka:,w1);"},
      {"mov as piece 0 only", {"mov drzwi 0"}, ""},
      {"two moving lines keep their order", {"b: x rot 1", "a: y mov 1"}, "ruch(b:,x);ruch(a:,y);"},
      {"comment", {"//ruch1: drzwi_l mov 0 1"}, ""},
  });
}

// Piece 0 has to begin with "i-" in any letter case and end with a colon, and there must be a
// piece 1. In "i-lampa:x y" the colon sits inside piece 0, which ends in x, so nothing is added.
// "i-:" is enough for a key, with no letters between the dash and the colon. The test for moving
// parts runs independently of this one, so "i-x: lamp rot 1" feeds both tables.
TEST(MmdScanner, Indicators) {
  run_cases({
      {"two rows, on then off",
       {"i-lampa: kontrolka"},
       "lampka(i-lampa:,kontrolka_on,1);lampka(i-lampa:,kontrolka_off,2);"},
      {"key in capitals", {"I-lampa: x"}, "lampka(I-lampa:,x_on,1);lampka(I-lampa:,x_off,2);"},
      {"no colon at the end of piece 0", {"i-lampa x"}, ""},
      {"colon not at the end", {"i-lampa:x y"}, ""},
      {"shortest key", {"i-: x"}, "lampka(i-:,x_on,1);lampka(i-:,x_off,2);"},
      {"key alone", {"i-lampa:"}, ""},
      {"i- not at the start", {"xi-lampa: x"}, ""},
      {"indicator that also rotates",
       {"i-x: lamp rot 1"},
       "ruch(i-x:,lamp);lampka(i-x:,lamp_on,1);lampka(i-x:,lamp_off,2);"},
  });
}

// Piece 0 has to begin with "anim" and hold "prefix:" itself; a "prefix:" in a later piece, as in
// "animkolo: kolo prefix:", does not count. Nothing is needed between the two, so "animprefix:" is
// a key as well. Letter case is ignored for the test but kept in the row, and a "mov" in the
// middle of the same line adds a moving part too.
TEST(MmdScanner, AnimationPrefixes) {
  run_cases({
      {"anim...prefix:", {"animkoloprefix: kolo"}, "anim(animkoloprefix:,kolo);"},
      {"anim not at the start", {"koloanimprefix: kolo"}, ""},
      {"prefix: straight after anim", {"animprefix: k"}, "anim(animprefix:,k);"},
      {"any case", {"AnimKoloPrefix: Kolo"}, "anim(AnimKoloPrefix:,Kolo);"},
      {"no prefix: in piece 0", {"animkolo: kolo prefix:"}, ""},
      {"anim and mov on one line",
       {"animabcprefix: abc mov x"},
       "ruch(animabcprefix:,abc);anim(animabcprefix:,abc);"},
  });
}

// Block syntax: where piece 1 is exactly "{", the value is piece 2; with no
// piece 2 the line feeds nothing.
TEST(MmdScanner, BlockSyntax) {
  // In "ruch: drzwi { mov 1 }" the brace is piece 2, so the name is still piece 1, "drzwi". In
  // "{radio }" the brace is glued on and piece 1 is not exactly "{"; the brace is taken off and
  // "radio" is left. The two lines "models: {" and "models: body.t3d" join into the pieces
  // "models:", "{", "models:" and "body.t3d", so piece 2 makes the name "models:".
  run_cases({
      {"moving part in a block",
       {"mainctrl: { nastaw_jazdy rot 0.023 0.0 0.1 soundinc: a.wav sounddec: b.wav }"},
       "ruch(mainctrl:,nastaw_jazdy);"},
      {"moving part, brace alone", {"mainctrl: {"}, ""},
      {"indicator in a block",
       {"i-radio: { radio soundinc: [ x.wav y.wav ] }"},
       "lampka(i-radio:,radio_on,1);lampka(i-radio:,radio_off,2);"},
      {"indicator with a nested block",
       {"i-springbrakeactive: { i-ham_post_zal soundinc: { soundmain: s.wav range: 15 } }"},
       "lampka(i-springbrakeactive:,i-ham_post_zal_on,1);lampka(i-springbrakeactive:,i-ham_post_"
       "zal_off,2);"},
      {"indicator, brace alone", {"i-radio: {"}, ""},
      {"animation prefix in a block", {"animkoloprefix: { kolo }"}, "anim(animkoloprefix:,kolo);"},
      {"animation prefix, brace alone", {"animkoloprefix: {"}, ""},
      {"model name in a block", {"models: { e4dcu.t3d }"}, "models=e4dcu.t3d;"},
      {"model brace alone joins the next line",
       {"models: {", "models: body.t3d"},
       "models=models:;"},
      {"brace glued to the value: the rest is the value",
       {"i-radio: {radio }"},
       "lampka(i-radio:,radio_on,1);lampka(i-radio:,radio_off,2);"},
      {"brace as piece 2 changes nothing", {"ruch: drzwi { mov 1 }"}, "ruch(ruch:,drzwi);"},
      {"brace with semicolons and tabs",
       {"mainctrl:\t{;nastaw rot 1 }"},
       "ruch(mainctrl:,nastaw);"},
  });
}

// A line ending in a piece "{" runs on to the line whose piece "}" closes
// it, each piece "{" on the way opening one more, empty and comment lines
// left out.
TEST(MmdScanner, BlocksOverSeveralLines) {
  // The joined block is tested as one line, so it gives what its first pieces give. "ClockMhand
  // rot 0 0 0" on its own would be a row with key "ClockMhand" and name "rot"; joined to
  // "clock_seconds: {" it has "ClockMhand" as piece 2 and gives the right name. The cases end with
  // a line such as "r: y mov 1" to show where the block closed: if a nested "}" closed too much or
  // too little, a row would appear or go missing. "1}" is one piece and closes nothing.
  run_cases({
      {"one moving part, not a row named rot",
       {"clock_seconds: {", " ClockMhand rot 0 0 0", "}"},
       "ruch(clock_seconds:,ClockMhand);"},
      {"empty and comment lines inside are left out",
       {"i-radio: {", "", "// opis", "\tradio", "}"},
       "lampka(i-radio:,radio_on,1);lampka(i-radio:,radio_off,2);"},
      {"the lines of a block are not tested on their own",
       {"mainctrl: {", "nastaw rot 1", "door: { drzwi mov 1 }", "}", "drzwi2: d2 mov 1"},
       "ruch(mainctrl:,nastaw);ruch(drzwi2:,d2);"},
      {"a nested block ends at the } that closes it",
       {"i-x: {", "lampa", "soundinc: {", "soundmain: s.wav", "}", "}", "r: y mov 1"},
       "ruch(r:,y);lampka(i-x:,lampa_on,1);lampka(i-x:,lampa_off,2);"},
      {"the lines after a nested block are still the block's",
       {"mainctrl: {", "nastawnik rot 0 0 0", "soundinc: {", "soundmain: a.wav", "}",
        "wirnik rot 1 0 0", "}", "r: y mov 1"},
       "ruch(mainctrl:,nastawnik);ruch(r:,y);"},
      {"a block nested in the line that opens it",
       {"mainctrl: { nastawnik rot 1 soundinc: {", "soundmain: a.wav", "}", "wirnik rot 1", "}",
        "r: y mov 1"},
       "ruch(mainctrl:,nastawnik);ruch(r:,y);"},
      {"a one-line block inside",
       {"mainctrl: {", "n rot 1", "door: { d mov 1 }", "w rot 1", "}", "r: y mov 1"},
       "ruch(mainctrl:,n);ruch(r:,y);"},
      {"a block closed in the opening line leaves the last one open",
       {"a: { } b: {", "c mov 1", "}", "r: y mov 1"},
       "ruch(r:,y);"},
      {"open to the end of the file", {"models: {", "e4dcu.t3d"}, "models=e4dcu.t3d;"},
      {"a } glued to a piece does not end it",
       {"a: {", "x mov 1}", "y: z mov 1", "}"},
       "ruch(a:,x);"},
      {"a { that is not the last piece joins nothing", {"a: { x", "y: z mov 1"}, "ruch(y:,z);"},
      {"an empty block names nothing", {"i-puste: {", "}", "animpusteprefix: {}"}, ""},
      {"brace glued to the name", {"mainctrl: {nastawnik rot 1 }"}, "ruch(mainctrl:,nastawnik);"},
      {"a comment ending in { starts nothing", {"// a: {", "b: c mov 1"}, "ruch(b:,c);"},
      {"a model name over three lines", {"cab1model: {", "k.t3d", "}"}, "cab1=k.t3d;"},
      {"a brace alone on its line starts a block of its own",
       {"mainctrl:", "{", "n rot 1", "}"},
       "ruch({,n);"},
  });
}

// Rows go to the cabs whose section they stand in; cab 1 and cab 2 read on
// through later sections up to a cab 0 section.
TEST(MmdScanner, CabSections) {
  // Traced for the order 1, 2, 0: r1 stands in cab 1 only and gets [1], r2 comes after the cab 2
  // line while cab 1 still reads on and gets both, and r3 after the cab 0 line gets [0]. Row r0,
  // before the first section line, gets no cab at all, yet the same row in a file without sections
  // gets both, so its cabs depend on lines that come later. A section line takes effect before its
  // own row: "cab1definition: x mov 1" is already in cab 1.
  run_cases({
      {"no section line: cabs 1 and 2 get every row",
       {"r: a mov 1", "i-l: l"},
       "ruch(r:,a);lampka(i-l:,l_on,1);lampka(i-l:,l_off,2);"},
      {"the usual order 1, 2, 0",
       {"r0: a mov 1", "cab1definition:", "r1: b mov 1", "cab2definition:", "r2: c mov 1", "i-l: l",
        "cab0definition:", "r3: d mov 1"},
       "ruch(r0:,a)[];ruch(r1:,b)[1];ruch(r2:,c);ruch(r3:,d)[0];lampka(i-l:,l_on,1);"
       "lampka(i-l:,l_off,2);"},
      {"any case, cab 2 first",
       {"CAB2DEFINITION:", "r: a mov 1", "Cab1Definition:", "s: b mov 1",
        "cab0definition:", "t: c mov 1"},
       "ruch(r:,a)[2];ruch(s:,b);ruch(t:,c)[0];"},
      {"a cab without its section line gets nothing",
       {"cab2definition:", "r: a mov 1"},
       "ruch(r:,a)[2];"},
      {"a cab section after cab 0 ends it",
       {"cab0definition:", "r: a mov 1", "cab1definition:", "s: b mov 1"},
       "ruch(r:,a)[0];ruch(s:,b)[1];"},
      {"the section line's own row", {"cab1definition: x mov 1"}, "ruch(cab1definition:,x)[1];"},
      {"only as piece 0, whole",
       {"x cab1definition:", "cab1definition:x", "r: a mov 1"},
       "ruch(r:,a);"},
      {"a section line inside a block is none",
       {"a: {", "cab1definition:", "}", "r: b mov 1"},
       "ruch(r:,b);"},
      {"animation prefixes are not in sections",
       {"cab1definition:", "animkprefix: k"},
       "anim(animkprefix:,k);"},
      {"the first cab0model: line", {"cab0model: mr.t3d", "cab0model: other.t3d"}, "cab0=mr.t3d;"},
  });
}

// Included vehicle files, below the vehicle's folder: the files of a case and
// the vehicle /d/lok/v.mmd among them.
struct IncludeCase {
  const char* what;
  std::map<std::string, std::string> files;  // below /d/lok/, lines joined with CR LF
  std::string expected;
  // Empty by default, and IncludedFiles compares the whole list, so a case that leaves it out also
  // demands that the reader gives no warning.
  std::vector<std::string> warnings = {};
};

// An include runs from the word to "end", over as many lines as that takes. Its first piece, or
// the first of a "[ ]" set, is the file, and the rest are the values for (p1), (p2) and so on; a
// number past the last value gives "none". Inside an include "//" does start a comment in the
// middle of a line: "include czesc.inc // drzwi" followed by "drzwi // okno" leaves one value, so
// (p2) becomes "none".
TEST(MmdScanner, IncludedFiles) {
  std::map<std::string, std::string> chain = {{"v.mmd", "include d1.inc end"}};
  // The chain has 25 files, more than the depth allows, so it is the limit that stops it and not a
  // lack of files. d25.inc asks for d26.inc, which does not exist; getting that far would give a
  // warning, and the case expects none.
  for (int n = 1; n <= 25; ++n)
    chain["d" + std::to_string(n) + ".inc"] =
        "r" + std::to_string(n) + ": x mov 1\ninclude d" + std::to_string(n + 1) + ".inc end";
  std::string deep;
  // Each file of the chain adds its row before it includes the next, so a depth of 20 gives r1 to
  // r20 and nothing from d21.inc on.
  for (int n = 1; n <= 20; ++n) deep += "ruch(r" + std::to_string(n) + ":,x);";
  // Included lines are put in where the include stands, as if written there. A block opened before
  // it goes on through them, and a section begun in them holds after it: tpl.inc ends with the cab
  // 0 line, so "c: z mov 1" back in v.mmd gets [0]. Paths are taken from the vehicle's folder even
  // inside sub/a.inc, so "b.inc" is /d/lok/b.inc and not /d/lok/sub/b.inc. A missing file is
  // reported with the name of the file that asked for it.
  const std::vector<IncludeCase> cases = {
      {"parameters in place of (pN), none past the last",
       {{"v.mmd", "include czesc.inc drzwi okno end"},
        {"czesc.inc", "r1: (p1) mov 1\nr2: (P2) rot 1\nr3: (p3) mov 1"}},
       "ruch(r1:,drzwi);ruch(r2:,okno);ruch(r3:,none);"},
      {"over several lines, with comments",
       {{"v.mmd", "include czesc.inc // drzwi\n  drzwi // okno\nend\nr: x mov 1"},
        {"czesc.inc", "r1: (p1) mov 1\nr2: (p2) mov 1"}},
       "ruch(r1:,drzwi);ruch(r2:,none);ruch(r:,x);"},
      {"a set stands for its first file",
       {{"v.mmd", "include [ a.inc b.inc ] x end"},
        {"a.inc", "ra: (p1) mov 1"},
        {"b.inc", "rb: (p1) mov 1"}},
       "ruch(ra:,x);"},
      {"any case and either separator",
       {{"v.mmd", "INCLUDE czesci\\Drzwi.INC End"}, {"czesci/drzwi.inc", "r: d mov 1"}},
       "ruch(r:,d);"},
      {"nested ones are below the vehicle's folder too",
       {{"v.mmd", "include sub/a.inc end"},
        {"sub/a.inc", "include b.inc end"},
        {"b.inc", "rb: x mov 1"},
        {"sub/b.inc", "zle: y mov 1"}},
       "ruch(rb:,x);"},
      {"a parameter handed on",
       {{"v.mmd", "include a.inc drzwi end"},
        {"a.inc", "include b.inc (p1) end"},
        {"b.inc", "rb: (p1) mov 1"}},
       "ruch(rb:,drzwi);"},
      {"the template's sections go on after the include",
       {{"v.mmd", "include tpl.inc end\nc: z mov 1"},
        {"tpl.inc", "cab1definition:\na: x mov 1\ncab2definition:\nb: y mov 1\ncab0definition:"}},
       "ruch(a:,x)[1];ruch(b:,y);ruch(c:,z)[0];"},
      {"a block around an include",
       {{"v.mmd", "mainctrl: {\ninclude body.inc end\n}"}, {"body.inc", "nastaw rot 1"}},
       "ruch(mainctrl:,nastaw);"},
      {"what follows end stands after the included lines",
       {{"v.mmd", "include a.inc end r2: q mov 1"}, {"a.inc", "r1: p mov 1"}},
       "ruch(r1:,p);ruch(r2:,q);"},
      {"no end: the include runs to the end of the file",
       {{"v.mmd", "include a.inc x"}, {"a.inc", "r: (p1) mov 1"}},
       "ruch(r:,x);"},
      {"a file already being read is not read again",
       {{"v.mmd", "include a.inc end"},
        {"a.inc", "ra: x mov 1\ninclude a.inc end\ninclude v.mmd end"}},
       "ruch(ra:,x);"},
      {"a depth of 20 ends the chain", chain, deep},
      {"(pN) in the vehicle file itself stays",
       {{"v.mmd", "r: (p1) mov 1\ninclude end"}},
       "ruch(r:,(p1));"},
      {"not an include",
       {{"v.mmd", "// include a.inc end\nxinclude a.inc end\ninclude: a.inc end"},
        {"a.inc", "r: x mov 1"}},
       ""},
      {"a missing file adds nothing and warns",
       {{"v.mmd", "include brak.inc end\ninclude a.inc end"},
        {"a.inc", "include b.inc end\nr: x mov 1"}},
       "ruch(r:,x);",
       {"Brak pliku dołączanego w /d/lok/v.mmd: /d/lok/brak.inc",
        "Brak pliku dołączanego w /d/lok/a.inc: /d/lok/b.inc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem fs;
    for (const auto& [name, text] : c.files) {
      std::string bytes;
      for (char ch : text) bytes += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
      fs.add_file("/d/lok/" + name, bytes);
    }
    RecordingWarnings warnings;
    EXPECT_EQ(opis(czytaj_wpisy_mmd(fs, cp1250(), "/d/lok/v.mmd", &warnings)), c.expected);
    EXPECT_EQ(warnings.texts, c.warnings);
  }
}

// Where each name and row stands: its line, in the vehicle file or in the
// included file, named; a block at its first line; what follows "end" at
// that line.
TEST(MmdScanner, EachRowKnowsItsFileAndLine) {
  const std::vector<IncludeCase> cases = {
      {"lines of the vehicle file, those the masks read and those read one by one",
       {{"v.mmd",
         "// opis\nmodels: a.t3d\n\ncab1model: k.t3d\nr: x mov 1\nmainctrl: {\n  n rot 1\n}"
         "\ni-l: l\nanimkprefix: k"}},
       "models=a.t3d@2;cab1=k.t3d@4;ruch(r:,x)@5;ruch(mainctrl:,n)@6;lampka(i-l:,l_on,1)@9;"
       "lampka(i-l:,l_off,2)@9;anim(animkprefix:,k)@10;"},
      {"an included file's lines, and what follows end",
       {{"v.mmd", "r1: a mov 1\ninclude cz.inc\n  x end r2: b mov 1\nr3: c mov 1"},
        {"cz.inc", "\nrc: (p1) mov 1\ninclude dd.inc end"},
        {"dd.inc", "rd: d mov 1"}},
       "ruch(r1:,a)@1;ruch(rc:,x)@cz.inc:2;ruch(rd:,d)@dd.inc:1;ruch(r2:,b)@3;ruch(r3:,c)@4;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The places must not depend on the kind of line end, so each text is read once with CR LF and
    // once with LF alone.
    for (const char* end : {"\r\n", "\n"}) {
      FakeFileSystem fs;
      for (const auto& [name, text] : c.files) {
        std::string bytes;
        for (char ch : text) bytes += ch == '\n' ? std::string(end) : std::string(1, ch);
        fs.add_file("/d/lok/" + name, bytes);
      }
      const WpisyMmd w = czytaj_wpisy_mmd(fs, cp1250(), "/d/lok/v.mmd", nullptr);
      // The second character of "\r\n" is "\n", while that of "\n" is the closing zero, so end[1]
      // tells the two apart for the message.
      EXPECT_EQ(opis(w, true), c.expected) << (end[1] ? "CR LF" : "LF");
      // opis prints the bare file name, so a wrong folder would pass the comparison above; the
      // full paths are checked here.
      for (const auto& p : w.pliki) EXPECT_TRUE(p.starts_with("/d/lok/")) << p;
    }
  }
}

TEST(MmdScanner, AnIncludedFileThatCannotBeReadAddsNothing) {
  // The file may refuse to open, or open and then fail while being read. The outcome must be the
  // same both ways: no row from it, one warning with its path, and the vehicle's own lines after
  // the include still read.
  for (const bool open_fails : {true, false}) {
    SCOPED_TRACE(open_fails ? "cannot open" : "read fails");
    FakeFileSystem fs;
    fs.add_file("/d/lok/v.mmd", "include a.inc end\r\nr: x mov 1\r\n");
    fs.add_file("/d/lok/a.inc", "ra: y mov 1\r\n");
    (open_fails ? fs.cannot_open : fs.read_fails).insert("/d/lok/a.inc");
    RecordingWarnings warnings;
    EXPECT_EQ(opis(czytaj_wpisy_mmd(fs, cp1250(), "/d/lok/v.mmd", &warnings)), "ruch(r:,x);");
    EXPECT_EQ(warnings.texts, std::vector<std::string>{test::cannot_read("/d/lok/a.inc")});
  }
}

// Read line by line, a part that fails half way has added rows, a model
// name, a section, an open block and a nested part before it fails: all of
// it is taken back.
TEST(MmdScanner, AnIncludedFileThatFailsHalfWayAddsNothing) {
  // Each line here would leave a trace if it were not taken back. "inny.t3d" would win over the
  // later "glowny.t3d", the section line would take r0 out of both cabs and put r in cab 1 alone,
  // and the open "i-l: {" would swallow the rest of v.mmd.
  const std::string part =
      "ra: y mov 1\r\nmodels: inny.t3d\r\ncab1definition:\r\ninclude b.inc end\r\ni-l: {\r\n";
  FakeFileSystem fs;
  fs.add_file("/d/lok/v.mmd",
              "r0: a mov 1\r\ninclude a.inc end\r\nmodels: glowny.t3d\r\nr: x mov 1\r\n");
  fs.add_file("/d/lok/a.inc", part + "rz: z mov 1\r\n");
  fs.add_file("/d/lok/b.inc", "rb: b mov 1\r\n");
  // The failure falls four bytes into "rz: z mov 1", so every line of `part` comes whole before it
  // and there is something to take back.
  fs.read_fails_at["/d/lok/a.inc"] = part.size() + 4;
  RecordingWarnings warnings;
  const WpisyMmd w = czytaj_wpisy_mmd(fs, cp1250(), "/d/lok/v.mmd", &warnings);
  EXPECT_EQ(opis(w, true), "models=glowny.t3d@3;ruch(r0:,a)@1;ruch(r:,x)@4;");
  // A file left in the list without any row would not show in opis, so the list is checked by
  // itself.
  EXPECT_TRUE(w.pliki.empty());
  EXPECT_EQ(fs.opens["/d/lok/b.inc"], 1);  // the nested part was read, and taken back too
  EXPECT_EQ(warnings.texts, std::vector<std::string>{test::cannot_read("/d/lok/a.inc")});
}

// Lines fed one by one against one file read through czytaj_wpisy_mmd.
struct FileCase {
  const char* what;
  // The raw bytes of the file, line ends included; a text with Polish letters has to go through
  // cp() first.
  std::string bytes;
  std::string expected;
};

// The line ends are chosen for the file as a whole: with no CR in it, LF ends a line, and with a
// CR anywhere, only CR or CR LF does. In "\r\r" the second CR ends an empty line. A lone LF in a
// CR file does not split pieces either, so "k.t3d\nruch:" stays one piece and becomes both the cab
// 1 name and the name of a moving part, whose key is "cab1model:".
TEST(MmdScanner, FileLineEnds) {
  const std::vector<FileCase> cases = {
      {"CR LF", "models: a.t3d\r\ncab1model: k.t3d\r\nruch: x mov 1\r\n",
       "models=a.t3d;cab1=k.t3d;ruch(ruch:,x);"},
      {"lone CR", "models: a.t3d\rcab1model: k.t3d\rruch: x mov 1\r",
       "models=a.t3d;cab1=k.t3d;ruch(ruch:,x);"},
      {"LF only", "models: a.t3d\ncab1model: k.t3d\nruch: x mov 1\n",
       "models=a.t3d;cab1=k.t3d;ruch(ruch:,x);"},
      {"LF only, no end on the last line", "models: a.t3d\ni-l: x",
       "models=a.t3d;lampka(i-l:,x_on,1);lampka(i-l:,x_off,2);"},
      // One CR anywhere: a lone LF is an ordinary character, so the second
      // line runs on through "ruch:".
      {"CR LF with a lone LF inside", "models: a.t3d\r\ncab1model: k.t3d\nruch: x mov 1\r\n",
       "models=a.t3d;cab1=k.t3d\nruch:;ruch(cab1model:,k.t3d\nruch:);"},
      {"last line without a line end", "models: a.t3d\r\nanimkprefix: k",
       "models=a.t3d;anim(animkprefix:,k);"},
      {"CR LF and lone CR mixed", "models: a.t3d\r\rcab2model: c.t3d\r\n",
       "models=a.t3d;cab2=c.t3d;"},
      {"no keys at all", "[opis]\r\nmasa 80\r\n", ""},
      {"zero length", "", ""},
      {"code page", cp("models: łącznik.t3d\r\nruch: Żuraw mov 1\r\n"),
       "models=łącznik.t3d;ruch(ruch:,Żuraw);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem fs;
    fs.add_file("/d/lok/lok.mmd", c.bytes);
    RecordingWarnings warnings;
    EXPECT_EQ(opis(czytaj_wpisy_mmd(fs, cp1250(), "/d/lok/lok.mmd", &warnings)), c.expected);
    // A file of zero length or without any key is a file that was read, so it gives no entries and
    // no warning, unlike one that cannot be opened or read.
    EXPECT_TRUE(warnings.texts.empty());
  }
}

TEST(MmdScanner, UnreadableFileYieldsNoEntriesAndAWarning) {
  const std::string path = "/d/lok/lok.mmd";
  // Both kinds of failure give the same result as each other: the lines in the file count for
  // nothing, and a single warning names the path.
  for (const bool open_fails : {true, false}) {
    SCOPED_TRACE(open_fails ? "cannot open" : "read fails");
    FakeFileSystem fs;
    fs.add_file(path, "models: a.t3d\r\nruch: x mov 1\r\n");
    (open_fails ? fs.cannot_open : fs.read_fails).insert(path);
    RecordingWarnings warnings;
    EXPECT_EQ(opis(czytaj_wpisy_mmd(fs, cp1250(), path, &warnings)), "");
    EXPECT_EQ(warnings.texts, std::vector<std::string>{test::cannot_read("/d/lok/lok.mmd")});
  }
}

// A run reads its vehicle files one after another into the same entries: each
// file gives what it gives read alone, nothing of the file before it. The
// long keys and names are held in the heap, whose strings go from one file's
// rows to the next one's.
TEST(MmdScanner, EntriesReadIntoUsedStorageHoldOnlyTheNextFile) {
  FakeFileSystem fs;
  fs.add_file("/d/a.mmd",
              "models: a.t3d\r\ncab1model: k1.t3d\r\ncab2model: k2.t3d\r\ncab0model: k0.t3d\r\n"
              "drzwi: d1 mov 1\r\ni-lampa: l\r\nanimkprefix: kolo\r\n"
              "drzwi_przednie_lewe: drzwi_przednie_lewe_ruch rot 1\r\n"
              "i-lampa_sygnalowa_gorna: lampa_sygnalowa_gorna_czola\r\n"
              "animwindowprefix: okno_maszynisty_lewe\r\n");
  // The last literal is cut in two after "\xb9" because the next letter, c, is a hex digit:
  // written in one piece, the escape would take it in as well. The bytes are given directly in the
  // code page, so this text does not go through cp().
  fs.add_file("/d/b.mmd",
              "cab2model: inna.t3d\r\nokno: o1 rot 2\r\n"
              "wycieraczka_szyby_czolowej_lewej: wycieraczka_szyby_czolowej_lewej_ramie_dolne "
              "rot 3\r\ni-l: \xb3\xb9"
              "czniki_kabiny_pierwszej_pulpitu_glownego\r\n");
  fs.add_file("/d/pusty.mmd", "");
  fs.add_file("/d/zly.mmd", "models: z.t3d\r\n");
  // zly.mmd holds a model name, but reading it fails, so nothing of it may appear.
  fs.read_fails.insert("/d/zly.mmd");
  // Lives across all the rounds, so each file is read into storage that the one before it has
  // filled.
  WpisyMmd used;
  // a.mmd fills every name and every table, and it comes right before each file that has less.
  // b.mmd has no main, cab 1 or cab 0 model and no animation prefix, zly.mmd fails and pusty.mmd
  // is empty, so anything left over from a.mmd would show. A failed read has to clear the old
  // entries just as a good one does.
  for (const char* path :
       {"/d/a.mmd", "/d/b.mmd", "/d/a.mmd", "/d/zly.mmd", "/d/a.mmd", "/d/pusty.mmd"}) {
    SCOPED_TRACE(path);
    RecordingWarnings alone_warnings, used_warnings;
    const std::string alone = opis(czytaj_wpisy_mmd(fs, cp1250(), path, &alone_warnings));
    czytaj_wpisy_mmd(fs, cp1250(), path, &used_warnings, used);
    EXPECT_EQ(opis(used), alone);
    EXPECT_EQ(used_warnings.texts, alone_warnings.texts);
  }
  // Inside the loop both sides come from the reader; here the result for the empty file is written
  // out, so the two cannot be wrong in the same way.
  EXPECT_EQ(opis(used), "");
}

TEST(MmdScanner, TablesGrowBeyondAThousandRows) {
  std::string bytes;
  // Puts the number in twice, once in the key and once in the name, so add("r", 7, ": d", " mov
  // 1\r\n") writes "r7: d7 mov 1" and a row out of its place is seen by its name.
  auto add = [&bytes](const char* a, int i, const char* b, const char* c) {
    bytes.append(a).append(std::to_string(i)).append(b).append(std::to_string(i)).append(c);
  };
  for (int i = 1; i <= 1500; ++i) add("r", i, ": d", " mov 1\r\n");
  for (int i = 1; i <= 700; ++i) add("i-l", i, ": k", "\r\n");
  for (int i = 1; i <= 1200; ++i) add("anim", i, "prefix: p", "\r\n");
  FakeFileSystem fs;
  fs.add_file("/d/v.mmd", bytes);
  const WpisyMmd w = czytaj_wpisy_mmd(fs, cp1250(), "/d/v.mmd", nullptr);
  // The size is asserted and not just expected, because back() on an empty table is undefined; a
  // wrong size ends the test before that.
  ASSERT_EQ(w.wpisy_ruchu.size(), 1500u);
  EXPECT_EQ(w.wpisy_ruchu.back().nazwa, "d1500");
  ASSERT_EQ(w.wpisy_lampek.size(), 1400u);
  EXPECT_EQ(w.wpisy_lampek.back().nazwa, "k700_off");
  // Each indicator takes two rows, so number i stands at 2(i - 1) and the row after it. Row 1000
  // is the first of the pair for i = 501, which is "k501_on".
  EXPECT_EQ(w.wpisy_lampek[1000].nazwa, "k501_on");
  ASSERT_EQ(w.wpisy_anim.size(), 1200u);
  EXPECT_EQ(w.wpisy_anim.back().prefiks, "p1200");
}

// A vehicle file too big to read in one piece is read line by line, with the
// same tests.
TEST(MmdScanner, AVehicleFileOverSixteenMegabytesGivesTheSameEntries) {
  std::string bytes = "models: a.t3d\r\n";
  // The "rotor" at the end holds the letters "rot" but is not that word as a whole piece, so none
  // of the many filler lines may add a row.
  const std::string filler = "table1: 1.0 2.0 3.0 4.0 5.0 6.0 7.0 8.0 9.0 rotor\r\n";
  while (bytes.size() < (17u << 20)) bytes += filler;
  // One key stands before the filler and these after it, so both ends of the file have to be read.
  // The lines also bring capitals, tabs and a last line without an end.
  bytes += "drzwi: d1 ROT 1\r\n\ti-l:\tlampa\r\nanimkprefix: kolo";
  FakeFileSystem fs;
  fs.add_file("/d/v.mmd", bytes);
  EXPECT_EQ(opis(czytaj_wpisy_mmd(fs, cp1250(), "/d/v.mmd", nullptr)),
            "models=a.t3d;ruch(drzwi:,d1);lampka(i-l:,lampa_on,1);lampka(i-l:,lampa_off,2);"
            "anim(animkprefix:,kolo);");
}

// The scanner looks only at lines that may feed a test, found on masks of the
// bytes, and reads blocks and sections line by line only where a file may
// hold them; line by line, every line through the tests, blocks joined and
// sections read, must give the same entries, wherever the keys and line ends
// fall, on every scanner path.
class MmdScannerPaths : public test::OnEveryByteScanPath {};
// Runs each test of the class once for every scanner path, under the path's name, so a failure
// shows which path differs.
INSTANTIATE_TEST_SUITE_P(Paths, MmdScannerPaths, test::kEveryByteScanPath, test::path_name);

TEST_P(MmdScannerPaths, SameEntriesAsLineByLine) {
  // Besides whole keys the list has parts that make a word only when they fall together, such as
  // "mo" and "v" or "rO" and "T", and near misses such as "{x". "Include:" and "includex" look
  // like an include but are not the bare word, so no file made here asks for another one, which
  // opis_line_by_line could not follow.
  const std::vector<std::string> pieces = {"models:",
                                           "cab1model:",
                                           "Cab2Model:",
                                           "mov",
                                           "MOV",
                                           "rot",
                                           "Rot",
                                           "mo",
                                           "ro",
                                           "m",
                                           "r",
                                           "o",
                                           "i-",
                                           "I-l:",
                                           "anim",
                                           "ANIM",
                                           "prefix:",
                                           "x",
                                           "{",
                                           ":",
                                           " ",
                                           "  ",
                                           "\t",
                                           ";",
                                           "//",
                                           "\n",
                                           "\r",
                                           "\r\n",
                                           "ł",
                                           "abcdefghijklmno",
                                           "AnimWheelsOfTheBogieprefix:",
                                           "i-long_indicator_name:",
                                           "v",
                                           "T",
                                           "del",
                                           "dEL",
                                           "Mo",
                                           "rO",
                                           "#",
                                           std::string(70, 'x'),
                                           "}",
                                           "{x",
                                           "cab1definition:",
                                           "CAB2DEFINITION:",
                                           "cab0definition:",
                                           "cab0model:",
                                           "cab",
                                           "Include:",
                                           "includex"};
  // A fixed seed, with plain remainders in place of a library distribution, gives the same files
  // on every platform, so a failure can be repeated from its number.
  std::mt19937 rng(7);
  for (int n = 0; n < 3000; ++n) {
    std::string bytes;
    // From 0 to 79 pieces, so an empty file comes up as well.
    const int count = static_cast<int>(rng() % 80);
    // A single CR makes LF an ordinary character for the whole file. With so many pieces to pick,
    // files without one would be rare, so every third file has its CR and CR LF pieces turned into
    // LF.
    const bool lf_only = n % 3 == 0;
    for (int k = 0; k < count; ++k) {
      std::string piece = pieces[rng() % pieces.size()];
      if (lf_only && piece.find('\r') != std::string::npos) piece = "\n";
      bytes += cp(piece);
    }
    // Stops at the first file that differs; `n` says which one. Places are part of both strings,
    // so the line numbers are compared too.
    ASSERT_EQ(opis_read(bytes), opis_line_by_line(bytes)) << n;
  }
}

// A line longer than the line cutter holds is looked at up to where it is
// cut, wherever that cut falls: in the blanks before the first piece, in a
// letter pair, just after a brace or just before one.
TEST_P(MmdScannerPaths, LongLinesAsLineByLine) {
  const std::size_t held = kLongestHeld;
  const std::string pad(held, 'x'), blanks(held, ' ');
  // The lengths put the cut at a chosen character. "r: x " is 5 long, so with pad.substr(7) it
  // makes held - 2; in " ro" the r is then character held and the o is one past it. The same start
  // with " { y" has its brace at exactly held, and with pad.substr(6) the brace falls one past.
  // "models: " is 8 long, so pad.substr(8) fills the line to held and pad.substr(7) goes over by
  // one.
  const std::vector<std::string> long_lines = {
      blanks + "i-a: x",
      blanks.substr(3) + "i-a: x",
      blanks.substr(5) + "i-a: x",
      "i-a: x" + blanks + "mov 1",
      "r: x " + pad.substr(7) + " ro",
      "r: x " + pad.substr(8) + " rot 1",
      "r: x " + pad.substr(7) + " {",
      "r: x " + pad.substr(7) + " { y",
      "r: x " + pad.substr(6) + " { y",
      "r: x " + pad + " {",
      "models: " + pad.substr(8),
      "models: " + pad.substr(7),
      blanks + "include a.inc end",
      pad + " cab1definition:",
  };
  // These lines show whether the long one opened a block. If it did, the first two belong to it
  // and "}" closes it; if not, "n rot 1" and "i-b: c" give rows of their own. "r2: d mov 1" stands
  // outside the block either way.
  const std::vector<std::string> after = {"n rot 1", "i-b: c", "}", "r2: d mov 1"};
  auto check = [](const std::string& bytes, const std::string& what) {
    EXPECT_EQ(opis_read(bytes), opis_line_by_line(bytes)) << what;
  };
  for (const char* end : {"\r\n", "\n"}) {
    std::string all;  // every case in one file, over several reads
    for (std::size_t k = 0; k < long_lines.size(); ++k) {
      std::string bytes = long_lines[k] + end;
      for (const auto& line : after) bytes += line + end;
      check(bytes, std::to_string(k) + (end[0] == '\r' ? " CR LF" : " LF"));
      // The long line by itself, with no line end and nothing after it, so the end of the file has
      // to finish it and any block it opened.
      check(bytes.substr(0, long_lines[k].size()), std::to_string(k) + " alone");
      all += bytes;
    }
    check(all, "all");
  }
}

}  // namespace
}  // namespace kirsal
