/*
 * Plays a list of CD audio runs by copying from a small chunk buffer into the mixer's buffers.
 * Play sets up the whole state and hooks Fill last; from then on the mixer's thread works through
 * FillBuffer, Refill and, for sound files, RefillDecoded and OpenStream. The run position, chunk
 * buffer and decoder have no lock, so Play and Stop change them only while unhooked. The error
 * records are shared under errorLock_, the end flag and volume as atomics.
 */
#include "platform/sdl/disc_audio.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace twd3 {

namespace {

// Sectors read at once: 8 are 107 ms of sound, a small read for any disk.
constexpr int32_t kChunkSectors = 8;

}  // namespace

void DiscAudio::Play(std::shared_ptr<const DiscImage> image, std::vector<CdAudioRun> runs,
                     const PlayerModule* players) {
  Stop();
  players_ = players;
  image_ = std::move(image);
  runs_ = std::move(runs);
  run_ = 0;
  next_ = 0;
  // Equal bounds mean an empty buffer, so the first FillBuffer call refills.
  bufferPos_ = bufferEnd_ = 0;
  buffer_.assign(size_t{kChunkSectors} * kRawSectorBytes, 0);
  ended_.store(runs_.empty(), std::memory_order_release);
  // A sound file is opened here, before the mixer asks, so its first sample is as near as a raw
  // sector's.
  if (!runs_.empty() && runs_[0].format == SectorFormat::kDecodedElsewhere) OpenStream(runs_[0]);
  active_ = true;
  Mix_HaltMusic();
  Mix_HookMusic(&DiscAudio::Fill, this);
  hooked_ = true;
}

void DiscAudio::Stop() {
  if (hooked_) {
    // Returns once the mixer's thread is out of Fill.
    Mix_HookMusic(nullptr, nullptr);
    hooked_ = false;
  }
  active_ = false;
  runs_.clear();
  // The decoder's read callback holds a raw pointer to a file owned by image_, so the stream goes
  // before the image.
  CloseStream();
  image_.reset();
}

std::string DiscAudio::TakeError() {
  std::lock_guard guard(errorLock_);
  return std::exchange(error_, {});
}

std::vector<DiscAudio::Undecodable> DiscAudio::TakeUndecodable() {
  std::lock_guard guard(errorLock_);
  return std::exchange(undecodable_, {});
}

void DiscAudio::CloseStream() {
  stream_.reset();
  streamFile_ = -1;
  streamAt_ = 0;
  streamFailed_ = false;
}

void DiscAudio::OpenStream(const CdAudioRun& run) {
  const int64_t at = run.audioFrame + next_;
  // Keeps a decoder already at this sector, and does not retry or report again a file that just
  // failed. Any other file or position reopens.
  if (streamFile_ == run.file && (streamFailed_ || (stream_ && streamAt_ == at))) return;
  CloseStream();
  streamFile_ = run.file;
  streamAt_ = at;
  std::string why = players_ ? "the image does not hold it" : "the media players did not load";
  if (players_ && run.file >= 0 && static_cast<size_t>(run.file) < image_->Files().size()) {
    const ImageFile* file = image_->Files()[run.file].file.get();
    auto read = [file](uint64_t offset, std::span<uint8_t> out, std::string& error) {
      return file->ReadAt(offset, out, error);
    };
    // Sectors become sample frames here: a 2352-byte sector holds 588 four-byte frames, so sector
    // 10 starts at frame 5880.
    stream_ = players_->openSound(file->Size(), read, 44100, 2, at * (kRawSectorBytes / 4), &why);
  }
  if (stream_) return;
  streamFailed_ = true;
  const std::string name = run.file >= 0 && static_cast<size_t>(run.file) < image_->Files().size()
                               ? image_->Files()[run.file].name
                               : std::string("?");
  std::lock_guard guard(errorLock_);
  undecodable_.push_back({run.track, name, why});
}

bool DiscAudio::RefillDecoded(const CdAudioRun& run) {
  OpenStream(run);
  const int32_t count = run.toFileEnd ? kChunkSectors : std::min(kChunkSectors, run.count - next_);
  const size_t frames = size_t(count) * (kRawSectorBytes / 4);
  size_t got = 0;
  if (stream_) {
    got = stream_->Read({reinterpret_cast<int16_t*>(buffer_.data()), frames * 2});
    // A short read without an error is just the end of the file. After an error the frames already
    // read still play, and later refills get none.
    if (got < frames && !stream_->Error().empty()) {
      std::lock_guard guard(errorLock_);
      undecodable_.push_back({run.track, image_->Files()[run.file].name, stream_->Error()});
      streamFailed_ = true;
      stream_.reset();
    }
  }
  // Moves in step with next_, even on a short read, so a following run that starts at this sector
  // matches in OpenStream and plays on without a seek.
  streamAt_ += count;
  next_ += count;
  // An open-ended run has no count to stop it: a short last chunk plays at its own length, and a
  // read of nothing ends the run.
  if (run.toFileEnd) {
    if (got == 0) return false;
    bufferEnd_ = got * 4;
  } else {
    // What the file lacks is silence: the track keeps the length the sheet gives it.
    std::memset(buffer_.data() + got * 4, 0, (frames - got) * 4);
    bufferEnd_ = frames * 4;
  }
  bufferPos_ = 0;
  return true;
}

void DiscAudio::Fill(void* self, uint8_t* stream, int bytes) {
  static_cast<DiscAudio*>(self)->FillBuffer(stream, bytes);
}

bool DiscAudio::Refill() {
  while (run_ < runs_.size()) {
    const CdAudioRun& run = runs_[run_];
    if (run.format == SectorFormat::kDecodedElsewhere) {
      if ((run.toFileEnd || next_ < run.count) && RefillDecoded(run)) return true;
      ++run_;
      next_ = 0;
      continue;
    }
    if (next_ >= run.count) {
      ++run_;
      next_ = 0;
      continue;
    }
    // A run of 20 sectors is read as 8, 8 and 4.
    const int32_t count = std::min(kChunkSectors, run.count - next_);
    const size_t want = size_t(count) * kRawSectorBytes;
    std::string error;
    if (!image_->ReadAudio(run.lba + next_, count, {buffer_.data(), want}, error)) {
      {
        std::lock_guard guard(errorLock_);
        // Keeps the first error until TakeError collects it.
        if (error_.empty()) error_ = error;
      }
      ++run_;  // the rest of a cut track is lost; the next one may still be there
      next_ = 0;
      continue;
    }
    next_ += count;
    bufferPos_ = 0;
    bufferEnd_ = want;
    return true;
  }
  return false;
}

void DiscAudio::FillBuffer(uint8_t* stream, int bytes) {
  const int volume = volume_.load(std::memory_order_relaxed);
  size_t done = 0;
  const size_t total = bytes > 0 ? static_cast<size_t>(bytes) : 0;
  while (done < total) {
    if (bufferPos_ >= bufferEnd_ && !Refill()) {
      std::memset(stream + done, 0, total - done);
      // Set only once the last run's bytes are copied out; later calls find no run left and give
      // silence again.
      ended_.store(true, std::memory_order_release);
      return;
    }
    // Whole samples only: the sectors and the mixer's buffer both hold 4-byte frames.
    const size_t n = std::min(total - done, bufferEnd_ - bufferPos_);
    const uint8_t* from = buffer_.data() + bufferPos_;
    if (volume >= MIX_MAX_VOLUME) {
      std::memcpy(stream + done, from, n);
    } else {
      for (size_t i = 0; i + 1 < n; i += 2) {
        int16_t sample;
        std::memcpy(&sample, from + i, 2);
        // At volume 64 a sample of 1000 becomes 500.
        sample = static_cast<int16_t>(sample * volume / MIX_MAX_VOLUME);
        std::memcpy(stream + done + i, &sample, 2);
      }
    }
    bufferPos_ += n;
    done += n;
  }
}

}  // namespace twd3
