#pragma once
// The model file a vehicle names: which file it is, read through the run's
// model cache.

#include <memory>
#include <string>
#include <string_view>

#include "analysis/model.h"
#include "analysis/srodowisko.h"

namespace kirsal {

/// The binary form's file name: without its last four characters, + ".e3d".
/// Empty when the name is shorter than four characters (no binary form).
std::string nazwa_e3d(std::string_view plik_modelu);
/// The name used for files: one trailing "#" (the simulator's marker) dropped.
std::string_view nazwa_pliku_modelu(std::string_view plik_modelu);

/// Reads one model file at its resolved path, within a budget of its own
/// (kModelLimits) that stops at `stop`. Absent, shorter than 4 bytes or
/// unreadable (with a warning): not read (`wczytano` false). Past its limits:
/// what was read within them, with a warning. A text model's included files
/// are below `sciezka_dostepu`; none are read when it is empty.
Model czytaj_plik_modelu(FileSystem& fs, const Codec& codec, const std::string& path, bool binary,
                         WarningSink* warnings, const std::string& sciezka_dostepu = {},
                         StopRequest* stop = nullptr);

/// The model `plik_modelu` of the vehicle folder `kat`: the binary form when
/// it can be read, else the text form. Never null. Each model is read once
/// per cache; a caller that asks for a model another thread is reading
/// waits for it.
std::shared_ptr<const Model> czytaj_model(Srodowisko& env, const std::string& kat,
                                          std::string_view plik_modelu, const OpcjeAnalizy& opcje);

/// The model `plik_modelu` of the vehicle folder `kat` as the simulator
/// finds it: the name's extension cut, the first of F.e3d, models/F.e3d,
/// F.t3d, models/F.t3d that exists (F the name in the vehicle's folder, and
/// models/ below the data folder), that form and no other. Null when none
/// exists or the one found gives no submodel.
std::shared_ptr<const Model> model_symulatora(Srodowisko& env, const std::string& kat,
                                              std::string_view plik_modelu,
                                              const OpcjeAnalizy& opcje);

}  // namespace kirsal
