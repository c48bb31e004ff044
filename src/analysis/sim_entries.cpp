/*
 * Two fixed vocabularies of keywords are held here, one for the cab and one for the models part,
 * and a keyword is answered with a description of the entry it opens. The constant arrays are the
 * source: the first question to either lookup turns its arrays into a hash map, which is only read
 * from then on. The cab map is built in layers, where the appendix lists give a base, kOsobne
 * replaces some shapes, and the last two lists change just what a later cabNmodel: does to the
 * entry. The models map copies one array. The two maps share nothing, so a key known to one can be
 * unknown to the other.
 */
#include "analysis/sim_entries.h"

#include <string>
#include <unordered_map>

namespace kirsal::sim {

namespace {

// Appendix A: gauges and moving controls (clock:, brakes: and eimscreen:
// take the shapes of kOsobne).
constexpr std::string_view kDodatekA[] = {
    "alarmchain:", "antislip_bt:", "autosandallow_sw:", "batteryoff_sw:", "batteryon_sw:",
    "battery_sw:", "brakectrl:", "brakeopmode_sw:", "brakepressb:", "brakepress:",
    "brakeprofileg_sw:", "brakeprofiler_sw:", "brakeprofile_sw:", "brakes:", "cabactivation_sw:",
    "cablightdim_sw:", "cablight_sw:", "clock:", "clock_seconds:", "cntrlpress:",
    "compartmentlightsoff_sw:", "compartmentlightson_sw:", "compartmentlights_sw:",
    "compressorb:", "compressorlist_sw:", "compressorlocal_sw:", "compressor:", "compressor_sw:",
    "converterfuse_bt:", "converterlocal_sw:", "converteroff_sw:", "converter_sw:",
    "coolingfans_sw:", "couplingdisconnectback_sw:", "couplingdisconnect_sw:",
    "dashboardlight_sw:", "departure_signal_bt:", "dimheadlights_sw:", "dirbackward_bt:",
    "dirforward_bt:", "dirkey:", "dirneutral_bt:", "distancecounter_sw:", "distcounter:",
    "dooralloff_sw:", "doorallon_sw:", "doorleftoff_sw:", "doorlefton_sw:", "doorleftpermit_sw:",
    "doormode_sw:", "doorpermitpreset_sw:", "doorrightoff_sw:", "doorrighton_sw:",
    "doorrightpermit_sw:", "doorstep_sw:", "door_left_sw:", "door_right_sw:",
    "door_signalling_sw:", "eimscreen:", "engageratio:", "enrot1m:", "enrot2m:", "enrot3m:",
    "epbrake_bt:", "epctrlvalue:", "evoltage:", "fuelpump_sw:", "fuse_bt:", "heatingcurrent:",
    "heatingvoltage:", "helper_bt:", "hornhigh_bt:", "hornlow_bt:", "horn_bt:", "hvbcurrent1:",
    "hvbcurrent2:", "hvbcurrent3:", "hvbcurrent:", "hvcurrent1b:", "hvcurrent1:", "hvcurrent2b:",
    "hvcurrent2:", "hvcurrent3b:", "hvcurrent3:", "hvcurrentb:", "hvcurrent:", "hvoltage:",
    "ignitionkey:", "instrumentlight_sw:", "inverterdisable1_bt:", "inverterdisable2_bt:",
    "inverterdisable3_bt:", "inverterdisable4_bt:", "inverterdisable5_bt:",
    "inverterdisable6_bt:", "inverterdisable7_bt:", "inverterdisable8_bt:",
    "inverterdisable9_bt:", "inverterdisable10_bt:", "inverterdisable11_bt:",
    "inverterdisable12_bt:", "inverterenable1_bt:", "inverterenable2_bt:", "inverterenable3_bt:",
    "inverterenable4_bt:", "inverterenable5_bt:", "inverterenable6_bt:", "inverterenable7_bt:",
    "inverterenable8_bt:", "inverterenable9_bt:", "inverterenable10_bt:", "inverterenable11_bt:",
    "inverterenable12_bt:", "invertertoggle1_bt:", "invertertoggle2_bt:", "invertertoggle3_bt:",
    "invertertoggle4_bt:", "invertertoggle5_bt:", "invertertoggle6_bt:", "invertertoggle7_bt:",
    "invertertoggle8_bt:", "invertertoggle9_bt:", "invertertoggle10_bt:", "invertertoggle11_bt:",
    "invertertoggle12_bt:", "jointctrl:", "leftend_sw:", "leftlight_sw:", "lights_sw:",
    "limpipepress:", "localbrake:", "lvoltage:", "mainctrlact:", "mainctrl:", "maingearstatus:",
    "main_off_bt:", "main_on_bt:", "main_sw:", "manualbrake:", "maxcurrent_sw:", "mirrors_sw:",
    "moderndimmer_sw:", "motorblowersalloff_sw:", "motorblowersfront_sw:", "motorblowersrear_sw:",
    "nextcurrent_sw:", "oilpressb:", "oilpress:", "oilpump_sw:", "oiltemp:", "pantalloff_sw:",
    "pantcompressorvalve_sw:", "pantcompressor_sw:", "pantfrontoff_sw:", "pantfront_sw:",
    "pantpress:", "pantrearoff_sw:", "pantrear_sw:", "pantselectedoff_sw:", "pantselected_sw:",
    "pantselect_sw:", "pantvalvesoff_bt:", "pantvalvesupdate_bt:", "pantvalves_sw:",
    "pipepressb:", "pipepress:", "radiocall1_sw:", "radiocall3_sw:", "radiochannelnext_sw:",
    "radiochannelprev_sw:", "radiochannel_sw:", "radiostop_sw:", "radiotest_sw:",
    "radiovolumenext_sw:", "radiovolumeprev_sw:", "radiovolume_sw:", "radio_sw:",
    "rearleftend_sw:", "rearleftlight_sw:", "rearrightend_sw:", "rearrightlight_sw:",
    "rearupperlight_sw:", "relayreset1_bt:", "relayreset2_bt:", "relayreset3_bt:", "releaser_bt:",
    "rightend_sw:", "rightlight_sw:", "sand_bt:", "scndctrl:", "scndpress:", "security_reset_bt:",
    "shp_reset_bt:", "shuntmodepower:", "signalling_sw:", "speedbutton0:", "speedbutton1:",
    "speedbutton2:", "speedbutton3:", "speedbutton4:", "speedbutton5:", "speedbutton6:",
    "speedbutton7:", "speedbutton8:", "speedbutton9:", "speedctrlpowerdec_bt:",
    "speedctrlpowerinc_bt:", "speeddec_bt:", "speedinc_bt:", "springbrakeoff_bt:",
    "springbrakeon_bt:", "springbrakepress:", "springbraketoggle_bt:", "stlinoff_bt:",
    "tachometerb:", "tachometerd:", "tachometern:", "tachometer:", "tempomatoff_sw:",
    "tempomat_sw:", "timetablelight_sw:", "trainheating_sw:", "universal0:", "universal1:",
    "universal2:", "universal3:", "universal4:", "universal5:", "universal6:", "universal7:",
    "universal8:", "universal9:", "universal10:", "universal11:", "universal12:", "universal13:",
    "universal14:", "universal15:", "universal16:", "universal17:", "universal18:",
    "universal19:", "universal20:", "universal21:", "universal22:", "universal23:",
    "universal24:", "universal25:", "universal26:", "universal27:", "universal28:",
    "universal29:", "universalbrake1_bt:", "universalbrake2_bt:", "universalbrake3_bt:",
    "upperlight_sw:", "water1tempb:", "water1temp:", "water2temp:", "watercircuitslink_sw:",
    "waterheaterbreaker_sw:", "waterheater_sw:", "waterpumpbreaker_sw:", "waterpump_sw:",
    "whistle_bt:", "wipers_sw:",
};

// Appendix B: lamps (i-edenabled has no colon).
constexpr std::string_view kDodatekB[] = {
    "i-aklvents:", "i-backward:", "i-battery:", "i-brakeprofileg:", "i-brakeprofilep:",
    "i-brakeprofiler:", "i-brake_delay_r:", "i-brakingoff:", "i-braking-ezt2:", "i-braking-ezt:",
    "i-braking:", "i-cabactived:", "i-cablight:", "i-compressorany:", "i-compressorboff:",
    "i-compressorb:", "i-compressoroff:", "i-compressor:", "i-comp_ovld:", "i-contactorsb:",
    "i-contactors:", "i-converterboff:", "i-converterb:", "i-converteroff:", "i-converter:",
    "i-conv_ovldb:", "i-conv_ovld:", "i-coolingfans:", "i-dashboardlight:", "i-departure_signal:",
    "i-diff_relay2:", "i-diff_relay:", "i-distancecounter:", "i-doorpermit_any:",
    "i-doorpermit_left:", "i-doorpermit_right:", "i-doorstep:", "i-doors:", "i-door_blockedoff:",
    "i-door_blocked:", "i-door_left:", "i-door_right:", "i-dynamicbrake:", "i-edenabled",
    "i-engine_overheat:", "i-forward:", "i-fuelpumpoff:", "i-gear1:", "i-gear2:",
    "i-highcurrent:", "i-hvoltageb:", "i-hydrolockup:", "i-instrumentlight:",
    "i-instrumentlight_a:", "i-instrumentlight_c:", "i-instrumentlight_l:",
    "i-instrumentlight_m:", "i-leftend:", "i-leftlight:", "i-mainbreakerblinking:",
    "i-mainbreakerboff:", "i-mainbreakerb:", "i-mainbreakeroff:", "i-mainbreakerready:",
    "i-mainbreaker:", "i-mainpipelock:", "i-malfunctionb:", "i-malfunction:", "i-manual_brake:",
    "i-maxftt:", "i-maxft:", "i-motorblowers:", "i-motor_ovld:", "i-neutral:", "i-no_resistors:",
    "i-no_resistors_b:", "i-oil_overheat:", "i-radiomessage:", "i-radiostop:", "i-radio:",
    "i-rearleftend:", "i-rearleftlight:", "i-rearrightend:", "i-rearrightlight:",
    "i-rearupperlight:", "i-reserve:", "i-resistorsb:", "i-resistors:", "i-rightend:",
    "i-rightlight:", "i-scnd1:", "i-scnd2:", "i-scnd3:", "i-scnd4:", "i-scnd:",
    "i-security_aware:", "i-security_aware_cabsignal:", "i-security_cabsignal:", "i-slippery:",
    "i-springbrakeactive:", "i-springbrakeinactive:", "i-tempomat:", "i-timetablelight:",
    "i-trainheating:", "i-train_controll:", "i-universal0:", "i-universal1:", "i-universal2:",
    "i-universal3:", "i-universal4:", "i-universal5:", "i-universal6:", "i-universal7:",
    "i-universal8:", "i-universal9:", "i-upperlight:", "i-vent_ovld:", "i-vent_trim:",
    "i-voltbrake:", "i-wateraux_overheat:", "i-water_overheat:",
};

// Appendix C, first group: a later cabNmodel: does not reset them, and each
// entry adds one control.
constexpr std::string_view kZostajaPoModelu[] = {
    "tachometer:", "tachometerb:", "tachometern:", "tachometerd:", "hvcurrent:", "hvcurrentb:",
    "hvcurrent1:", "hvcurrent1b:", "hvcurrent2:", "hvcurrent2b:", "hvcurrent3:", "hvcurrent3b:",
    "eimscreen:", "brakes:", "brakepress:", "brakepressb:", "pipepress:", "pipepressb:",
    "scndpress:", "limpipepress:", "cntrlpress:", "springbrakepress:", "epctrlvalue:",
    "compressor:", "compressorb:", "oilpress:", "oiltemp:", "water1temp:", "water2temp:",
    "pantpress:", "hvoltage:", "enrot1m:", "enrot2m:", "enrot3m:", "engageratio:", "distcounter:",
    "shuntmodepower:", "heatingvoltage:", "heatingcurrent:", "doormode_sw:", "coolingfans_sw:",
    "pantfront_sw:", "pantrear_sw:", "pantfrontoff_sw:", "pantrearoff_sw:", "radio_sw:",
    "cablight_sw:", "springbraketoggle_bt:", "couplingdisconnect_sw:",
    "couplingdisconnectback_sw:", "mirrors_sw:", "manualbrake:", "pantselect_sw:", "i-doors:",
    "i-doorpermit_left:", "i-doorpermit_right:", "i-doorpermit_any:", "i-doorstep:",
    "i-mainpipelock:", "i-battery:", "i-cablight:", "pyscreen:",
};

// Appendix C, second group: not reset; one control each, replaced by a
// later entry with the same key.
constexpr std::string_view kZastepowanePoModelu[] = {
    "compressorlist_sw:", "i-aklvents:", "i-cabactived:", "i-compressorany:", "i-edenabled",
    "i-security_aware_cabsignal:",
};

// One row that overrides the shape a key got from the appendix lists, or brings in a key that
// neither list holds, as pyscreen: and pyscreenupdatetime: do. It says nothing of what a later
// cabNmodel: does: that still comes from the two lists above.
struct Osobny {
  std::string_view klucz;
  Ksztalt ksztalt;
};
// Keys with a shape of their own.
constexpr Osobny kOsobne[] = {
    {"clock:", Ksztalt::kZegar},
    {"brakes:", Ksztalt::kWskaznikPo2},
    {"eimscreen:", Ksztalt::kWskaznikPo2},
    {"pyscreen:", Ksztalt::kEkran},
    {"pyscreenupdatetime:", Ksztalt::kJedenToken},
};

// One row of the models vocabulary: the key as it is spelled, colon included, and the answer
// handed out for it unchanged.
struct Modeli {
  std::string_view klucz;
  // The number after the kind is read according to that kind: {kPrefiks, 1} means doors, while
  // {kTokeny, 1} means one token. Rows without a number leave that member at its default.
  KluczModeli co;
};
// The models part: the keys that matter there, with the kind of count
// (0 wheels, 1 doors, 5 pantographs, 7 door steps, 8 mirrors) or the tokens
// they take.
constexpr Modeli kModeli[] = {
    {"animations:", {RodzajModeli::kAnimacje}},
    {"lowpolyinterior:", {RodzajModeli::kNiskiPoligon}},
    {"brakemode:", {RodzajModeli::kNazwa}},
    {"loadmode:", {RodzajModeli::kNazwa}},
    {"animwheelprefix:", {RodzajModeli::kPrefiks, 0}},
    {"animdoorprefix:", {RodzajModeli::kPrefiks, 1}},
    {"animpantrd1prefix:", {RodzajModeli::kPrefiks, 5}},
    {"animpantrd2prefix:", {RodzajModeli::kPrefiks, 5}},
    {"animpantrg1prefix:", {RodzajModeli::kPrefiks, 5}},
    {"animpantrg2prefix:", {RodzajModeli::kPrefiks, 5}},
    {"animpantslprefix:", {RodzajModeli::kPrefiks, 5}},
    {"animstepprefix:", {RodzajModeli::kPrefiks, 7}},
    {"animmirrorprefix:", {RodzajModeli::kPrefiks, 8}},
    {"animwiperprefix:", {RodzajModeli::kPrefiksWycieraczki, 9}},
    {"animpendulumprefix:", {RodzajModeli::kPrefiksWahadla}},
    {"animpistonprefix:", {RodzajModeli::kTokeny, 1}},
    {"animconrodprefix:", {RodzajModeli::kTokeny, 1}},
    {"animreturnprefix:", {RodzajModeli::kTokeny, 1}},
    {"animexplinkprefix:", {RodzajModeli::kTokeny, 1}},
    {"animpantprefix:", {RodzajModeli::kTokeny, 1}},
    {"coupleradapter:", {RodzajModeli::kTokeny, 3}},
    {"pantfactors:", {RodzajModeli::kTokeny, 4}},
    {"attachments:", {RodzajModeli::kDoNawiasu}},
    {"loads:", {RodzajModeli::kDoNawiasu}},
};

// The keys are views and own no text. That holds because they all point at string literals in the
// arrays above, which live as long as the program; a key taken from a temporary string would
// dangle. Hashing goes by content, so a lookup needs no std::string built for it.
template <typename V>
using Po = std::unordered_map<std::string_view, V>;

// The cab vocabulary, merged from five arrays. The order of the passes decides the result, since a
// later one overwrites what an earlier one wrote. For "brakes:" the first list gives kWskaznik and
// kKasuje, kOsobne turns the shape into kWskaznikPo2, and kZostajaPoModelu turns kKasuje into
// kZostaje, so the key ends as a kWskaznikPo2 that stays.
const Po<KluczKabiny>& kabiny() {
  // Initialising a local static runs once even when several threads arrive together, the others
  // waiting for it. After that the map is const, so lookups need no lock.
  static const Po<KluczKabiny> table = [] {
    Po<KluczKabiny> t;
    // Being reset by a later cabNmodel: is the starting state for each key; the last two passes
    // lift it for the keys they name. A new gauge therefore needs a row in kDodatekA and, if it is
    // to outlive a model entry, a second one in one of those lists.
    for (const std::string_view k : kDodatekA) t[k] = {Ksztalt::kWskaznik, PoModelu::kKasuje};
    for (const std::string_view k : kDodatekB) t[k] = {Ksztalt::kLampka, PoModelu::kKasuje};
    // This assigns the whole value, so it has to come after the appendix lists, or kWskaznik would
    // replace the special shapes of "clock:", "brakes:" and "eimscreen:". It has to come before
    // the next two passes as well, because it sets kKasuje again.
    for (const Osobny& o : kOsobne) t[o.klucz] = {o.ksztalt, PoModelu::kKasuje};
    // Only po_modelu is written, so the shape from the earlier passes survives: "i-doors:" stays a
    // kLampka and "pyscreen:" a kEkran. A key listed here must also stand in one of the earlier
    // arrays, since operator[] would otherwise create it with a shape that no table chose.
    for (const std::string_view k : kZostajaPoModelu) t[k].po_modelu = PoModelu::kZostaje;
    // A key named in both lists would end as kZastepuje, this pass being the last. No key is in
    // both now, and a new one should go into one of them only.
    for (const std::string_view k : kZastepowanePoModelu) t[k].po_modelu = PoModelu::kZastepuje;
    return t;
  }();
  return table;
}

}  // namespace

// The match is exact, byte for byte: case counts, and so does the colon. "clock:" is found but
// "clock" is not, while "i-edenabled" is found only without a colon. The caller passes the token
// as these tables spell it.
const KluczKabiny* klucz_kabiny(std::string_view klucz) {
  const auto& t = kabiny();
  const auto it = t.find(klucz);
  // Null means the key is not a cab key, so the result has to be tested before use. Otherwise it
  // points into the static map, which is never changed after it is built: the pointer can be kept
  // while the program runs and is not the caller's to free.
  return it == t.end() ? nullptr : &it->second;
}

// The same exact match against the models keys. "animdoorprefix:" gives {kPrefiks, 1}, and a key
// used only in the cab, such as "clock:", gives null.
const KluczModeli* klucz_modeli(std::string_view klucz) {
  // Built on the first call, separately from the cab map, so a caller that asks only about models
  // never pays for merging the cab lists.
  static const Po<KluczModeli> table = [] {
    Po<KluczModeli> t;
    // Each key has a single row in kModeli, so the order of the rows does not matter. Were a key
    // repeated, its last row would win silently.
    for (const Modeli& m : kModeli) t[m.klucz] = m.co;
    return t;
  }();
  const auto it = table.find(klucz);
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace kirsal::sim
