#pragma once

#include <cstdint>
#include <string>

namespace twd3 {

class EngineWindow;
class Host;

// The temporary copy a MIDI file plays from, in the program's temporary folder.
inline constexpr const char* kMidiCopyName = "twd3mdtm.mid";

// CD audio stops and the device closes, whatever state it was in.
void StopCdDevice(Host& host);

// CD audio and MIDI stop at once (script errors).
void StopMusicImmediately(EngineWindow& w);
// CD audio, MIDI and the wave sound stop at once (restart, END).
void StopAllSoundImmediately(EngineWindow& w);
// Timer 1: a looping piece that has ended starts again.
void CheckMusicLoop(EngineWindow& w);

// The sound escapes of scenario text: "!C", "!M", "!W", "!S".
void TextEscapeCd(EngineWindow& w, int32_t track);
void TextEscapeMidi(EngineWindow& w, const std::string& file);
void TextEscapeWave(EngineWindow& w, const std::string& file);
void TextEscapeStop(EngineWindow& w);

}  // namespace twd3
