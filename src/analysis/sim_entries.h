#pragma once
// The simulator's own keys, as data: which keys of a vehicle file its models
// pass and its cab passes read, in which shape, and what a later
// cabNmodel: does to each. The lists are the simulator's own, each written
// once (sim_entries.cpp); the readers take everything from here.

#include <cstdint>
#include <string_view>

namespace kirsal::sim {

/// How a cab entry's tokens are read after its key.
enum class Ksztalt : std::uint8_t {
  kWskaznik,     // a gauge or moving control: name, type, 3 (+2) tokens, or a block
  kWskaznikPo2,  // two tokens, then a gauge (brakes:, eimscreen:)
  kZegar,        // clock: one token
  kLampka,       // a lamp: a name, or a block
  kEkran,        // pyscreen: a target and a script, or a block
  kJedenToken,   // one token, nothing looked up
};

/// What a later cabNmodel: of the same cab does to an entry read before it.
enum class PoModelu : std::uint8_t {
  kKasuje,     // resets it: its lookups have no effect
  kZostaje,    // keeps what its lookups found; each entry adds a control
  kZastepuje,  // keeps it; a later entry with the same key replaces it
};

struct KluczKabiny {
  Ksztalt ksztalt;
  PoModelu po_modelu;
};

/// The cab entry a key starts (A-Z lowered), or null for any other token.
const KluczKabiny* klucz_kabiny(std::string_view klucz);

/// Keys of the models part.
enum class RodzajModeli : std::uint8_t {
  kAnimacje,            // animations: up to ten counts
  kNiskiPoligon,        // lowpolyinterior: a model name
  kNazwa,               // a name looked up in the main model
  kPrefiks,             // P: P1 .. Pn, n the count of kind `liczba`
  kPrefiksWycieraczki,  // P: Pi_p1, Pi_p2, Pi_p3 for i = 1 .. count 9, tolerated
  kPrefiksWahadla,      // P and one more token: P1 .. P4, tolerated
  kTokeny,              // `liczba` tokens, nothing looked up
  kDoNawiasu,           // tokens up to "}", nothing looked up
};

struct KluczModeli {
  RodzajModeli rodzaj;
  int liczba = 0;
};

/// The models part's entry a key starts (A-Z lowered), or null.
const KluczModeli* klucz_modeli(std::string_view klucz);

}  // namespace kirsal::sim
