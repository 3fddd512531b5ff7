#pragma once

#include <cstdint>
#include <string>

namespace twd3 {

class Engine;
class MediaDevice;

// The temporary copy a MIDI file plays from, in the program's temporary folder.
inline constexpr const char* kMidiCopyName = "twd3mdtm.mid";
// A wave file larger than this is not read, nor a MIDI file larger than that; they play nothing
// and are named on standard error. Six minutes of CD-quality stereo is far beyond any sound a game
// of the time plays from memory; standard MIDI files of games are tens of kilobytes.
inline constexpr uint64_t kMaxWaveBytes = 64u << 20;
inline constexpr uint64_t kMaxMidiBytes = 16u << 20;

// CD audio: the track files of the game folder stand in for the disc.
void PlayCdTrack(Engine& e, int32_t track);
// With `immediate` false a playing CD fades out first when the fade is on.
void StopCd(Engine& e, bool immediate);
bool CdIsStopped(Engine& e);
// CD audio stops and the device closes, whatever state it was in (exit without a window).
void StopCdDevice(MediaDevice& device);

// MIDI, played from a temporary copy; it is never faded.
void PlayMidi(Engine& e, const std::string& file);
void StopMidi(Engine& e);
bool MidiIsStopped(Engine& e);
void ReplayMidi(Engine& e);

// The wave sound: one file held in memory, played once or looped.
bool LoadWave(Engine& e, const std::string& file);
void PlayWaveOnce(Engine& e);
void PlayWaveLoop(Engine& e);
void StopWave(Engine& e);

// The movie over the whole picture.
void PlayMovie(Engine& e, const std::string& file);
void StopMovie(Engine& e);

// CD audio and MIDI stop at once (script errors).
void StopMusicImmediately(Engine& e);
// CD audio, MIDI and the wave sound stop at once (restart, END).
void StopAllSoundImmediately(Engine& e);
// Timer 1: a looping piece that has ended starts again.
void MusicLoopTick(Engine& e);

// The sound escapes of scenario text: "!C", "!M", "!W", "!S".
void TextEscapeCd(Engine& e, int32_t track);
void TextEscapeMidi(Engine& e, const std::string& file);
void TextEscapeWave(Engine& e, const std::string& file);
void TextEscapeStop(Engine& e);

}  // namespace twd3
