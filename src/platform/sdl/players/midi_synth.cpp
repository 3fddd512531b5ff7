#include "platform/sdl/players/midi_synth.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <cstring>
#include <string>

#include "platform/sdl/players/midi_file.h"

namespace twd3 {
namespace {

// A bank offset that puts every preset out of reach of a MIDI bank number (0 to 16383).
constexpr int kNoBank = 1 << 15;
constexpr int kProgramChange = 0xC0;
constexpr int kNoteOn = 0x90;
constexpr int kSystemExclusive = 0xF0;

}  // namespace

MidiSynth::MidiSynth(const std::string& soundFonts, int rate, bool toMixer) : toMixer_(toMixer) {
  // The synthesizer is made and the soundfonts read on a thread of their own; nothing else
  // touches `synth_` before `read_`.
  loader_ = std::thread([this, soundFonts, rate] {
    settings_ = new_fluid_settings();
    if (settings_) {
      fluid_settings_setnum(settings_, "synth.sample-rate", rate);
      fluid_settings_setnum(settings_, "synth.gain", 0.6);
      // The player moves on with the samples the synthesizer renders, never on a timer thread
      // of its own, so the music keeps pace with the sound card (or the disk writer of the tests).
      fluid_settings_setstr(settings_, "player.timing-source", "sample");
      fluid_settings_setint(settings_, "synth.lock-memory", 0);
      // Only the samples of the presets the channels have selected are read and held: a General
      // MIDI soundfont is over a hundred megabytes, a tune uses a few of its instruments.
      fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
      // FluidSynth's own reset, at each file's start, chooses an instrument on all 16 channels and
      // so reads their samples; `Reset` chooses only those the file plays.
      fluid_settings_setint(settings_, "player.reset-synth", 0);
      synth_ = new_fluid_synth(settings_);
    }
    size_t start = 0;
    while (synth_ && start <= soundFonts.size()) {
      size_t end = soundFonts.find(';', start);
      if (end == std::string::npos) end = soundFonts.size();
      const std::string file = soundFonts.substr(start, end - start);
      // Read without a reset: that would choose an instrument, and so read samples, on every
      // channel.
      const int id = file.empty() ? FLUID_FAILED : fluid_synth_sfload(synth_, file.c_str(), 0);
      if (id != FLUID_FAILED) fonts_.push_back(id);
      start = end + 1;
    }
    read_ = true;
  });
}

MidiSynth::~MidiSynth() {
  Unload();
  if (loader_.joinable()) loader_.join();
  if (synth_) delete_fluid_synth(synth_);
  if (settings_) delete_fluid_settings(settings_);
}

bool MidiSynth::Ready() {
  if (loader_.joinable()) loader_.join();
  return synth_ && !fonts_.empty();
}

bool MidiSynth::Load(const std::filesystem::path& file, std::string* why) {
  Unload();
  std::optional<std::vector<uint8_t>> bytes = ReadMidiFile(file, "FluidSynth", why);
  if (!bytes) return false;
  file_ = std::move(*bytes);
  return true;
}

bool MidiSynth::LoadBytes(std::vector<uint8_t> bytes, std::string* why) {
  Unload();
  std::optional<std::vector<uint8_t>> midi = CheckMidiBytes(std::move(bytes), "FluidSynth", why);
  if (!midi) return false;
  file_ = std::move(*midi);
  return true;
}

void MidiSynth::DropPlayer() {
  fluid_player_t* old = nullptr;
  {
    std::lock_guard guard(lock_);
    old = player_;
    player_ = nullptr;
  }
  // Only after a player: the synthesizer is locked while the soundfont is being read.
  if (old) {
    fluid_player_stop(old);
    delete_fluid_player(old);
    Reset();
  }
}

void MidiSynth::SetBankOffset(int offset) {
  for (int id : fonts_) fluid_synth_set_bank_offset(synth_, id, offset);
}

void MidiSynth::Reset() {
  // A General MIDI reset: sounds off, every controller, pitch bend, mode and tuning back to its
  // default, and piano (drums on channel 10) on every channel. The instruments are looked up
  // with every preset out of reach, so that none is chosen (nor its samples read) until a note
  // needs it.
  SetBankOffset(kNoBank);
  fluid_synth_system_reset(synth_);
  SetBankOffset(0);
  for (int channel = 0; channel < kChannels; ++channel) {
    DeferredProgram& deferred = deferred_[channel];
    deferred.pending = true;
    int font = 0;
    fluid_synth_get_program(synth_, channel, &font, &deferred.bank, &deferred.program);
  }
}

void MidiSynth::SelectDeferredProgram(int channel) {
  DeferredProgram& deferred = deferred_[channel];
  deferred.pending = false;
  // The preset FluidSynth's reset would have found: the last soundfont read that has it.
  for (auto id = fonts_.rbegin(); id != fonts_.rend(); ++id) {
    fluid_sfont_t* font = fluid_synth_get_sfont_by_id(synth_, *id);
    if (!font || !fluid_sfont_get_preset(font, deferred.bank, deferred.program)) continue;
    // A bank select since the reset is kept for the next program change, as it would have been.
    int current = 0;
    int bank = 0;
    int program = 0;
    fluid_synth_get_program(synth_, channel, &current, &bank, &program);
    fluid_synth_program_select(synth_, channel, *id, deferred.bank, deferred.program);
    fluid_synth_bank_select(synth_, channel, bank);
    return;
  }
}

int MidiSynth::SendSystemExclusive(fluid_midi_event_t* event) {
  // A message of the file that resets channels (GM System On, a GS drum part ...) leaves them
  // without an instrument too, each to be given at its next note what the message chose.
  std::array<fluid_preset_t*, kChannels> before{};
  std::array<std::array<int, 2>, kChannels> programBefore{};
  for (int channel = 0; channel < kChannels; ++channel) {
    before[channel] = fluid_synth_get_channel_preset(synth_, channel);
    int font = 0;
    fluid_synth_get_program(synth_, channel, &font, &programBefore[channel][0],
                            &programBefore[channel][1]);
  }
  SetBankOffset(kNoBank);
  const int result = fluid_synth_handle_midi_event(synth_, event);
  SetBankOffset(0);
  for (int channel = 0; channel < kChannels; ++channel) {
    DeferredProgram& deferred = deferred_[channel];
    int font = 0;
    std::array<int, 2> program{};
    fluid_synth_get_program(synth_, channel, &font, &program[0], &program[1]);
    const bool dropped = before[channel] && !fluid_synth_get_channel_preset(synth_, channel);
    if (dropped || (deferred.pending && program != programBefore[channel])) {
      deferred = {true, program[0], program[1]};
    }
  }
  return result;
}

int MidiSynth::Send(void* self, fluid_midi_event_t* event) {
  auto* synth = static_cast<MidiSynth*>(self);
  const int type = fluid_midi_event_get_type(event);
  if (type == kSystemExclusive) return synth->SendSystemExclusive(event);
  const int channel = fluid_midi_event_get_channel(event);
  if (channel >= 0 && channel < kChannels) {
    if (type == kProgramChange) {
      synth->deferred_[channel].pending = false;
    } else if (type == kNoteOn && fluid_midi_event_get_velocity(event) > 0 &&
               synth->deferred_[channel].pending) {
      synth->SelectDeferredProgram(channel);
    }
  }
  return fluid_synth_handle_midi_event(synth->synth_, event);
}

void MidiSynth::Play() {
  waiting_ = false;
  if (file_.empty()) return;
  if (!read_) {
    DropPlayer();
    waiting_ = true;
    return;
  }
  Start();
}

bool MidiSynth::Poll() {
  if (!waiting_ || !read_) return waiting_;
  waiting_ = false;
  Start();
  return false;
}

void MidiSynth::Start() {
  Ready();  // joins the reader: `synth_` is settled from here on
  if (!synth_) return;
  DropPlayer();
  Reset();
  fluid_player_t* player = new_fluid_player(synth_);
  if (!player) return;
  fluid_player_set_playback_callback(player, &MidiSynth::Send, this);
  if (fluid_player_add_mem(player, file_.data(), file_.size()) != FLUID_OK ||
      fluid_player_play(player) != FLUID_OK) {
    delete_fluid_player(player);
    return;
  }
  {
    std::lock_guard guard(lock_);
    player_ = player;
  }
  if (toMixer_ && !hooked_) {
    Mix_HaltMusic();
    Mix_HookMusic(&MidiSynth::Fill, this);
    hooked_ = true;
  }
}

void MidiSynth::Stop() {
  waiting_ = false;
  if (hooked_) {
    Mix_HookMusic(nullptr, nullptr);
    hooked_ = false;
  }
  DropPlayer();
}

void MidiSynth::Unload() {
  Stop();
  file_.clear();
}

bool MidiSynth::Ended() {
  if (waiting_) return false;
  std::lock_guard guard(lock_);
  if (!player_ || fluid_player_get_status(player_) == FLUID_PLAYER_DONE) return true;
  // The player says it is done only seconds after the last event; the sequence has ended when
  // its last tick is reached, as a sequencer reports it. The length is known once it started.
  const int total = fluid_player_get_total_ticks(player_);
  return total > 0 && fluid_player_get_current_tick(player_) >= total;
}

void MidiSynth::Render(int16_t* out, int frames) {
  std::lock_guard guard(lock_);
  if (!player_ || frames <= 0) return;
  fluid_synth_write_s16(synth_, frames, out, 0, 2, out, 1, 2);
}

void MidiSynth::Fill(void* self, uint8_t* stream, int len) {
  // The stream arrives silent; the music is written before the channels are mixed in.
  static_cast<MidiSynth*>(self)->Render(reinterpret_cast<int16_t*>(stream), len / 4);
}

}  // namespace twd3
