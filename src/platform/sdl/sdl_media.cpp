#include "platform/sdl/sdl_media.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "formats/bytes.h"
#include "platform/folder_walk.h"
#include "platform/sdl/movie_player.h"
#include "platform/sdl/players/wave_sound.h"

namespace twd3 {
namespace {

// A wave file grows when converted to the output format (8-bit mono 11 kHz sixteen times);
// beyond this it plays nothing.
constexpr uint64_t kMaxConvertedWave = 256u << 20;
// How often the next CD track, or the soundfont a MIDI file waits for, is looked for.
constexpr uint32_t kCdPollMs = 20;

// The SDL_mixer reader that a track file's extension names.
Mix_MusicType TrackType(const std::filesystem::path& file) {
  const std::string ext = AsciiLower(file.extension().string());
  if (ext == ".ogg") return MUS_OGG;
  if (ext == ".flac") return MUS_FLAC;
  if (ext == ".mp3") return MUS_MP3;
  if (ext == ".wav") return MUS_WAV;
  return MUS_NONE;
}

}  // namespace

void SdlMedia::MusicFree::operator()(_Mix_Music* m) const {
  Mix_FreeMusic(m);
}

void SdlMedia::ChunkFree::operator()(Mix_Chunk* c) const {
  Mix_FreeChunk(c);
}

SdlMedia::SdlMedia(std::filesystem::path gameDir, Warn warn)
    : warn_(std::move(warn)),
      audio_(warn_),
      players_(warn_),
      commands_(*this, std::move(gameDir), warn_) {}

SdlMedia::~SdlMedia() {
  Shutdown();
}

void SdlMedia::Shutdown() {
  movie_.reset();
  movieDecoder_.reset();
  wave_.reset();
  discAudio_.Stop();
  driveAudio_.Stop();
  cdMusic_.reset();
  midi_.reset();
  owner_ = MusicOwner::kNone;
  audio_.Close();
}

void SdlMedia::AttachScreen(ClientFrame& frame, Show show) {
  frame_ = &frame;
  show_ = std::move(show);
}

uint64_t SdlMedia::NowMs() const {
  return SDL_GetTicks64();
}

void SdlMedia::WarnOnce(const std::string& key, const std::string& text) {
  if (!told_.insert(key).second) return;
  if (warn_) warn_(text);
}

MediaReply SdlMedia::SendMedia(const std::string& command) {
  return commands_.Send(command);
}

std::optional<uint32_t> SdlMedia::Service() {
  std::optional<uint32_t> due;
  if (discAudio_.Active()) TellUndecodable();
  if (owner_ == MusicOwner::kCd && cdNext_ < cdQueue_.size()) {
    if (!MusicPlaying()) StartNextCdTrack();
    due = kCdPollMs;
  }
  if (midi_ && midi_->Poll()) due = kCdPollMs;
  if (movie_ && frame_) {
    if (auto next = movie_->Service(NowMs(), *frame_, show_)) {
      due = std::min(due.value_or(*next), *next);
    }
  }
  return due;
}

bool SdlMedia::AudioReady() {
  return audio_.Ready();
}

bool SdlMedia::MusicPlaying() {
  return Mix_PlayingMusic() != 0;
}

void SdlMedia::SetVolume(int percent) {
  audio_.SetVolume(percent);
}

void SdlMedia::SetCdVolume(uint32_t volume) {
  cdVolume_ = volume;
  if (owner_ == MusicOwner::kCd) ApplyCdVolume();
}

void SdlMedia::ApplyCdVolume() {
  const uint32_t left = cdVolume_ & 0xFFFF, right = cdVolume_ >> 16;
  const uint32_t level = ((left + right) / 2 * MIX_MAX_VOLUME + 32767) / 65535;
  Mix_VolumeMusic(static_cast<int>(level));
  discAudio_.SetVolume(static_cast<int>(level));
  driveAudio_.SetVolume(static_cast<int>(level));
}

void SdlMedia::PlayCd(const CdDisc& disc, int first, int end) {
  StopCd();
  // One music stream: the CD takes it over from MIDI.
  if (owner_ == MusicOwner::kMidi) StopFile(MediaKind::kSequencer);
  if (disc.image) {
    if (!AudioReady()) return;
    owner_ = MusicOwner::kCd;
    ApplyCdVolume();
    if (const CdDriveSource* drive = CdDriveOf(*disc.image)) {
      driveAudio_.Play(*drive, ImageAudioRuns(*disc.image, first, end));
      return;
    }
    std::vector<CdAudioRun> runs = ImageAudioRuns(*disc.image, first, end);
    // The players' module only for tracks kept in sound files; raw sectors need none.
    const bool decoded = std::any_of(runs.begin(), runs.end(), [](const CdAudioRun& run) {
      return run.format == SectorFormat::kDecodedElsewhere;
    });
    discAudio_.Play(disc.image, std::move(runs), decoded ? players_.Get() : nullptr);
    TellUndecodable();
    return;
  }
  for (const auto& [track, file] : disc.tracks) {
    if (track >= first && track < end) cdQueue_.push_back(file);
  }
  if (!AudioReady()) return;
  owner_ = MusicOwner::kCd;
  StartNextCdTrack();
}

FileDescriptor SdlMedia::OpenInGameFolder(const std::filesystem::path& file, const char* kind) {
  std::error_code error;
  std::optional<FolderEntry> entry =
      WalkToPath(commands_.GameDir(), file, LinkRule::kStayInside, error);
  FileDescriptor fd;
  if (entry && !error) fd = OpenEntry(*entry, O_RDONLY | O_NONBLOCK, error);
  struct stat info {};
  if (fd && (fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))) {
    error = FileError::kNotRegular;
    fd.Reset();
  }
  if (error == FolderError::kLeadsOutside) {
    WarnOnce(file.string(), "twd3: the " + std::string(kind) + " " + file.string() +
                                " lies outside the game folder");
  } else if (error) {
    WarnOnce(file.string(), "twd3: the " + std::string(kind) + " " + file.string() +
                                " does not play: " + error.message());
  }
  return fd;
}

bool SdlMedia::StartNextCdTrack() {
  while (cdNext_ < cdQueue_.size()) {
    const auto& file = cdQueue_[cdNext_++];
    FileDescriptor fd = OpenInGameFolder(file, "CD track");
    FILE* stream = fd ? fdopen(fd.Get(), "rb") : nullptr;
    if (!stream) continue;
    fd.Release();
    SDL_RWops* rw = SDL_RWFromFP(stream, SDL_TRUE);
    if (!rw) {
      std::fclose(stream);
      continue;
    }
    Music track(Mix_LoadMUSType_RW(rw, TrackType(file), 1));
    if (!track) {
      WarnOnce(file.string(),
               "twd3: the CD track " + file.string() + " does not play: " + Mix_GetError());
      continue;
    }
    cdMusic_ = std::move(track);
    ApplyCdVolume();
    if (Mix_PlayMusic(cdMusic_.get(), 0) == 0) return true;
  }
  return false;
}

void SdlMedia::TellUndecodable() {
  for (const DiscAudio::Undecodable& u : discAudio_.TakeUndecodable()) {
    WarnOnce("cd sound file " + u.file, "twd3: the sound file " + u.file + " of CD track " +
                                            std::to_string(u.track) + " does not play (" + u.why +
                                            "); the track is silent");
  }
}

void SdlMedia::StopCd() {
  discAudio_.Stop();
  driveAudio_.Stop();
  if (owner_ == MusicOwner::kCd) {
    Mix_HaltMusic();
    owner_ = MusicOwner::kNone;
  }
  cdMusic_.reset();
  cdQueue_.clear();
  cdNext_ = 0;
}

bool SdlMedia::LoadFile(MediaKind kind, const std::filesystem::path& file) {
  if (kind == MediaKind::kSequencer) {
    if (!AudioReady()) return true;  // plays silently
    // The soundfont is read once, from the first MIDI file on, while the game goes on; a play
    // waits for it, the open does not.
    if (!midi_ && !audio_.SoundFonts().empty()) {
      const PlayerModule* players = players_.Get();
      if (!players) return false;
      midi_ = players->newMidi(audio_.SoundFonts(), AudioOutput::kRate);
    }
    if (!midi_ || (!midi_->Reading() && !midi_->Ready())) {
      WarnOnce("midi",
               "twd3: MIDI music does not play: no General MIDI soundfont could be read (install "
               "fluid-soundfont-gm or set SDL_SOUNDFONTS)");
      return false;
    }
    if (owner_ == MusicOwner::kMidi) owner_ = MusicOwner::kNone;
    std::string why;
    if (midi_->Load(file, &why)) return true;
    const std::string name = namer_ ? namer_(file) : file.filename().string();
    WarnOnce("MIDI " + name, "twd3: the MIDI file " + name + " does not play: " + why);
    return false;
  }
  if (kind != MediaKind::kVideo) return false;
  const std::string name = file.filename().string();
  std::string why;
  std::unique_ptr<MovieSource> decoder;
  if (std::optional<DiscGame::File> onDisc = commands_.FindOnDisc(file)) {
    decoder = OpenDiscMovie(*onDisc, &why);
  } else {
    FileDescriptor fd = OpenInGameFolder(file, "movie");
    if (!fd) return false;
    decoder = OpenMovie(std::move(fd), &why);
  }
  if (!decoder) {
    if (!why.empty()) WarnOnce(file.string(), "twd3: the movie " + name + " does not play: " + why);
    return false;
  }
  movie_.reset();
  movieDecoder_ = std::move(decoder);
  movieFile_ = file;
  return true;
}

void SdlMedia::PlayFile(MediaKind kind) {
  if (kind == MediaKind::kSequencer) {
    if (!midi_) return;
    if (owner_ == MusicOwner::kCd) StopCd();
    midi_->Play();
    if (midi_->Playing()) owner_ = MusicOwner::kMidi;
    return;
  }
  if (kind != MediaKind::kVideo) return;
  movie_.reset();
  // "from 0": a movie played before starts again from a freshly opened file.
  if (!movieDecoder_ && !movieFile_.empty()) {
    if (std::optional<DiscGame::File> onDisc = commands_.FindOnDisc(movieFile_)) {
      movieDecoder_ = OpenDiscMovie(*onDisc, nullptr);
    } else if (FileDescriptor fd = OpenInGameFolder(movieFile_, "movie")) {
      movieDecoder_ = OpenMovie(std::move(fd), nullptr);
    }
  }
  if (!movieDecoder_) return;
  movie_ = std::make_unique<MoviePlayer>(std::move(movieDecoder_), AudioReady() ? &audio_ : nullptr,
                                         NowMs());
  if (frame_) movie_->Service(NowMs(), *frame_, show_);
}

std::unique_ptr<MovieSource> SdlMedia::OpenMovie(FileDescriptor fd, std::string* why) {
  // Without the players the loader has said why, once.
  const PlayerModule* players = players_.Get();
  if (!players) return nullptr;
  return players->openMovie(fd.Release(), {AudioOutput::kRate, AudioOutput::kChannels}, why);
}

std::unique_ptr<MovieSource> SdlMedia::OpenDiscMovie(const DiscGame::File& file,
                                                     std::string* why) {
  const PlayerModule* players = players_.Get();
  if (!players) return nullptr;
  // The reader keeps the disc open for as long as the movie plays.
  auto read = [disc = commands_.DiscGameInUse(), entry = file.entry](
                  uint64_t offset, std::span<uint8_t> out, std::string& error) {
    return disc->Read(entry, offset, out, error);
  };
  return players->openMovieReader(file.entry.size, std::move(read),
                                  {AudioOutput::kRate, AudioOutput::kChannels}, why);
}

void SdlMedia::StopFile(MediaKind kind) {
  if (kind == MediaKind::kSequencer) {
    if (midi_) midi_->Stop();
    if (owner_ == MusicOwner::kMidi) owner_ = MusicOwner::kNone;
    return;
  }
  // The last picture stays in the client picture until the game draws again.
  if (kind == MediaKind::kVideo) movie_.reset();
}

void SdlMedia::CloseFile(MediaKind kind) {
  StopFile(kind);
  if (kind == MediaKind::kSequencer && midi_) midi_->Unload();
  if (kind == MediaKind::kVideo) {
    movieDecoder_.reset();
    movieFile_.clear();
  }
}

bool SdlMedia::Ended(MediaKind kind) {
  if (!AudioReady() && kind != MediaKind::kVideo) return false;  // silent music never ends
  switch (kind) {
    case MediaKind::kCdAudio:
      if (owner_ != MusicOwner::kCd) return true;
      if (driveAudio_.Active()) {
        if (std::string error = driveAudio_.TakeError(); !error.empty()) {
          WarnOnce("cd drive read",
                   "twd3: the CD music is silent where the drive failed: " + error);
        }
        return driveAudio_.Ended();
      }
      if (discAudio_.Active()) {
        if (std::string error = discAudio_.TakeError(); !error.empty()) {
          WarnOnce("cd image read", "twd3: the CD music stopped: " + error);
        }
        TellUndecodable();
        return discAudio_.Ended();
      }
      if (!MusicPlaying()) StartNextCdTrack();
      return !MusicPlaying() && cdNext_ >= cdQueue_.size();
    case MediaKind::kSequencer:
      return owner_ != MusicOwner::kMidi || !midi_ || midi_->Ended();
    case MediaKind::kVideo:
      if (movie_ && frame_) movie_->Service(NowMs(), *frame_, show_);
      return !movie_ || movie_->Ended();
  }
  return true;
}

void SdlMedia::PlayWave(const std::vector<uint8_t>& wav, bool loop, const std::string& name) {
  StopWave();
  if (wav.empty() || !AudioReady()) return;
  std::string why;
  // Only what SDL cannot read loads the players.
  auto compressed = [this](std::span<const uint8_t> bytes, int rate, int channels,
                           uint64_t maxBytes,
                           std::string* why) -> std::optional<std::vector<uint8_t>> {
    const PlayerModule* players = players_.Get();
    if (!players) {
      *why = "its format needs the media players, which could not be loaded";
      return std::nullopt;
    }
    return players->decodeCompressedWave(bytes, rate, channels, maxBytes, why);
  };
  auto samples = ConvertWave(wav, AudioOutput::kRate, AudioOutput::kChannels, kMaxConvertedWave,
                             &why, compressed);
  if (!samples) {
    WarnOnce("sound " + name, (name.empty() ? "twd3: a sound" : "twd3: the sound " + name) +
                                  " does not play: " + why);
    return;
  }
  waveSamples_ = std::move(*samples);
  wave_.reset(Mix_QuickLoad_RAW(waveSamples_.data(), static_cast<uint32_t>(waveSamples_.size())));
  if (wave_) Mix_PlayChannel(AudioOutput::kWaveChannel, wave_.get(), loop ? -1 : 0);
}

void SdlMedia::StopWave() {
  if (wave_) Mix_HaltChannel(AudioOutput::kWaveChannel);
  wave_.reset();
}

}  // namespace twd3
