// Music, sound and movies: the medium, CD tracks, MIDI files, wave sounds, the fade and the loop.
#include <string>

#include "engine/command_table.h"
#include "engine/engine.h"
#include "engine/file_names.h"
#include "engine/music.h"
#include "script/params.h"

namespace twd3 {

Flow CmdMedia(Engine& e) {
  TWD3_READ(word, ReadTokenParam(e.lexer));
  if (word == "MIDI") {
    e.media.mediaMode = 2;
  } else if (word == "CD") {
    e.media.mediaMode = 1;
  } else if (word == "NONE") {
    e.media.mediaMode = 0;
  } else {
    e.ScenarioError(Message("命令MEDIAへのパラメータが間違っています"));
    return Flow::kEnd;
  }
  return EndOfCommand(e.lexer);
}

Flow CmdCd(Engine& e) {
  TWD3_READ(track, ReadNumberParam(e.lexer));
  if (e.media.mediaMode == 1) {
    PlayCdTrack(e, track);
    e.media.currentMedium = 1;
    e.media.cdTrack = track;
    e.media.cdLoopTrack = track;
  }
  return EndOfCommand(e.lexer);
}

Flow CmdMidi(Engine& e) {
  TWD3_READ(file, ReadStringParam(e.lexer));
  CheckMediaFile(e, e.lexer.MarkPos(), file, "MIDI file");
  if (e.media.mediaMode == 2) {
    PlayMidi(e, file);
    e.media.currentMedium = 2;
    e.media.midiFileName = std::move(file);
  }
  return EndOfCommand(e.lexer);
}

Flow CmdWave(Engine& e) {
  TWD3_READ(file, ReadStringParam(e.lexer));
  CheckMediaFile(e, e.lexer.MarkPos(), file, "sound");
  e.media.bgWaveName = "none";
  // A file that cannot be read plays what the buffer still holds.
  LoadWave(e, file);
  PlayWaveOnce(e);
  return EndOfCommand(e.lexer);
}

Flow CmdBgwave(Engine& e) {
  TWD3_READ(file, ReadStringParam(e.lexer));
  CheckMediaFile(e, e.lexer.MarkPos(), file, "sound");
  e.media.bgWaveName = file;
  LoadWave(e, file);
  PlayWaveLoop(e);
  return EndOfCommand(e.lexer);
}

Flow CmdBgstop(Engine& e) {
  StopWave(e);
  e.media.bgWaveName = "none";
  return EndOfCommand(e.lexer);
}

Flow CmdStop(Engine& e) {
  StopCd(e, false);
  StopMidi(e);
  StopWave(e);
  e.media.currentMedium = 0;
  e.media.midiFileName.clear();
  e.media.bgWaveName = "none";
  return EndOfCommand(e.lexer);
}

Flow CmdFadeon(Engine& e) {
  TWD3_READ(stepMs, ReadNumberParam(e.lexer));
  e.media.fadeStepMs = stepMs;
  e.media.fadeOutOn = 1;
  return EndOfCommand(e.lexer);
}

Flow CmdFadeoff(Engine& e) {
  e.media.fadeOutOn = 0;
  return EndOfCommand(e.lexer);
}

Flow CmdLoop(Engine& e) {
  TWD3_READ(word, ReadTokenParam(e.lexer));
  // Any other word leaves the flag as it was, and is no error.
  if (word == "ON") e.media.loopMusic = 1;
  if (word == "OFF") e.media.loopMusic = 0;
  return EndOfCommand(e.lexer);
}

Flow CmdAvi(Engine& e) {
  TWD3_READ(file, ReadStringParam(e.lexer));
  CheckMediaFile(e, e.lexer.MarkPos(), file, "movie");
  PlayMovie(e, file);
  return EndOfCommand(e.lexer);
}

Flow CmdStopavi(Engine& e) {
  StopMovie(e);
  return EndOfCommand(e.lexer);
}

}  // namespace twd3
