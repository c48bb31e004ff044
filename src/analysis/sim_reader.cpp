#include "analysis/sim_reader.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "analysis/model_lookup.h"
#include "analysis/selfillum.h"
#include "analysis/sim_entries.h"
#include "analysis/sim_tokens.h"
#include "analysis/warnings.h"
#include "platform/text.h"

namespace kirsal {

namespace {

using sim::Ksztalt;
using sim::PoModelu;
using sim::RodzajModeli;
using sim::rowne;
using sim::Token;
using sim::Tokeny;

/// The lookups of one entry stop here, far above any real vehicle (a
/// vehicle has a few wheels, doors and pantographs), with a warning.
constexpr int kNajwiecejWyszukan = 1000;

constexpr std::string_view kKluczNiskiegoPoligonu = "lowpolyinterior:";

// A model the lookups may look in: loaded or not, with its name as the
// vehicle file writes it.
struct Miejsce {
  std::shared_ptr<const Model> model;
  std::string zapis;
};

// One cab's model as its pass goes on.
struct Kabina {
  int numer = 1;
  Miejsce miejsce;              // the model in effect (null when none)
  bool nazwana = false;         // a cabNmodel: was read
  bool brak_z_wyboru = false;   // cabNmodel: none: no model, and no line for it
  bool glowny = false;          // cab 1 with cabNmodel: none: the main model
  std::string zapis;            // the last cabNmodel: value as written
  sim::Pozycja pozycja_modelu;  // where it stands
};

// What one entry of a cab's pass gave: kept to the pass's end, since a later
// cabNmodel: may reset it.
struct Zapis {
  bool kasowany = false;        // a later cabNmodel: resets it
  bool wyszukal = false;        // it made a lookup
  bool bez_kabiny = false;      // made while the cab had no model, missing or unreadable
  bool nazwana = false;         // a cabNmodel: was read before it
  std::string model_kabiny;     // that cab's cabNmodel: value as written then
  sim::Pozycja pozycja;         // where the entry stands
  sim::Pozycja pozycja_modelu;  // where that cabNmodel: stands (none: nothing)
  std::vector<Uwaga> uwagi;
};

class Pojazd {
 public:
  Pojazd(const std::string& kat, const std::string& mmd, const OpcjeAnalizy& opcje, Srodowisko& env,
         Budget& budget)
      : kat_(kat),
        mmd_(mmd),
        opcje_(opcje),
        env_(env),
        budget_(budget),
        pliki_(env.fs, kat + mmd, env.warnings, zrodla_, budget) {}

  std::vector<Uwaga> czytaj() {
    if (!pliki_.pojazd()) return {};
    czytaj_modele();
    // Each cab's pass reads from its section's first line: where that is,
    // found for the three in one scan.
    std::array<std::optional<Tokeny>, 3> sekcje;
    {
      Tokeny tk(pliki_, nullptr);
      Token t;
      std::size_t n = 0;
      int brakuje = 3;
      while (brakuje > 0 &&
             tk.szukaj({"cab0definition:", "cab1definition:", "cab2definition:"}, t, n))
        if (!sekcje[n]) {
          sekcje[n].emplace(tk);
          --brakuje;
        }
    }
    for (const int n : {1, 2, 0})
      if (auto& tk = sekcje[static_cast<std::size_t>(n)]) czytaj_kabine(n, *tk);
    return std::move(uwagi_);
  }

 private:
  // ---- Findings.

  Uwaga uwaga(RodzajUwagi rodzaj, int kabina, const std::string& model, sim::Pozycja p) const {
    const Zrodlo z = p.zrodlo();
    return nowa_uwaga(rodzaj, kat_, mmd_, model, kabina, zrodla_.plik_zrodla(z), z.linia);
  }
  Uwaga brak_submodelu(int kabina, const Miejsce& w, std::string_view nazwa, std::string_view klucz,
                       sim::Pozycja z) const {
    Uwaga u = uwaga(RodzajUwagi::kBrakSubmodelu, kabina, w.zapis, z);
    u.submodel = env_.codec.decode(nazwa);
    u.klucz = env_.codec.decode(klucz);
    u.sciezka_modelu = w.model ? w.model->sciezka : std::string();
    return u;
  }
  std::string tekst(std::string_view bajty) const { return env_.codec.decode(bajty); }

  void ostrzez_o_liczbie(std::string_view klucz, long long ile) {
    if (env_.warnings)
      env_.warnings->warning("Wpis mmd " + tekst(klucz) + " w pliku " + kat_ + mmd_ + " prosi o " +
                             std::to_string(ile) + " submodeli; sprawdzono pierwsze " +
                             std::to_string(kNajwiecejWyszukan) + ".");
  }

  std::shared_ptr<const Model> wczytaj(std::string_view nazwa) {
    return model_symulatora(env_, kat_, tekst(nazwa), opcje_);
  }

  // ---- The models pass.

  void czytaj_modele() {
    // Read as an include: (p2) is the vehicle's type, its file's name; the
    // scenery's name (p1) and skin (p3) are not known here.
    std::string typ = mmd_;
    if (typ.size() >= 4 && rowne(std::string_view(typ).substr(typ.size() - 4), ".mmd"))
      typ.resize(typ.size() - 4);
    const std::vector<std::string> parametry = {"(p1)", typ, "(p3)"};
    Tokeny tk(pliki_, &parametry);
    Token t;
    std::size_t ktory = 0;
    while (tk.szukaj({"models:", "sounds:", "locations:", "internaldata:"}, t, ktory)) {
      if (ktory == 0) {
        czesc_modeli(tk);
      } else if (ktory == 1) {
        do_slowa(tk, "endsounds");
      } else if (ktory == 2) {
        do_slowa(tk, "endlocations");
      } else {
        return;
      }
    }
  }

  static void do_slowa(Tokeny& tk, std::string_view slowo, unsigned podzial = sim::kZwykly) {
    Token t;
    std::size_t ktory = 0;
    if (podzial == sim::kZwykly) {
      tk.szukaj({slowo}, t, ktory);
      return;
    }
    while (tk.nastepny(t, podzial, true))
      if (t.jest(slowo)) return;
  }
  static void pomin(Tokeny& tk, int ile, unsigned podzial = sim::kZwykly) {
    Token t;
    for (int i = 0; i < ile && tk.nastepny(t, podzial, true); ++i) {
    }
  }

  // After "models:": the main model's name, then the part's keys up to
  // "endmodels", the end of the file or the next "models:".
  void czesc_modeli(Tokeny& tk) {
    Token t;
    if (!tk.nastepny(t, sim::kZwykly, true)) return;
    glowny_.zapis = tekst(t.tekst);
    std::string_view plik = t.tekst;
    if (plik.ends_with('#')) plik.remove_suffix(1);
    glowny_.model = wczytaj(plik);
    // The part's keys end with ':'.
    std::size_t koniec = 0;
    while (tk.szukaj({"endmodels"}, t, koniec, true)) {
      if (koniec == 0) return;
      const sim::Male k(t);
      if (k.v() == "models:") {
        tk.oddaj(t);
        return;
      }
      const sim::KluczModeli* km = sim::klucz_modeli(k);
      if (!km) continue;
      const Token klucz = t;
      const std::string zapis_klucza(klucz.tekst);
      switch (km->rodzaj) {
        case RodzajModeli::kAnimacje:
          animacje(tk);
          break;
        case RodzajModeli::kNiskiPoligon:
          niski_poligon(tk);
          break;
        case RodzajModeli::kNazwa:
          if (tk.nastepny(t, sim::kZwykly, true))
            w_glownym(t.tekst, zapis_klucza, klucz.pozycja, true);
          break;
        case RodzajModeli::kPrefiks:
        case RodzajModeli::kPrefiksWycieraczki:
        case RodzajModeli::kPrefiksWahadla: {
          if (!tk.nastepny(t, sim::kZwykly, true)) return;
          if (t.jest("endmodels")) return;
          const std::string p(t.tekst);
          if (km->rodzaj == RodzajModeli::kPrefiksWahadla) {
            // The token after it is always read.
            if (tk.nastepny(t) && t.jest("pendulumamplitude:")) pomin(tk, 1);
          }
          prefiks(*km, p, zapis_klucza, klucz.pozycja);
          break;
        }
        case RodzajModeli::kTokeny:
          // A prefix key's value "endmodels" ends the part.
          if (k.v().ends_with("prefix:")) {
            if (!tk.nastepny(t, sim::kZwykly, true) || t.jest("endmodels")) return;
            pomin(tk, km->liczba - 1);
          } else {
            pomin(tk, km->liczba);
          }
          break;
        case RodzajModeli::kDoNawiasu:
          do_slowa(tk, "}");
          break;
      }
    }
  }

  void animacje(Tokeny& tk) {
    bool wszystkie_zero = true;
    for (const int c : liczby_) wszystkie_zero = wszystkie_zero && c == 0;
    if (!wszystkie_zero) return;  // its numbers are then passed over one by one
    Token t;
    for (int i = 0; i < 10 && tk.nastepny(t); ++i) {
      const int n = sim::jako_int(t.tekst);
      if (n < 0) break;
      liczby_[static_cast<std::size_t>(i)] = n;
    }
  }

  void niski_poligon(Tokeny& tk) {
    Token t;
    if (!tk.nastepny(t, sim::kZwykly, true)) return;
    niski_.zapis = tekst(t.tekst);
    niski_.model = t.jest("none") ? nullptr : wczytaj(t.tekst);
    if (niski_.model || t.jest("none")) return;
    Uwaga u = uwaga(RodzajUwagi::kBrakModelu, kModelGlownyUwagi, niski_.zapis, t.pozycja);
    u.klucz = std::string(kKluczNiskiegoPoligonu);
    uwagi_.push_back(std::move(u));
  }

  void prefiks(const sim::KluczModeli& km, const std::string& p, const std::string& klucz,
               sim::Pozycja z) {
    const int ile = km.rodzaj == RodzajModeli::kPrefiksWahadla
                        ? 4
                        : liczby_[static_cast<std::size_t>(km.liczba)];
    if (ile <= 0) return;
    if (ile > kNajwiecejWyszukan) ostrzez_o_liczbie(klucz, ile);
    const int do_ = std::min(ile, kNajwiecejWyszukan);
    // Wipers and pendulums the simulator lets be missing: looked up, never a line.
    const bool zglaszane = km.rodzaj == RodzajModeli::kPrefiks;
    for (int i = 1; i <= do_; ++i) {
      if (km.rodzaj == RodzajModeli::kPrefiksWycieraczki) {
        for (const char* czesc : {"_p1", "_p2", "_p3"})
          w_glownym(p + std::to_string(i) + czesc, klucz, z, zglaszane);
      } else {
        w_glownym(p + std::to_string(i), klucz, z, zglaszane);
      }
    }
  }

  // One lookup of the models part in the main model.
  // Each lookup counts against the budget's rows; past them the reading stops.
  // (A vehicle cut short by another limit still looks up what was read.)
  bool wyszukanie() {
    budget_.rows(++wyszukan_);
    return wyszukan_ <= budget_.limits().rows && !budget_.stopped();
  }

  void w_glownym(std::string_view nazwa, std::string_view klucz, sim::Pozycja z, bool zglaszane) {
    if (!wyszukanie()) return;
    if (!glowny_.model) {
      if (!brak_glownego_zgloszony_) {
        brak_glownego_zgloszony_ = true;
        uwagi_.push_back(
            uwaga(RodzajUwagi::kBrakModeluGlownego, kModelGlownyUwagi, glowny_.zapis, z));
      }
      return;
    }
    if (!zglaszane || glowny_.model->znajdz_ascii(tekst(nazwa)) != Model::npos) return;
    uwagi_.push_back(brak_submodelu(kModelGlownyUwagi, glowny_, nazwa, klucz, z));
  }

  // ---- The cab passes.

  // Cab n's pass from just after its section's first line, `tk`.
  void czytaj_kabine(int n, Tokeny& tk) {
    const std::string numer(1, static_cast<char>('0' + n));
    Token t;
    std::size_t ktory = 0;
    naglowek(tk, numer);
    Kabina k;
    k.numer = n;
    std::vector<Zapis> zapisy;
    // Every key ends with ':' but one.
    while (tk.szukaj({"i-edenabled"}, t, ktory, true)) {
      const sim::Male klucz(t);
      if (klucz.v() == "cab0definition:") break;
      if (const int m = numer_modelu_kabiny(klucz); m >= 0) {
        Token v;
        if (!tk.nastepny(v, sim::kZwykly, true)) break;
        if (m == n) model_kabiny(k, v, t.pozycja, zapisy);
        continue;
      }
      const sim::KluczKabiny* kk = sim::klucz_kabiny(klucz);
      if (!kk) continue;
      Zapis z;
      z.kasowany = kk->po_modelu == PoModelu::kKasuje;
      z.bez_kabiny = !k.miejsce.model && !k.brak_z_wyboru && !k.glowny;
      z.model_kabiny = k.zapis;
      z.nazwana = k.nazwana;
      z.pozycja = t.pozycja;
      z.pozycja_modelu = k.pozycja_modelu;
      const bool pomijana = czy_pomijana(k);
      wpis(tk, *kk, t, k, z, !pomijana);
      if (!pomijana) zapisy.push_back(std::move(z));
    }
    // The cab's model line once, at its first lookup made without it: when
    // the pass names no model at all, or the one it names cannot be read.
    bool zgloszona = false;
    for (Zapis& z : zapisy) {
      if (z.bez_kabiny && z.wyszukal && (z.nazwana || !k.nazwana) && !zgloszona) {
        zgloszona = true;
        uwagi_.push_back(uwaga(RodzajUwagi::kBrakModeluKabiny, n, z.model_kabiny,
                               z.pozycja_modelu.plik ? z.pozycja_modelu : z.pozycja));
      }
      for (Uwaga& u : z.uwagi) uwagi_.push_back(std::move(u));
    }
  }

  // cab<N>model: for any one digit N, or -1.
  static int numer_modelu_kabiny(std::string_view k) {
    if (k.size() != 10 || !k.starts_with("cab") || !k.ends_with("model:")) return -1;
    return k[3] >= '0' && k[3] <= '9' ? k[3] - '0' : -1;
  }

  void naglowek(Tokeny& tk, const std::string& numer) {
    Token t;
    if (!tk.nastepny(t)) return;
    if (t.jest("cablight:")) {
      pomin(tk, 9);
      if (!tk.nastepny(t)) return;
    }
    pomin(tk, 5);  // with the one just read, the six of the header
    for (const auto& [klucz, ile] : {std::pair{"angle:", 2}, {"pos:", 3}, {"sitpos:", 3}}) {
      if (!tk.nastepny(t)) return;
      if (!t.jest("driver" + numer + klucz)) {
        tk.oddaj(t);
        return;
      }
      pomin(tk, ile);
    }
  }

  void model_kabiny(Kabina& k, const Token& v, sim::Pozycja z, std::vector<Zapis>& zapisy) {
    // The controls read before it are reset, but for those that keep what they found.
    std::erase_if(zapisy, [](const Zapis& x) { return x.kasowany; });
    k.nazwana = true;
    k.zapis = tekst(v.tekst);
    k.pozycja_modelu = z;
    k.brak_z_wyboru = k.glowny = false;
    if (v.jest("none")) {
      if (k.numer == 1) {
        k.glowny = true;
        k.miejsce = glowny_;
      } else {
        k.brak_z_wyboru = true;
        k.miejsce = {};
      }
      return;
    }
    // A model that cannot be loaded leaves the cab with the one it had.
    if (auto m = wczytaj(v.tekst)) k.miejsce = {std::move(m), k.zapis};
  }

  bool czy_pomijana(const Kabina& k) const {
    if (k.glowny) return opcje_.pomijaj_identyczne;
    if (!k.nazwana) return false;
    if (opcje_.pomijaj_identyczne && equals_ci(k.zapis, glowny_.zapis)) return true;
    for (const auto& p : opcje_.poczatki_kabin)
      if (starts_with_ci(k.zapis, p)) return true;
    return false;
  }

  // One entry after its key `t`; `sprawdzane`: its lookups are made (the
  // cab is not one passed over).
  void wpis(Tokeny& tk, const sim::KluczKabiny& kk, const Token& t, const Kabina& k, Zapis& z,
            bool sprawdzane) {
    const std::string klucz(t.tekst);
    switch (kk.ksztalt) {
      case Ksztalt::kWskaznikPo2:
        pomin(tk, 2);
        [[fallthrough]];
      case Ksztalt::kWskaznik:
        wskaznik(tk, klucz, k, z, sprawdzane);
        break;
      case Ksztalt::kZegar:
        zegar(tk, klucz, k, z, sprawdzane);
        break;
      case Ksztalt::kLampka:
        lampka(tk, klucz, k, z, sprawdzane);
        break;
      case Ksztalt::kEkran:
        ekran(tk, klucz, k, z, sprawdzane);
        break;
      case Ksztalt::kJedenToken:
        pomin(tk, 1);
        break;
    }
  }

  // A gauge or moving control: "name type a b c [d e]", or the same after
  // "{" with keys up to "}".
  void wskaznik(Tokeny& tk, const std::string& klucz, const Kabina& k, Zapis& z, bool sprawdzane) {
    Token t;
    if (!tk.nastepny(t, sim::kZwykly, true)) return;
    const bool blok = t.tekst == "{";
    if (blok && !tk.nastepny(t, sim::kZwykly, true)) return;
    const std::string nazwa(t.tekst);
    int ile = 3;
    if (tk.nastepny(t)) {
      const sim::Male typ(t);
      if (typ.v() == "rotvar" || typ.v() == "movvar") ile += 2;
      pomin(tk, ile);
    }
    if (sprawdzane) szukaj_wskaznika(nazwa, klucz, k, z);
    if (!blok) return;
    while (tk.nastepny(t, sim::kPrzecinki)) {
      const sim::Male male_kl(t);
      const std::string_view kl = male_kl;
      if (kl == "}") return;
      if (kl == "type:") {
        pomin(tk, 1, sim::kPrzecinki);
      } else if (kl == "soundproofing:") {
        pomin(tk, 6, sim::kPrzecinki | sim::kNawiasy);
      } else if (kl == "soundinc:" || kl == "sounddec:" || kl == "soundon:" || kl == "soundoff:" ||
                 klucz_dzwieku_n(kl)) {
        dzwiek(tk, sim::kPrzecinki);
      }
    }
  }

  // soundN: a key that starts with "sound" and holds a digit or '-'.
  static bool klucz_dzwieku_n(std::string_view k) {
    if (!k.starts_with("sound") || !k.ends_with(':')) return false;
    return k.find_first_of("0123456789-", 5) != std::string_view::npos;
  }
  // pitchN: "pitch", digits, ':'.
  static bool klucz_wysokosci_n(std::string_view k) {
    if (!k.starts_with("pitch") || !k.ends_with(':') || k.size() < 7) return false;
    return k.substr(5, k.size() - 6).find_first_not_of("0123456789") == std::string_view::npos;
  }

  // A sound: a file, a set "[ a b ... ]" or a block "{ ... }" of keys.
  void dzwiek(Tokeny& tk, unsigned podzial) {
    Token t;
    if (!tk.nastepny(t, podzial, true)) return;
    if (t.tekst == "[") {
      do_slowa(tk, "]", podzial);
      return;
    }
    if (t.tekst != "{") return;
    const unsigned w_bloku = sim::kPrzecinki | sim::kNawiasy;
    while (tk.nastepny(t, w_bloku)) {
      const sim::Male male_k(t);
      const std::string_view k = male_k;
      if (k == "}") return;
      if (k == "soundmain:" || k == "soundbegin:" || k == "soundend:" || k == "soundset:" ||
          klucz_dzwieku_n(k)) {
        if (tk.nastepny(t, w_bloku, true) && t.tekst == "[") do_slowa(tk, "]", w_bloku);
      } else if (k == "soundproofing:") {
        pomin(tk, 6, w_bloku);
      } else if (k == "offset:") {
        pomin(tk, 3, w_bloku);
      } else if (k == "pitchvariation:" || k == "startoffset:" || klucz_wysokosci_n(k) ||
                 k == "crossfade:" || k == "placement:" || k == "frequencyfactor:" ||
                 k == "frequencyoffset:" || k == "amplitudefactor:" || k == "amplitudeoffset:" ||
                 k == "range:") {
        pomin(tk, 1, w_bloku);
      }
    }
  }

  void lampka(Tokeny& tk, const std::string& klucz, const Kabina& k, Zapis& z, bool sprawdzane) {
    Token t;
    if (!tk.nastepny(t, sim::kZwykly, true)) return;
    const bool blok = t.tekst == "{";
    // In "{ }" the "}" is the name, and the keys run to the next one.
    if (blok && !tk.nastepny(t, sim::kPrzecinki, true)) return;
    const std::string nazwa(t.tekst);
    if (sprawdzane) szukaj_lampki(nazwa, klucz, k, z);
    if (!blok) return;
    while (tk.nastepny(t, sim::kPrzecinki)) {
      const sim::Male male_kl(t);
      const std::string_view kl = male_kl;
      if (kl == "}") return;
      if (kl == "soundinc:" || kl == "sounddec:") dzwiek(tk, sim::kPrzecinki);
    }
  }

  void zegar(Tokeny& tk, const std::string& klucz, const Kabina& k, Zapis& z, bool sprawdzane) {
    Token t;
    if (!tk.nastepny(t) || !t.jest("analog") || !k.miejsce.model || !sprawdzane) return;
    z.wyszukal = true;
    if (!wyszukanie()) return;
    for (const char* reka : {"ClockShand", "ClockMhand", "ClockHhand"})
      if (k.miejsce.model->znajdz_ascii(reka) == Model::npos)
        z.uwagi.push_back(brak_submodelu(k.numer, k.miejsce, reka, klucz, z.pozycja));
  }

  // pyscreen: "target script", or "{ script target: ... }".
  void ekran(Tokeny& tk, const std::string& klucz, const Kabina& k, Zapis& z, bool sprawdzane) {
    const unsigned podzial = sim::kPrzecinki | sim::kNawiasy;
    Token t;
    if (!tk.nastepny(t, podzial, true)) return;
    std::string cel;
    bool cel_w_cudzyslowie = false;
    if (t.tekst == "{") {
      pomin(tk, 1, podzial);  // the script
      while (tk.nastepny(t, podzial, true)) {
        const sim::Male male_kl(t);
        const std::string_view kl = male_kl;
        if (kl == "}") break;
        if (kl == "target:") {
          if (tk.nastepny(t, podzial, true)) {
            cel = t.tekst;
            cel_w_cudzyslowie = t.cudzyslow;
          }
        } else if (kl == "updatetime:" || kl == "parameters:") {
          pomin(tk, 1, podzial);
        } else {
          // Another word is a target of the older form, the script after it.
          cel = t.tekst;
          cel_w_cudzyslowie = t.cudzyslow;
          pomin(tk, 1, podzial);
          break;
        }
      }
    } else {
      cel = t.tekst;
      cel_w_cudzyslowie = t.cudzyslow;
      pomin(tk, 1, podzial);
    }
    if (!sprawdzane || sim::Token{cel, {}, cel_w_cudzyslowie}.jest("none")) return;
    z.wyszukal = true;
    if (!wyszukanie()) return;
    // In the cab model when the cab has one, else in the low-poly interior.
    const Miejsce& w = k.miejsce.model ? k.miejsce : niski_;
    if (w.model && w.model->znajdz_ascii(tekst(cel)) == Model::npos)
      z.uwagi.push_back(brak_submodelu(k.numer, w, cel, klucz, z.pozycja));
  }

  // The first of the models, in order, that is loaded: the one a line names.
  template <std::size_t N>
  static const Miejsce* pierwszy_wczytany(const std::array<const Miejsce*, N>& kolejnosc) {
    for (const Miejsce* m : kolejnosc)
      if (m->model) return m;
    return nullptr;
  }

  void szukaj_wskaznika(const std::string& nazwa, const std::string& klucz, const Kabina& k,
                        Zapis& z) {
    z.wyszukal = true;
    if (!wyszukanie()) return;
    const std::array<const Miejsce*, 2> kolejnosc = {&k.miejsce, &niski_};
    const Miejsce* pierwszy = pierwszy_wczytany(kolejnosc);
    if (!pierwszy) return;
    const std::string n = tekst(nazwa);
    for (const Miejsce* m : kolejnosc)
      if (m->model && (m->model->znajdz_ascii(n) != Model::npos ||
                       m->model->znajdz_ascii(n + "_off") != Model::npos))
        return;
    z.uwagi.push_back(brak_submodelu(k.numer, *pierwszy, nazwa, klucz, z.pozycja));
  }

  void szukaj_lampki(const std::string& nazwa, const std::string& klucz, const Kabina& k,
                     Zapis& z) {
    z.wyszukal = true;
    if (!wyszukanie()) return;
    const std::array<const Miejsce*, 3> kolejnosc = {&k.miejsce, &niski_, &glowny_};
    const Miejsce* pierwszy = pierwszy_wczytany(kolejnosc);
    if (!pierwszy) return;
    const std::string n = tekst(nazwa);
    const std::string on = n + "_on", off = n + "_off";
    bool jest = false;
    for (const Miejsce* m : kolejnosc)
      jest = jest || (m->model && (m->model->znajdz_ascii(on) != Model::npos ||
                                   m->model->znajdz_ascii(off) != Model::npos));
    if (!jest) {
      Uwaga u = brak_submodelu(k.numer, *pierwszy, nazwa, klucz, z.pozycja);
      u.submodel = n + "_on/_off";
      z.uwagi.push_back(std::move(u));
      return;
    }
    // The selfillum of the lamp's submodels in a cab model read from its text form.
    const Model* m = k.miejsce.model.get();
    if (!m || m->wczytano_e3d) return;
    for (const auto& [stan_nazwa, oczekiwany] :
         {std::pair{&on, kSelfIllumOn}, {&off, kSelfIllumOff}}) {
      const std::size_t sub = m->znajdz_ascii(*stan_nazwa);
      if (sub == Model::npos) continue;
      const char stan = m->selfillum(sub);
      if (stan == 0 || stan == oczekiwany) continue;
      Uwaga u = uwaga(
          oczekiwany == kSelfIllumOn ? RodzajUwagi::kSelfIllumFalse : RodzajUwagi::kSelfIllumTrue,
          k.numer, k.miejsce.zapis, z.pozycja);
      u.submodel = *stan_nazwa;
      u.klucz = tekst(klucz);
      u.sciezka_modelu = m->sciezka;
      z.uwagi.push_back(std::move(u));
    }
  }

  const std::string& kat_;
  const std::string& mmd_;
  const OpcjeAnalizy& opcje_;
  Srodowisko& env_;
  WpisyMmd zrodla_;  // the included files, as Zrodlo names them
  Budget& budget_;
  sim::PlikiPojazdu pliki_;
  std::uint64_t wyszukan_ = 0;  // lookups made, within the budget's rows
  std::vector<Uwaga> uwagi_;
  // What the models pass ends with.
  Miejsce glowny_;
  Miejsce niski_;
  std::array<int, 10> liczby_{};  // animations: per kind
  bool brak_glownego_zgloszony_ = false;
};

}  // namespace

std::vector<Uwaga> uwagi_symulatora(const std::string& kat, const std::string& mmd,
                                    const OpcjeAnalizy& opcje, Srodowisko& env) {
  Budget budget(kVehicleLimitsSymulatora, env.budget.stop_request());
  std::vector<Uwaga> uwagi = Pojazd(kat, mmd, opcje, env, budget).czytaj();
  if (budget.past() != Budget::Limit::kNone && !budget.stopped() && env.warnings)
    env.warnings->warning(warning_past_budget(kat + mmd, budget));
  return uwagi;
}

}  // namespace kirsal
