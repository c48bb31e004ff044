/*
 * Builds the contents of benchmark input files from plain descriptions: a vehicle's text, a text
 * model and a binary model. Each builder seeds its own generator from the description's seed and
 * draws from it in a fixed order, so an added or moved draw changes what is drawn after it. The
 * vehicle text and the binary model are returned in memory, while the text model goes to disk in
 * pieces. For binary models, sizes are settled first, and both the layout query and the byte
 * builder work from those same sizes, so they agree without the query building a file.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "installation.h"

namespace bench {

namespace {

// Text is put together with CRLF throughout; where lf_only is set, the '\r' characters are erased
// afterwards, so code that adds text need not look at that flag.
const char* const kCrLf = "\r\n";

// snprintf returns the length the full text needs, so the number must fit in 31 characters.
// Callers stay within 1000 either way and ask for at most four decimals.
void num(std::string& out, double v, int decimals) {
  char b[32];
  const int n = std::snprintf(b, sizeof b, "%.*f", decimals, v);
  out.append(b, static_cast<std::size_t>(n));
}

// How an author separates the pieces of a line; all of them clean up to
// single spaces.
const char* separator(Rng& r) {
  // One draw is compared with running totals: 80% a space, 10% a tab, 5% a semicolon with a space,
  // 5% two spaces.
  const double u = r.unit();
  if (u < 0.80) return " ";
  if (u < 0.90) return "\t";
  if (u < 0.95) return "; ";
  return "  ";
}

// Braced lists are evaluated left to right, so draws made inside the pieces happen in written
// order, and before the draws here for the indent and separators. About one line in twenty starts
// with two spaces or a tab.
void line(std::string& out, Rng& r, std::initializer_list<std::string> pieces) {
  if (r.chance(0.05)) out += r.chance(0.5) ? "  " : "\t";
  bool first = true;
  for (const auto& p : pieces) {
    if (!first) out += separator(r);
    out += p;
    first = false;
  }
  out += kCrLf;
}

// Maps a draw from 0..1 onto -range..range: 0.75 with range 2 gives "1.000". The group is joined
// by single spaces and passed to line() as one piece, so the varied separators never fall inside
// it.
std::string numbers(Rng& r, int count, double range) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    if (i) s += ' ';
    num(s, (r.unit() * 2 - 1) * range, 3);
  }
  return s;
}

// Lines the checker passes over: physics, sounds, lights, couplers, comments.
void filler(std::string& out, Rng& r, long count) {
  // The moduli used below (12, 14, 31 and 6) are the lengths of these tables written out by hand;
  // change a table and its modulus together.
  static const char* const kSounds[] = {
      "engine",     "ventilator", "transmission",    "brake",     "horn1",    "horn2",
      "compressor", "converter",  "departuresignal", "doorclose", "dooropen", "relay"};
  static const char* const kParams[] = {
      "Param.",    "Load:",  "Dimensions:", "Wheels:", "Brake:", "Doors:",  "BuffCoupl.",
      "TurboPos:", "Cntrl.", "Security:",   "Light:",  "Power:", "Engine:", "Switches:"};
  static const char* const kWords[] = {"M",
                                       "Mred",
                                       "Vmax",
                                       "PWR",
                                       "SandCap",
                                       "HeatingP",
                                       "LightP",
                                       "L",
                                       "H",
                                       "W",
                                       "Cx",
                                       "Floor",
                                       "D",
                                       "Ad",
                                       "Tracking",
                                       "NBpA",
                                       "MBF",
                                       "Size",
                                       "MaxBrakePress",
                                       "BCN",
                                       "BCR",
                                       "BCD",
                                       "BCM",
                                       "BCS",
                                       "HiPP",
                                       "LoPP",
                                       "CompressorSpeed",
                                       "Vol",
                                       "Ftmax",
                                       "Fmax",
                                       "Rmax"};
  for (long i = 0; i < count; ++i) {
    // Shares by running total: 8% comments, 4% blank lines, 33% parameter lines, 25% sounds, 15%
    // tables, 15% lights. Each pass writes exactly one line.
    const double u = r.unit();
    if (u < 0.08) {
      out += "// ";
      // The literals are split after some hex escapes because an escape takes in every hex digit
      // that follows: "\xb3" directly before an 'a' would be read as one longer escape.
      static const char* const kNotes[] = {"poprawione parametry hamulca",
                                           "wartosci z dokumentacji DTR",
                                           "d\xbcwi\xea"
                                           "k silnika nagrany na postoju",
                                           "\x9cwiat\xb3"
                                           "a wg instrukcji",
                                           "TODO: sprawdzi\xe6 po\xb3o\xbf"
                                           "enie pantografu",
                                           "wersja z 2019 roku"};
      out += kNotes[r.next() % 6];
      out += kCrLf;
    } else if (u < 0.12) {
      out += kCrLf;
    } else if (u < 0.45) {
      std::string s = kParams[r.next() % 14];
      const long n = r.between(3, 12);
      // Bit w stands for kWords[w], so the table may not outgrow 32 entries. A repeated draw is
      // skipped and not replaced, which makes n an upper limit: draws 5, 5, 9 give two keys.
      std::uint32_t used = 0;  // each key once per line
      for (long k = 0; k < n; ++k) {
        const std::uint64_t w = r.next() % 31;
        if (used & (1u << w)) continue;
        used |= 1u << w;
        s += ' ';
        s += kWords[w];
        s += '=';
        num(s, r.unit() * 1000, r.chance(0.5) ? 0 : 2);
      }
      line(out, r, {s});
    } else if (u < 0.70) {
      std::string f =
          std::string(kSounds[r.next() % 12]) + std::to_string(r.between(1, 4)) + ".wav";
      line(out, r,
           {std::string(kSounds[r.next() % 12]) + ":", f,
            numbers(r, static_cast<int>(r.between(1, 4)), 2)});
    } else if (u < 0.85) {
      line(out, r,
           {"table" + std::to_string(r.between(1, 40)) + ":",
            numbers(r, static_cast<int>(r.between(4, 10)), 100)});
    } else {
      line(out, r,
           {"light" + std::to_string(r.between(1, 12)) + ":", std::to_string(r.between(0, 8)),
            std::to_string(r.between(0, 8)), std::to_string(r.between(0, 8))});
    }
  }
}

// 70% rotations; the spelling is drawn separately, 85% lower case, 10% upper case and 5%
// capitalised, so a reader has to ignore case.
std::string motion(Rng& r) {
  const bool rot = r.chance(0.7);
  const double u = r.unit();
  if (u < 0.85) return rot ? "rot" : "mov";
  if (u < 0.95) return rot ? "ROT" : "MOV";
  return rot ? "Rot" : "Mov";
}

}  // namespace

std::string vehicle_file_text(const Vehicle& v) {
  Rng r(mix(v.seed, 77));
  std::string out;
  out.reserve(32 * 1024);
  out += "// Plik pojazdu ";
  out += v.file;
  out += kCrLf;
  out +=
      "// Definicja fizyki, d\xbcwi\xea"
      "k\xf3w i modeli; nie zmienia\xe6 bez potrzeby";
  out += kCrLf;
  filler(out, r, r.between(40, 160));

  // A commented-out model line placed before the real one; taking it for an entry would yield the
  // wrong model name.
  if (r.chance(0.1)) out += "//models: stary_model.t3d\r\n";
  if (!v.main_name.empty()) line(out, r, {"models:", v.main_name, "tekstura.dds"});
  if (r.chance(0.1))
    line(out, r, {"lowpolymodels:", "lod_" + std::to_string(r.between(1, 3)) + ".t3d"});
  filler(out, r, r.between(0, 6));
  if (!v.cab1_name.empty()) line(out, r, {"cab1model:", v.cab1_name});
  if (!v.cab2_name.empty()) line(out, r, {"cab2model:", v.cab2_name});
  filler(out, r, r.between(5, 30));

  for (const Row& a : v.anim) line(out, r, {a.key, a.name});
  filler(out, r, r.between(5, 40));

  // The index only varies the sound names in block syntax: row 7 gets klik2.wav and klak1.wav.
  // Braces are pieces of their own, so any separator can stand next to them.
  for (std::size_t i = 0; i < v.moves.size(); ++i) {
    const Row& m = v.moves[i];
    if (v.block)
      line(out, r,
           {m.key, "{", m.name, motion(r), numbers(r, 3, 1),
            "soundinc:", "klik" + std::to_string(i % 5) + ".wav",
            "sounddec:", "klak" + std::to_string(i % 3) + ".wav", "}"});
    else
      line(out, r, {m.key, m.name, motion(r), numbers(r, static_cast<int>(r.between(1, 6)), 2)});
    if (r.chance(0.1)) filler(out, r, r.between(1, 4));
  }
  filler(out, r, r.between(2, 20));
  for (const Row& l : v.lamps) {
    if (v.block)
      line(out, r, {l.key, "{", l.name, "soundinc:", "[", "bzyk1.wav", "bzyk2.wav", "]", "}"});
    else if (r.chance(0.3))
      line(out, r, {l.key, l.name, std::to_string(r.between(0, 3))});
    else
      line(out, r, {l.key, l.name});
  }
  filler(out, r, r.between(40, 200));
  // Three files in ten have no END line and simply stop after the last filler.
  if (r.chance(0.7)) out += "END\r\n";
  if (v.lf_only) std::erase(out, '\r');
  return out;
}

namespace {

// Short vertex lines, shared by every model: building them costs more than
// copying them.
const std::vector<std::string>& vertex_pool() {
  // Built once, on first use, from a constant seed, so the pool does not depend on which model is
  // written first.
  static const std::vector<std::string> pool = [] {
    std::vector<std::string> p;
    Rng r(12345);
    for (int i = 0; i < 8192; ++i) {
      std::string s;
      const double u = r.unit();
      // 40% of the lines have three numbers, 30% six and 30% eight. The first three reach 12
      // either way with four decimals; the fourth to sixth are an exact 0, 1 or -1 half of the
      // time.
      const int count = u < 0.4 ? 3 : (u < 0.7 ? 6 : 8);
      for (int k = 0; k < count; ++k) {
        if (k) s += ' ';
        if (k >= 3 && k < 6 && r.chance(0.5))
          s += r.chance(0.5) ? "0" : (r.chance(0.5) ? "1" : "-1");
        else
          num(s, (r.unit() * 2 - 1) * (k < 3 ? 12.0 : 1.0), k < 3 ? 4 : 3);
      }
      s += kCrLf;
      p.push_back(std::move(s));
    }
    return p;
  }();
  return pool;
}

}  // namespace

std::uint64_t write_text_model(const Model& m, const std::string& path) {
  // Binary mode keeps the C library from translating line ends, so the bytes on disk are those
  // counted in written.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  const auto& pool = vertex_pool();
  Rng r(mix(m.seed, 91));
  std::string out;
  out.reserve(1 << 20);
  std::uint64_t written = 0;
  // Carriage returns go before the write, so the returned total is the real file size. The vertex
  // budget below still counts them, which leaves an lf_only file smaller than text_size.
  auto flush = [&] {
    if (m.lf_only) std::erase(out, '\r');
    if (std::fwrite(out.data(), 1, out.size(), f) != out.size())
      throw std::runtime_error("short write " + path);
    written += out.size();
    out.clear();
  };
  const bool up = m.upper_keys;
  out += "// Model ";
  out += m.stem;
  out += "\r\n// Wyeksportowany z edytora; jednostki w metrach\r\n\r\n";
  // An equal share for each submodel; the max avoids dividing by zero when there are none.
  const std::uint64_t per_submodel = m.text_size / std::max<std::size_t>(1, m.submodels.size());
  for (std::size_t i = 0; i < m.submodels.size(); ++i) {
    const Submodel& s = m.submodels[i];
    const std::size_t start = out.size();
    // One submodel in fifty is preceded by a commented-out name and light key, which belong to no
    // entry in m.submodels.
    if (r.chance(0.02)) {
      out += up ? "//Name: usuniety_" : "//name: usuniety_";
      out += std::to_string(i);
      out += up ? "\r\n//SelfIllum: true\r\n" : "\r\n//selfillum: true\r\n";
    }
    out += up ? "Parent: " : "parent: ";
    // The first submodel has no predecessor to name, so i == 0 must be tested before i - 1 is
    // used.
    out += i == 0 || r.chance(0.3) ? std::string("none") : m.submodels[i - 1].name;
    out += up ? "\r\nType: Mesh\r\n" : "\r\ntype: mesh\r\n";
    out += up ? "Name:" : "name:";
    out += r.chance(0.1) ? "\t" : " ";
    out += s.name;
    out += up ? "\r\nAnim: false\r\nAmbient: 160 160 160\r\nDiffuse: 200 200 200\r\nSpecular: 255 "
                "255 255\r\n"
              : "\r\nanim: false\r\nambient: 160 160 160\r\ndiffuse: 200 200 200\r\nspecular: 255 "
                "255 255\r\n";
    // A zero state writes no key at all, '1' writes true and any other value false.
    if (s.state) {
      out += up ? "SelfIllum: " : "selfillum: ";
      const bool on = s.state == '1';
      out += up ? (on ? "True" : "False") : (on ? "true" : "false");
      out += kCrLf;
    }
    out += up ? "Wire: false\r\nWireSize: 1\r\nOpacity: 100\r\nMap: "
              : "wire: false\r\nwiresize: 1\r\nopacity: 100\r\nmap: ";
    out += m.stem;
    out += '_';
    out += std::to_string(i % 7);
    out += ".dds\r\n";
    out += up ? "MaxDistance: -1\r\nMinDistance: 0\r\nTransform:\r\n"
              : "maxdistance: -1\r\nmindistance: 0\r\ntransform:\r\n";
    out += "1 0 0 0\r\n0 1 0 0\r\n0 0 1 0\r\n";
    out += numbers(r, 3, 5);
    out += " 1\r\n";
    // Bytes already spent on this submodel. With a share of 250000 and a head of 400, 249536
    // remain for vertices; the 64 held back cover the count and end lines, which take 24
    // characters plus the count's digits.
    const std::size_t head = out.size() - start;
    // Vertex lines until the submodel's share of the size is used up.
    std::uint64_t budget = per_submodel > head + 64 ? per_submodel - head - 64 : 0;
    // Collected apart from out because the count has to be written before the lines it counts.
    std::string verts;
    long count = 0;
    while (budget > 0) {
      const std::string& v = pool[r.next() % pool.size()];
      verts += v;
      ++count;
      // The last line may be longer than what is left; the unsigned budget stops at 0 instead of
      // wrapping round.
      budget = budget > v.size() ? budget - v.size() : 0;
    }
    out += up ? "NumVerts: " : "numverts: ";
    out += std::to_string(count);
    out += kCrLf;
    out += verts;
    out += up ? "EndModel\r\n\r\n" : "endmodel\r\n\r\n";
    // Flushing only between submodels keeps start valid, since flush() empties out.
    if (out.size() >= (1 << 20)) flush();
  }
  flush();
  // Buffered bytes may reach the disk only at close, so a failure here means an incomplete file.
  if (std::fclose(f) != 0) throw std::runtime_error("cannot close " + path);
  return written;
}

namespace {

struct Parts {
  std::uint64_t sub = 0, vnt = 0, tex = 0, nam = 0;  // whole chunks with their 8-byte heads
  std::vector<std::string> textures;
};

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
std::uint64_t pad4(std::uint64_t n) { return (n + 3) & ~std::uint64_t(3); }

Parts parts_of(const Model& m) {
  Parts p;
  const std::size_t n = m.submodels.size();
  p.sub = 8 + n * 256;
  // One texture for every started group of 20 submodels, counting from zero: 19 submodels give
  // one, 45 give three.
  for (std::size_t k = 0; k <= n / 20; ++k)
    p.textures.push_back("tekstury\\" + m.stem + "_" + std::to_string(k) + ".dds");
  std::uint64_t tex = 0;
  for (const auto& t : p.textures) tex += t.size() + 1;
  p.tex = 8 + pad4(tex);
  std::uint64_t nam = 0;
  for (const auto& s : m.submodels) nam += s.name.size() + 1;
  // Names totalling 10 bytes with their NULs become 13 and are padded to 16, leaving six extra
  // zeros; a total of 9 gives 12 and exactly three.
  p.nam = 8 + pad4(nam + 3);  // at least three more NULs end the list
  const std::uint64_t fixed = 8 + p.sub + p.tex + p.nam + 8;
  // Vertex data takes whatever the other chunks leave of binary_size, but at least 4096 bytes, so
  // a small target is exceeded. Comparing before subtracting keeps the unsigned difference from
  // wrapping. Rounding down to 32 turns 8010 into 8000.
  std::uint64_t data = m.binary_size > fixed + 4096 ? m.binary_size - fixed : 4096;
  data -= data % 32;
  if (!m.names_early) {
    // A marker cut by a 30000-byte block boundary is never found; real files
    // do not do that often enough to matter here.
    const std::uint64_t marker = 8 + p.sub + 8 + data + p.tex;
    // The four marker bytes still fit in a block at offset 29996, but not at 29997 to 29999.
    // Another 32 bytes move 29997 to offset 29 of the next block and keep the data a multiple of
    // 32.
    if (marker % 30000 > 29996) data += 32;
  }
  p.vnt = 8 + data;
  return p;
}

// Writes four id bytes, then the size with its lowest byte first whatever the host's byte order:
// 776 becomes 08 03 00 00. The size counts this head too and must fit in 32 bits.
void put_chunk_head(std::vector<unsigned char>& b, const char* id, std::uint64_t size) {
  b.insert(b.end(), id, id + 4);
  const auto s = static_cast<std::uint32_t>(size);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(s >> (8 * i)));
}

// Random bytes that never spell the names marker: no letter of "nam" in either case.
void put_noise(std::vector<unsigned char>& b, std::uint64_t n, Rng& r) {
  static const std::array<unsigned char, 256> safe = [] {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const int c = i;
      const bool bad = c == 'n' || c == 'N' || c == 'a' || c == 'A' || c == 'm' || c == 'M';
      // Flipping bit 0x10 turns the six letters into other characters, 'n' into '~' and 'a' into
      // 'q', none of which is one of the six.
      t[static_cast<std::size_t>(i)] = static_cast<unsigned char>(bad ? c ^ 0x10 : c);
    }
    return t;
  }();
  // The pointer is taken after the resize, which may move the buffer.
  const std::size_t at = b.size();
  b.resize(at + n);
  unsigned char* p = b.data() + at;
  std::uint64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x = r.next();
    for (int k = 0; k < 8; ++k) p[i + static_cast<std::uint64_t>(k)] = safe[(x >> (8 * k)) & 0xFF];
  }
  for (; i < n; ++i) p[i] = safe[r.next() & 0xFF];
}

// Expects the chunk's head to be in b already, hence the 8 taken off. The final resize pads with
// zeros, but would cut names off if chunk were too small, so pass the size parts_of worked out for
// the same list.
void put_strings(std::vector<unsigned char>& b, const std::vector<std::string>& names,
                 std::uint64_t chunk) {
  const std::size_t end = b.size() + chunk - 8;
  for (const auto& s : names) {
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
  }
  b.resize(end, 0);
}

// Finds "nam" in any mix of case followed by the digit 0, and returns b.size() when there is none.
// Testing i + 4 against the size also covers buffers shorter than four bytes.
std::size_t first_marker(const std::vector<unsigned char>& b) {
  auto lower = [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
  };
  for (std::size_t i = 0; i + 4 <= b.size(); ++i)
    if (lower(b[i]) == 'n' && lower(b[i + 1]) == 'a' && lower(b[i + 2]) == 'm' && b[i + 3] == '0')
      return i;
  return b.size();
}

}  // namespace

BinaryLayout binary_layout(const Model& m) {
  const Parts p = parts_of(m);
  BinaryLayout l;
  l.size = 8 + p.sub + p.vnt + p.tex + p.nam;
  // Early names come right after the 8-byte file head; otherwise their chunk is the last one and
  // ends with the file.
  l.names_end = m.names_early ? 8 + p.nam : l.size;
  l.chunks = !m.broken_chain;
  return l;
}

std::vector<unsigned char> binary_model(const Model& m) {
  const Parts p = parts_of(m);
  Rng r(mix(m.seed, 53));
  std::vector<unsigned char> b;
  const std::uint64_t size = 8 + p.sub + p.vnt + p.tex + p.nam;
  b.reserve(size);
  std::vector<std::string> names;
  for (const auto& s : m.submodels) names.push_back(s.name);
  // A broken chain is made by writing 0 as the total size; the chunks after it keep their correct
  // sizes.
  put_chunk_head(b, "E3D0", m.broken_chain ? 0 : size);
  auto names_chunk = [&] {
    put_chunk_head(b, "NAM0", p.nam);
    put_strings(b, names, p.nam);
  };
  if (m.names_early) names_chunk();
  put_chunk_head(b, "SUB0", p.sub);
  put_noise(b, p.sub - 8, r);
  put_chunk_head(b, "VNT0", p.vnt);
  put_noise(b, p.vnt - 8, r);
  put_chunk_head(b, "TEX0", p.tex);
  put_strings(b, p.textures, p.tex);
  if (!m.names_early) names_chunk();
  // Catches a change to the writing here that parts_of, and so binary_layout, does not follow.
  if (b.size() != size) throw std::logic_error("binary layout of " + m.stem);
  const std::size_t marker = m.names_early ? 8 : size - p.nam;
  // Noise cannot spell the marker, but texture names contain the stem: with late names, a stem
  // containing "nam0" would match too early and throws here. Submodel names come after the marker
  // and cannot be the first match.
  if (first_marker(b) != marker) throw std::logic_error("stray names marker in " + m.stem);
  return b;
}

}  // namespace bench
