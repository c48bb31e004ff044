#pragma once
// A vehicle file as the simulator reads it: a stream of tokens, its comments
// left out, its included files in place.

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/includes.h"
#include "analysis/wpisy_mmd.h"
#include "platform/file_system.h"

namespace kirsal {
class WarningSink;
}

namespace kirsal::sim {

/// Separators besides the usual ones (space, tab, CR, LF, ';'), which some
/// values inside blocks are also split at.
enum Podzial : unsigned {
  kZwykly = 0,
  kPrzecinki = 1,  // ','
  kNawiasy = 2,    // '(' and ')'
};

/// A file's tokens as the usual separators cut them, read once per vehicle:
/// every pass of the vehicle goes through them again.
struct PlikTokenow {
  struct Surowy {
    std::uint32_t od, d;  // its bytes in `bajty`: from, length
    std::uint8_t znaki;   // the flags below
  };
  static constexpr std::uint8_t kCudzyslow = 1, kPrzecinek = 2, kNawias = 4, kParametr = 8,
                                kDwukropek = 16;  // its last byte is a colon
  /// The file's bytes and one byte after them; no other spare's storage,
  /// since a thread keeps these files (see SparePliki).
  struct Bajty {
    std::unique_ptr<char[]> blok;
    std::size_t pojemnosc = 0;
    std::size_t rozmiar = 0;
    const char* data() const { return blok.get(); }
    char* data() { return blok.get(); }
    std::size_t size() const { return rozmiar; }
    /// Room for `n` bytes and one after them, what it held not kept.
    void przygotuj(std::size_t n) {
      if (n + 1 > pojemnosc) {
        blok.reset(new char[n + 1]);
        pojemnosc = n + 1;
      }
      rozmiar = n;
    }
  };
  std::string sciezka;
  Bajty bajty;
  std::vector<Surowy> tokeny;
  std::uint32_t numer = 0;  // as Zrodlo names the file

  std::string_view tekst() const { return std::string_view(bajty.data(), bajty.size()); }
  /// Empty again, its storage kept for another file.
  void wyczysc();
  /// The line (from 1) of byte `od`; the lines are counted when first asked.
  std::uint64_t linia(std::uint32_t od) const;

 private:
  mutable std::vector<std::uint32_t> konce_;  // where each line ends
  mutable bool policzone_ = false;
};

/// Where a token stands: its file and its first byte.
struct Pozycja {
  const PlikTokenow* plik = nullptr;
  std::uint32_t od = 0;
  /// As Zrodlo names it; nothing for no token.
  Zrodlo zrodlo() const { return plik ? Zrodlo{plik->numer, plik->linia(od)} : Zrodlo{}; }
};

/// The files of one vehicle, each read and cut into tokens once.
class PlikiPojazdu {
 public:
  /// Every file is read, and every include opened, within `budget`.
  PlikiPojazdu(FileSystem& fs, const std::string& sciezka, WarningSink* warnings, WpisyMmd& zrodla,
               Budget& budget);
  ~PlikiPojazdu();
  PlikiPojazdu(const PlikiPojazdu&) = delete;
  PlikiPojazdu& operator=(const PlikiPojazdu&) = delete;
  FileSystem& fs() { return fs_; }
  Budget& budget() { return budget_; }
  WarningSink* warnings() { return warnings_; }
  const std::string& katalog() const { return katalog_; }
  /// The vehicle file; null when it cannot be read.
  const PlikTokenow* pojazd() { return pojazd_; }
  /// An included file at `sciezka` (found already); null when it cannot be read.
  const PlikTokenow* dolaczony(const std::string& sciezka);
  /// Whether the vehicle file itself failed to read.
  bool nieczytelny() const { return nieczytelny_; }

 private:
  const PlikTokenow* wczytaj(const std::string& sciezka, bool pojazd);

  FileSystem& fs_;
  WarningSink* warnings_;
  std::string katalog_;
  WpisyMmd& zrodla_;
  Budget& budget_;
  std::vector<std::unique_ptr<PlikTokenow>> pliki_;
  const PlikTokenow* pojazd_ = nullptr;
  bool nieczytelny_ = false;
};

/// Lower-cases A-Z only.
std::string male(std::string_view s);
/// `a` equals `b` (lower case) ignoring the case of A-Z only.
bool rowne(std::string_view a, std::string_view b);

struct Token {
  std::string_view tekst;  // as written, (pN) put in; valid until the next call
  Pozycja pozycja;
  bool cudzyslow = false;  // it held a quote: its case is kept, also where keys are lowered

  /// Whether it is `slowo` (lower case) as a key is read: A-Z lowered, but
  /// what a quote holds.
  bool jest(std::string_view slowo) const {
    return cudzyslow ? tekst == slowo : tekst.size() == slowo.size() && rowne(tekst, slowo);
  }
};

/// The tokens one pass reads: the vehicle file from its start, each include
/// replaced by its file's tokens. A copy goes on from where the original is.
class Tokeny {
 public:
  /// `parametry`: the top level's values of (pN), or null when the file is
  /// read without any (its own (pN) then stay as written).
  Tokeny(PlikiPojazdu& pliki, const std::vector<std::string>* parametry);
  /// The next token with the separators `podzial` besides the usual ones;
  /// false at the end. `jako_zapisany`: a value read as written, where only
  /// "include" in lower case includes a file (elsewhere any letter case does).
  bool nastepny(Token& t, unsigned podzial = kZwykly, bool jako_zapisany = false);
  /// Gives `t` (the last token read) again at the next call.
  void oddaj(const Token& t);
  /// Passes over tokens up to the next one that is one of `slowa` (lower
  /// case, A-Z compared ignoring case), includes put in place; false at the
  /// end. `ktory`: which of them. With `klucze`, a token that ends with ':'
  /// is one too (`ktory` then slowa.size()).
  bool szukaj(std::initializer_list<std::string_view> slowa, Token& t, std::size_t& ktory,
              bool klucze = false);

 private:
  struct Ramka {
    const PlikTokenow* plik;
    std::size_t nastepny = 0;            // the next raw token
    std::vector<std::string> parametry;  // its own values of (pN)
    int wartosci = -1;                   // the frame whose values are in force; -1 none
  };
  const std::vector<std::string>* wartosci(const Ramka& r) const {
    return r.wartosci < 0 ? nullptr : &ramki_[static_cast<std::size_t>(r.wartosci)].parametry;
  }
  // The next raw token's text with the separators `podzial`; false at the end of all files.
  bool surowy(std::string_view& tekst, Pozycja& z, unsigned podzial);
  // The innermost file that has a raw token left, the files done left; null at the end.
  Ramka* biezaca();
  void dolacz();

  PlikiPojazdu& pliki_;
  std::deque<Ramka> ramki_;
  IncludeChain lancuch_;
  // A raw token cut further at the extra separators: its pieces still to come.
  std::vector<std::string> kawalki_;
  std::size_t kawalek_ = 0;
  Pozycja pozycja_kawalkow_;
  std::vector<char> kawalki_cudzyslow_;  // whether each piece held a quote
  bool cudzyslow_ = false;               // ... the one surowy gave last
  bool starczylo_ = true;                // what (pN) added stayed within the budget
  bool oddany_ = false;
  Token ostatni_;
  std::string ostatni_tekst_;
};

/// Reads `s` as C++ reads an int: optional sign, then digits; 0 when there
/// are none, and the nearest int when it is out of range.
int jako_int(std::string_view s);

/// A token with A-Z lowered, held without an allocation when it is as short
/// as keys are.
class Male {
 public:
  /// A key as it is read: A-Z lowered, but in a token that held a quote.
  explicit Male(const Token& t);
  explicit Male(std::string_view s, bool lower = true);
  Male(const Male&) = delete;
  Male& operator=(const Male&) = delete;
  operator std::string_view() const { return v_; }
  std::string_view v() const { return v_; }

 private:
  char krotki_[64];
  std::string dlugi_;
  std::string_view v_;
};

}  // namespace kirsal::sim
