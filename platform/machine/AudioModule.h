// Where the real audio system comes from. It is built over libpulse (the client of PulseAudio
// and of PipeWire's PulseAudio service), which a radozov call must never map: it lives in a
// module beside the executable (platform/linux/pulse), loaded on first use through the loader
// the application names once.
//
//     AudioModule::setLoader(&AudioModule::loadBesideExecutable);    // Moorlane/main.cpp
//     std::unique_ptr<AudioSystem> audio = AudioModule::makeDeferred();
//     audio->dataSize(audio::systemObject, {audio::devices});        // loads, then connects
//
// Without a usable module, or without a sound server, every access fails: no devices, never a
// wait beyond the backend's bound. Main thread (as every AudioSystem).
#pragma once

#include "platform/machine/AudioSystem.h"

#include <memory>

namespace moorlane::platform {

// What the module offers. It is built from the same sources by the same compiler, so the C++
// types passed through it are the same; nothing thrown crosses it.
struct AudioEntryPoints {
    static constexpr int currentVersion = 1;
    int version = currentVersion;
    // A new client of the sound server at that address (nullptr: the user's default server).
    std::unique_ptr<AudioSystem> (*makeSystem)(const char *server) = nullptr;

    bool usable() const { return version == currentVersion && makeSystem != nullptr; }
};

namespace AudioModule {

inline constexpr const char *moduleFileName = "moorlane-audio.so";
inline constexpr const char *entryName = "moorlane_audio_entry";

using Loader = const AudioEntryPoints *(*)();
// The loader is asked once, by the first deferred system that is used.
void setLoader(Loader loader);
// An audio system that asks for the module on its first use and forwards to the module's
// client of the default server; while there is none, every access fails.
std::unique_ptr<AudioSystem> makeDeferred();

// The module's entry points, loaded through the current record's plug-in loader from beside the
// executable and kept loaded for the life of the process; nullptr when the record has no loader
// or the module is missing, refused or of another version.
const AudioEntryPoints *loadBesideExecutable();

} // namespace AudioModule

} // namespace moorlane::platform
