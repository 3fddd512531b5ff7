#include "engine/music.h"

#include <system_error>

#include "engine/engine.h"
#include "formats/sjis.h"
#include "media/command_strings.h"

namespace twd3 {
namespace {

// Waits until more than `stepMs` have passed since `t0`; a negative step does not wait.
void WaitPast(Engine& e, uint32_t t0, int32_t stepMs) {
  for (;;) {
    const int64_t elapsed = static_cast<uint32_t>(e.clock.NowMs() - t0);
    if (elapsed > stepMs) return;
    e.clock.Sleep(static_cast<uint32_t>(stepMs - elapsed + 1));
  }
}

// 255 volume steps of `stepMs` each, then the stop; the volume is left as it was.
void FadeOutCd(Engine& e, int32_t stepMs) {
  const uint32_t volume = e.device.CdVolume();
  for (int j = 0; j < 255; ++j) {
    const uint32_t t0 = e.clock.NowMs();
    e.device.SetCdVolume(FadeStepVolume(volume, j));
    WaitPast(e, t0, stepMs);
  }
  e.device.SendMedia("stop cdaudio");
  e.device.SetCdVolume(volume);
}

std::string MidiCopyPath(Engine& e) {
  return JoinFolderName(e.folder.TempDir().string(), kMidiCopyName);
}

// False, and the file named once on standard error, when it is larger than `limit`.
bool WithinLimit(Engine& e, const std::string& file, const char* kind, uint64_t limit) {
  const std::optional<uint64_t> size = e.folder.Size(file);
  if (!size || *size <= limit) return true;
  // Once for the file, however the scenario spells it.
  const std::optional<std::filesystem::path> path = e.folder.Find(file);
  if (e.toldFiles.insert(path ? path->string() : file).second) {
    e.window.Warn(std::string("the ") + kind + " " + SjisToUtf8(file) +
                  " does not play: it is larger than " + std::to_string(limit >> 20) + " MB (" +
                  std::to_string(*size) + " bytes)");
  }
  return false;
}

}  // namespace

void PlayCdTrack(Engine& e, int32_t track) {
  StopCd(e, false);
  e.device.SendMedia("open cdaudio shareable");
  e.device.SendMedia("set cdaudio time format tmsf");
  e.device.SendMedia(CdSeekCommand(track));
  // A track that ends the disc has no next track to stop at: play to the end of the disc.
  if (e.device.SendMedia(CdPlayToCommand(track)).error != 0) {
    e.device.SendMedia("play cdaudio notify");
  }
}

void StopCd(Engine& e, bool immediate) {
  if (!immediate && e.media.fadeOutOn && !CdIsStopped(e)) {
    FadeOutCd(e, e.media.fadeStepMs);
  } else {
    e.device.SendMedia("stop cdaudio");
  }
  e.device.SendMedia("close cdaudio");
}

bool CdIsStopped(Engine& e) {
  return IsStoppedReply(e.device.SendMedia("status cdaudio mode").text);
}

void StopCdDevice(MediaDevice& device) {
  device.SendMedia("stop cdaudio");
  device.SendMedia("close cdaudio");
}

void PlayMidi(Engine& e, const std::string& file) {
  StopMidi(e);
  // A missing file makes no copy, nor one too large; the open then fails and nothing plays.
  std::error_code error;
  if (!WithinLimit(e, file, "MIDI file", kMaxMidiBytes)) {
    e.folder.RemoveTempFile(kMidiCopyName);
  } else if (!e.folder.CopyToTemp(file, kMidiCopyName, kMaxMidiBytes, error) &&
             e.folder.Exists(file)) {
    e.window.Warn("cannot read " + SjisToUtf8(file) + ": " + error.message());
  }
  e.media.midiOpen = true;
  e.device.SendMedia(MidiOpenCommand(MidiCopyPath(e)));
  e.device.SendMedia("play midifile notify from 0");
}

void StopMidi(Engine& e) {
  if (!e.media.midiOpen) return;
  e.media.midiOpen = false;
  e.device.SendMedia("stop midifile");
  e.device.SendMedia("close midifile");
  e.folder.RemoveTempFile(kMidiCopyName);
}

bool MidiIsStopped(Engine& e) {
  return IsStoppedReply(e.device.SendMedia("status midifile mode").text);
}

void ReplayMidi(Engine& e) {
  e.device.SendMedia("play midifile from 0 notify");
}

bool LoadWave(Engine& e, const std::string& file) {
  if (!WithinLimit(e, file, "sound", kMaxWaveBytes)) return false;
  const auto size = e.folder.Size(file);
  if (!size) return false;
  auto bytes = e.folder.Read(file, kMaxWaveBytes);
  if (!bytes || bytes->size() > kMaxWaveBytes) return false;
  // The sound playing from the old buffer ends before the buffer goes.
  if (e.media.waveLoaded) StopWave(e);
  e.media.waveSound = std::move(*bytes);
  e.media.waveName = file;
  e.media.waveLoaded = true;
  return true;
}

void PlayWaveOnce(Engine& e) {
  e.device.PlayWave(e.media.waveSound, false, SjisToUtf8(e.media.waveName));
}

void PlayWaveLoop(Engine& e) {
  e.device.PlayWave(e.media.waveSound, true, SjisToUtf8(e.media.waveName));
}

void StopWave(Engine& e) {
  e.device.StopWave();
}

void PlayMovie(Engine& e, const std::string& file) {
  // A file inside the game folder is named as it is spelled there; any other name opens nothing.
  std::string name = file;
  std::string root = e.folder.Root().string();
  // On a disc the name lies below the image's path, and the players read the file from the disc
  // in place.
  std::error_code error;
  if (auto found = e.folder.Find(file, error)) {
    name = found->lexically_relative(e.folder.Root()).string();
    for (char& c : name) {
      if (c == '/') c = '\\';
    }
  } else if (e.folder.Disc() && error && error != std::errc::no_such_file_or_directory) {
    e.window.Warn("cannot read " + SjisToUtf8(file) + ": " + error.message());
  }
  e.windowState.moviePlaying = 1;
  e.device.SendMedia(MovieOpenCommand(root, name));
  e.device.SendMedia("set myavi audio on video on");
  e.device.SendMedia("put myavi destination at 0 0 640 480");
  e.device.SendMedia(MovieWindowCommand(e.device.MovieWindowHandle()));
  e.device.SendMedia("play myavi from 0");
}

void StopMovie(Engine& e) {
  e.device.SendMedia("stop myavi");
  e.device.SendMedia("close myavi");
  e.windowState.moviePlaying = 0;
}

void StopMusicImmediately(Engine& e) {
  StopCd(e, true);
  StopMidi(e);
}

void StopAllSoundImmediately(Engine& e) {
  StopCd(e, true);
  StopMidi(e);
  StopWave(e);
}

void MusicLoopTick(Engine& e) {
  MediaState& m = e.media;
  if (m.loopMusic && m.currentMedium == 1 && CdIsStopped(e)) {
    PlayCdTrack(e, m.cdLoopTrack);
  } else if (m.loopMusic && m.currentMedium == 2 && MidiIsStopped(e)) {
    ReplayMidi(e);
  }
}

void TextEscapeCd(Engine& e, int32_t track) {
  if (e.media.mediaMode != 1) return;
  PlayCdTrack(e, track);
  e.media.cdTrack = track;
  e.media.cdLoopTrack = track;
  e.media.currentMedium = 1;
}

void TextEscapeMidi(Engine& e, const std::string& file) {
  if (e.media.mediaMode != 2) return;
  PlayMidi(e, file);
  e.media.currentMedium = 2;
  e.media.midiFileName = file;
}

void TextEscapeWave(Engine& e, const std::string& file) {
  LoadWave(e, file);
  PlayWaveOnce(e);
  e.media.bgWaveName = "none";
}

void TextEscapeStop(Engine& e) {
  StopMidi(e);
  StopCd(e, false);
  e.media.bgWaveName = "none";
  e.media.cdTrack = 0;
  e.media.midiFileName.clear();
  e.media.currentMedium = 0;
  StopWave(e);
}

}  // namespace twd3
