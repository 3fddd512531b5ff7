#include "platform/sdl/movie_player.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>

#include "platform/sdl/audio_output.h"

namespace twd3 {
namespace {

constexpr size_t kMaxPictures = 32;
constexpr double kSoundAheadSeconds = 0.5;
// More sound than this waiting means the pictures fell far behind; the rest is dropped.
constexpr size_t kMaxSoundSamples = AudioOutput::kRate * AudioOutput::kChannels * 10;
constexpr int kDecodesPerService = 64;
// The work of one call on the main thread, whatever the movie holds: it reads at most 4 MB more
// than one decoder call may (see MovieDecoder::Next), and decodes and scales the pixels of about
// sixteen of the era's 640x480 pictures, fewer of larger ones.
constexpr uint64_t kReadPerService = 4u << 20;
constexpr int64_t kPixelsPerService = int64_t{16} * 2 * 640 * 480;

}  // namespace

MoviePlayer::MoviePlayer(std::unique_ptr<MovieSource> decoder, const AudioOutput* sound,
                         uint64_t nowMs)
    : decoder_(std::move(decoder)),
      output_(sound),
      withSound_(sound != nullptr && decoder_->HasSound()),
      soundClock_(withSound_),
      wallStartMs_(nowMs) {
  if (withSound_) Mix_SetPostMix(&MoviePlayer::MixIn, this);
  SDL_DisableScreenSaver();  // nobody clicks through a movie
}

MoviePlayer::~MoviePlayer() {
  // Mix_SetPostMix holds the audio lock: the callback is not running once it returns.
  if (withSound_) Mix_SetPostMix(nullptr, nullptr);
  SDL_EnableScreenSaver();
}

void MoviePlayer::MixIn(void* self, uint8_t* stream, int len) {
  auto* p = static_cast<MoviePlayer*>(self);
  std::lock_guard lock(p->soundLock_);
  const size_t wanted = static_cast<size_t>(std::max(len, 0)) / sizeof(int16_t);
  const size_t n = std::min(wanted, p->sound_.size() - p->soundRead_);
  if (n == 0) return;
  SDL_MixAudioFormat(stream, reinterpret_cast<const uint8_t*>(p->sound_.data() + p->soundRead_),
                     AUDIO_S16SYS, static_cast<uint32_t>(n * sizeof(int16_t)),
                     p->output_->MixVolume());
  p->soundRead_ += n;
  p->framesPlayed_ += n / AudioOutput::kChannels;
}

size_t MoviePlayer::SoundQueued() {
  std::lock_guard lock(soundLock_);
  return sound_.size() - soundRead_;
}

double MoviePlayer::Clock(uint64_t nowMs) {
  if (soundClock_) {
    const double heard = static_cast<double>(framesPlayed_.load()) / AudioOutput::kRate;
    // Sound shorter than the pictures: the wall clock goes on from where the sound ended.
    if (!(decoded_ && SoundQueued() == 0)) return heard;
    soundClock_ = false;
    wallStartMs_ = nowMs - static_cast<uint64_t>(heard * 1000);
  }
  return static_cast<double>(nowMs - wallStartMs_) / 1000.0;
}

void MoviePlayer::Decode() {
  const uint64_t readBefore = decoder_->BytesRead();
  // Decoding a picture costs its own pixels, then the scaling to 640x480.
  const int64_t pictureCost = decoder_->PicturePixels() + int64_t{640} * 480;
  int64_t pixels = 0;
  for (int i = 0; i < kDecodesPerService && !decoded_; ++i) {
    if (decoder_->BytesRead() - readBefore > kReadPerService || pixels >= kPixelsPerService) {
      return;
    }
    const double soundAhead =
        static_cast<double>(SoundQueued()) / (AudioOutput::kRate * AudioOutput::kChannels);
    const bool needSound = withSound_ && soundAhead < kSoundAheadSeconds;
    if (pictures_.size() >= 3 && !needSound) return;
    switch (decoder_->Next()) {
      case MovieDecoder::Output::kEnd:
        decoded_ = true;
        break;
      case MovieDecoder::Output::kPicture: {
        pixels += pictureCost;
        // When the sound lies far ahead in the file the oldest picture gives way.
        if (pictures_.size() >= kMaxPictures) {
          spare_.push_back(std::move(pictures_.front().bgr));
          pictures_.pop_front();
          ++skipped_;
        }
        Picture p;
        if (!spare_.empty()) {
          p.bgr = std::move(spare_.back());
          spare_.pop_back();
        }
        p.bgr.assign(decoder_->Picture().begin(), decoder_->Picture().end());
        p.time = decoder_->PictureTime();
        pictures_.push_back(std::move(p));
        break;
      }
      case MovieDecoder::Output::kSound: {
        if (!withSound_) break;
        const auto& got = decoder_->Sound();
        std::lock_guard lock(soundLock_);
        if (soundRead_ > 0 && soundRead_ * 2 >= sound_.size()) {
          sound_.erase(sound_.begin(), sound_.begin() + static_cast<ptrdiff_t>(soundRead_));
          soundRead_ = 0;
        }
        if (sound_.size() - soundRead_ + got.size() <= kMaxSoundSamples) {
          sound_.insert(sound_.end(), got.begin(), got.end());
        }
        break;
      }
    }
  }
}

std::optional<uint32_t> MoviePlayer::Service(uint64_t nowMs, ClientFrame& frame, const Show& show) {
  if (ended_) return std::nullopt;
  Decode();
  const double now = Clock(nowMs);
  const double frameSeconds = decoder_->FrameSeconds();
  // The newest picture that is due; the ones before it are late by more than a frame.
  const Picture* due = nullptr;
  while (!pictures_.empty() && pictures_.front().time <= now) {
    if (due) {
      ++skipped_;
      spare_.push_back(std::move(pictures_.front().bgr));
      pictures_.pop_front();
    }
    due = &pictures_.front();
    if (pictures_.size() < 2 || pictures_[1].time > now) break;
  }
  if (due) {
    constexpr size_t kRow = static_cast<size_t>(MovieDecoder::kWidth) * 3;
    for (int y = 0; y < ClientFrame::kHeight; ++y) {
      std::memcpy(frame.Row(y), due->bgr.data() + y * kRow, kRow);
    }
    ++shown_;
    spare_.push_back(std::move(pictures_.front().bgr));
    pictures_.pop_front();
    show({0, 0, ClientFrame::kWidth, ClientFrame::kHeight});
  }
  if (pictures_.empty() && decoded_ && (!withSound_ || SoundQueued() == 0)) {
    ended_ = true;
    return std::nullopt;
  }
  if (pictures_.empty()) return 5;
  const double wait = (pictures_.front().time - Clock(nowMs)) * 1000;
  return static_cast<uint32_t>(std::clamp(wait, 1.0, std::max(frameSeconds * 1000, 1.0)));
}

}  // namespace twd3
