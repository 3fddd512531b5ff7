#pragma once

#include <cstdint>
#include <string>

namespace twd3 {

class Engine;
class MediaDevice;

// The temporary copy a MIDI file plays from, in the program's temporary folder.
inline constexpr const char* kMidiCopyName = "twd3mdtm.mid";

// CD audio stops and the device closes, whatever state it was in.
void StopCdDevice(MediaDevice& device);

// CD audio stops and the device closes; fading allowed (the fade arrives with the media layer).
void StopCd(Engine& e);
// MIDI stops and its temporary copy goes; nothing when no sequence is open.
void StopMidi(Engine& e);
// CD track `track` from its start to the start of the next track.
void PlayCdTrack(Engine& e, int32_t track);
// The MIDI file from its start, played from a temporary copy.
void PlayMidi(Engine& e, const std::string& file);

// CD audio and MIDI stop at once (script errors).
void StopMusicImmediately(Engine& e);
// CD audio, MIDI and the wave sound stop at once (restart, END).
void StopAllSoundImmediately(Engine& e);
// Timer 1: a looping piece that has ended starts again.
void CheckMusicLoop(Engine& e);

// The sound escapes of scenario text: "!C", "!M", "!W", "!S".
void TextEscapeCd(Engine& e, int32_t track);
void TextEscapeMidi(Engine& e, const std::string& file);
void TextEscapeWave(Engine& e, const std::string& file);
void TextEscapeStop(Engine& e);

}  // namespace twd3
