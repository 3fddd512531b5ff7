#include "platform/sdl/players/sound_stream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/sdl/players/ffmpeg_owners.h"

namespace twd3 {
namespace {

// The containers and codecs of ripped CD tracks; nothing else is probed or decoded.
constexpr const char* kContainers = "wav,ogg,flac,mp3,aiff";
constexpr AVCodecID kCodecs[] = {
    AV_CODEC_ID_VORBIS,       AV_CODEC_ID_OPUS,      AV_CODEC_ID_FLAC,
    AV_CODEC_ID_MP3,          AV_CODEC_ID_MP2,       AV_CODEC_ID_MP1,
    AV_CODEC_ID_PCM_U8,       AV_CODEC_ID_PCM_S8,    AV_CODEC_ID_PCM_S16LE,
    AV_CODEC_ID_PCM_S16BE,    AV_CODEC_ID_PCM_S24LE, AV_CODEC_ID_PCM_S24BE,
    AV_CODEC_ID_PCM_S32LE,    AV_CODEC_ID_PCM_S32BE, AV_CODEC_ID_PCM_F32LE,
    AV_CODEC_ID_PCM_F32BE,    AV_CODEC_ID_PCM_F64LE, AV_CODEC_ID_PCM_ALAW,
    AV_CODEC_ID_PCM_MULAW,    AV_CODEC_ID_ADPCM_MS,  AV_CODEC_ID_ADPCM_IMA_WAV,
    AV_CODEC_ID_ADPCM_YAMAHA, AV_CODEC_ID_GSM_MS,    AV_CODEC_ID_TRUESPEECH,
};
constexpr int kMaxChannels = 8;
constexpr int kMaxRate = 192000;
// The header, tags and first packets looked at to open; a picture in the tags fits easily.
constexpr uint64_t kReadToOpen = 8u << 20;
// One Read: far more than any codec needs for the few thousand frames the mixer asks for, so
// that only padding or damage meets the bound.
constexpr uint64_t kReadPerCall = 2u << 20;
constexpr int kPacketsPerCall = 2048;
// MPEG audio decoded from before a start that lies inside the file: a frame may take its data
// from the frames before it (the bit reservoir), and the filter bank needs one to settle. Ten
// frames cover both at any bit rate.
constexpr int64_t kMpegPreroll = 10 * 1152;

bool IsMpegAudio(AVCodecID codec) {
  return codec == AV_CODEC_ID_MP3 || codec == AV_CODEC_ID_MP2 || codec == AV_CODEC_ID_MP1;
}

}  // namespace

struct SoundStream::State {
  std::unique_ptr<FfmpegInput> input;
  std::unique_ptr<AVFormatContext, FormatCloser> format;
  std::unique_ptr<AVCodecContext, CodecFreer> codec;
  std::unique_ptr<AVFrame, FrameFreer> frame{av_frame_alloc()};
  std::unique_ptr<AVPacket, PacketFreer> packet{av_packet_alloc()};
  std::unique_ptr<SwrContext, SwrFreer> resampler;
  AVChannelLayout resamplerIn{};
  int resamplerRate = 0;
  int resamplerFormat = -1;
  int stream = -1;
  AVRational timeBase{1, 1};
  int64_t firstTimestamp = 0;
  Format out;
  // Output frames before this one are decoded but not heard (the start lies inside a packet).
  int64_t skipTo = 0;
  bool skipping = false;
  // A packet read before decoding began, to be decoded first.
  bool held = false;
  int64_t nextAt = 0;    // where the next samples go when their frame has no time
  bool reading = true;   // packets are still read from the file
  bool drained = false;  // the decoder has given up everything
  bool ended = false;
  std::string error;
  std::vector<int16_t> pending;
  size_t pendingPos = 0;

  ~State() { av_channel_layout_uninit(&resamplerIn); }

  // The frame's samples converted and added to `pending`, those before `skipTo` left out.
  void Convert(AVFrame* f) {
    const int channels = f->ch_layout.nb_channels;
    if (channels <= 0 || channels > kMaxChannels || f->sample_rate <= 0 ||
        f->sample_rate > kMaxRate || f->nb_samples <= 0) {
      return;  // a damaged frame is skipped
    }
    if (!resampler || av_channel_layout_compare(&resamplerIn, &f->ch_layout) != 0 ||
        resamplerRate != f->sample_rate || resamplerFormat != f->format) {
      AVChannelLayout layout{};
      av_channel_layout_default(&layout, out.channels);
      SwrContext* swr = nullptr;
      const int made =
          swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_S16, out.rate, &f->ch_layout,
                              static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
      av_channel_layout_uninit(&layout);
      resampler.reset(swr);
      // A mono track is heard at its own level on both sides, as a CD player would give it (not
      // 3 dB down, as a mix keeping the power would).
      if (made >= 0 && channels == 1) {
        const double both[kMaxChannels] = {1, 1, 1, 1, 1, 1, 1, 1};
        swr_set_matrix(swr, both, 1);
      }
      if (made < 0 || swr_init(swr) < 0) {
        resampler.reset();
        return;
      }
      av_channel_layout_uninit(&resamplerIn);
      av_channel_layout_copy(&resamplerIn, &f->ch_layout);
      resamplerRate = f->sample_rate;
      resamplerFormat = f->format;
    }
    int64_t at = -1;  // the frame's place in the output, when known
    const int64_t ts = f->best_effort_timestamp;
    if (ts != AV_NOPTS_VALUE) at = av_rescale_q(ts - firstTimestamp, timeBase, {1, out.rate});
    Append(const_cast<const uint8_t**>(f->extended_data), f->nb_samples, at);
  }

  void Append(const uint8_t** in, int samples, int64_t at) {
    if (!resampler) return;
    const int room = swr_get_out_samples(resampler.get(), samples);
    if (room <= 0) return;
    if (pendingPos > 0) {
      pending.erase(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(pendingPos));
      pendingPos = 0;
    }
    const size_t start = pending.size();
    pending.resize(start + static_cast<size_t>(room) * out.channels);
    uint8_t* to[1] = {reinterpret_cast<uint8_t*>(pending.data() + start)};
    const int got = swr_convert(resampler.get(), to, room, in, samples);
    size_t kept = static_cast<size_t>(std::max(got, 0));
    if (at < 0) at = nextAt;
    nextAt = at + static_cast<int64_t>(kept);
    if (skipping) {
      const int64_t drop = std::clamp<int64_t>(skipTo - at, 0, static_cast<int64_t>(kept));
      if (drop > 0) {
        std::memmove(pending.data() + start,
                     pending.data() + start + static_cast<size_t>(drop) * out.channels,
                     (kept - static_cast<size_t>(drop)) * out.channels * sizeof(int16_t));
        kept -= static_cast<size_t>(drop);
      }
      if (kept > 0) skipping = false;
    }
    pending.resize(start + kept * out.channels);
  }
};

SoundStream::SoundStream(std::unique_ptr<State> state) : state_(std::move(state)) {}
SoundStream::~SoundStream() = default;

bool SoundStream::Ended() const {
  return state_->ended && state_->pendingPos >= state_->pending.size();
}

const std::string& SoundStream::Error() const {
  return state_->error;
}

uint64_t SoundStream::BytesRead() const {
  return state_->input->BytesRead();
}

std::unique_ptr<SoundStream> SoundStream::Open(uint64_t size, FfmpegInput::ReadAt read,
                                               Format format, int64_t start, std::string* why) {
  std::string ignored;
  if (!why) why = &ignored;
  av_log_set_level(AV_LOG_QUIET);
  if (format.rate <= 0 || format.channels <= 0 || format.channels > kMaxChannels) {
    *why = "the output's format is not one it can convert to";
    return nullptr;
  }
  auto state = std::make_unique<State>();
  state->out = format;
  state->input = FfmpegInput::FromReader(size, std::move(read));
  AVFormatContext* f = state->input ? avformat_alloc_context() : nullptr;
  if (!f || !state->frame || !state->packet) {
    *why = "there is no memory for it";
    return nullptr;
  }
  f->pb = state->input->Io();
  f->flags |= AVFMT_FLAG_CUSTOM_IO;
  FfmpegInput& in = *state->input;
  in.LimitReading(kReadToOpen);
  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", kContainers, 0);
  const int opened = avformat_open_input(&f, nullptr, nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) {
    const std::string readError = in.TakeReadError();
    *why = !readError.empty() ? readError : "it is not a WAVE, Ogg, FLAC, MP3 or AIFF file";
    return nullptr;  // avformat_open_input frees the context on failure
  }
  state->format.reset(f);
  if (avformat_find_stream_info(f, nullptr) < 0) {
    *why = "it is damaged";
    return nullptr;
  }
  const int index = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (index < 0) {
    *why = "it holds no sound";
    return nullptr;
  }
  const AVStream* stream = f->streams[index];
  const AVCodecParameters* params = stream->codecpar;
  if (std::find(std::begin(kCodecs), std::end(kCodecs), params->codec_id) == std::end(kCodecs)) {
    const char* name = avcodec_get_name(params->codec_id);
    *why = std::string("its sound is in ") + (name ? name : "an unknown format") +
           ", which is not decoded";
    return nullptr;
  }
  const AVCodec* codec = avcodec_find_decoder(params->codec_id);
  state->codec.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
  if (!state->codec || avcodec_parameters_to_context(state->codec.get(), params) < 0) {
    *why = "its sound cannot be decoded";
    return nullptr;
  }
  state->codec->thread_count = 1;
  state->codec->pkt_timebase = stream->time_base;
  if (avcodec_open2(state->codec.get(), codec, nullptr) < 0) {
    *why = "its sound cannot be decoded";
    return nullptr;
  }
  state->stream = index;
  state->timeBase = stream->time_base;
  if (stream->start_time != AV_NOPTS_VALUE) state->firstTimestamp = stream->start_time;
  if (start > 0 && IsMpegAudio(params->codec_id)) {
    in.Unlimit();
    state->skipTo = start;
    state->skipping = true;
    // An MP3 seek lands by its bit rate and takes the time asked for as the time it reached,
    // without the encoder's delay: the sound would start some way off. Its packets are read
    // from the file's start instead (cheap: nothing is decoded), so each has its true time,
    // and those well before the start are dropped.
    AVPacket* packet = state->packet.get();
    while (av_read_frame(f, packet) >= 0) {
      if (packet->stream_index == index) {
        if (packet->pts == AV_NOPTS_VALUE) {
          state->held = true;
          break;
        }
        const int64_t end = av_rescale_q(packet->pts + packet->duration - state->firstTimestamp,
                                         state->timeBase, {1, format.rate});
        if (end + kMpegPreroll >= start) {
          state->held = true;
          break;
        }
      }
      av_packet_unref(packet);
    }
    if (!state->held) av_packet_unref(packet);
    if (const std::string why = in.TakeReadError(); !why.empty()) state->error = why;
  } else if (start > 0) {
    state->skipTo = start;
    state->skipping = true;
    const int64_t target =
        av_rescale_q(start, {1, format.rate}, state->timeBase) + state->firstTimestamp;
    // Where the file cannot seek, the sound is decoded from its start and the first part dropped.
    if (av_seek_frame(f, index, target, AVSEEK_FLAG_BACKWARD) >= 0) {
      avcodec_flush_buffers(state->codec.get());
    }
  }
  in.Unlimit();
  return std::unique_ptr<SoundStream>(new SoundStream(std::move(state)));
}

bool SoundStream::Decode() {
  State& s = *state_;
  AVFrame* frame = s.frame.get();
  int packets = 0;
  if (s.held) {
    s.held = false;
    avcodec_send_packet(s.codec.get(), s.packet.get());
    av_packet_unref(s.packet.get());
  }
  while (!s.ended) {
    const int got = avcodec_receive_frame(s.codec.get(), frame);
    if (got == 0) {
      s.Convert(frame);
      av_frame_unref(frame);
      if (s.pendingPos < s.pending.size()) return true;
      continue;
    }
    if (got == AVERROR(EAGAIN) && s.reading) {
      AVPacket* packet = s.packet.get();
      if (++packets > kPacketsPerCall || av_read_frame(s.format.get(), packet) < 0 ||
          s.input->Limited()) {
        av_packet_unref(packet);
        if (const std::string why = s.input->TakeReadError(); !why.empty() && s.error.empty()) {
          s.error = why;
        } else if ((packets > kPacketsPerCall || s.input->Limited()) && s.error.empty()) {
          s.error = "nothing more in it can be decoded";
        }
        s.reading = false;
        avcodec_send_packet(s.codec.get(), nullptr);  // the decoder gives up what it holds
        continue;
      }
      // A damaged packet is skipped; the next one may decode.
      if (packet->stream_index == s.stream) avcodec_send_packet(s.codec.get(), packet);
      av_packet_unref(packet);
      continue;
    }
    // The decoder is drained (or refuses more): what the resampler holds ends the sound.
    s.ended = true;
    if (!s.drained) {
      s.drained = true;
      s.Append(nullptr, 0, -1);
    }
  }
  return s.pendingPos < s.pending.size();
}

size_t SoundStream::Read(std::span<int16_t> out) {
  State& s = *state_;
  const size_t channels = static_cast<size_t>(s.out.channels);
  const size_t frames = out.size() / channels;
  size_t done = 0;
  s.input->LimitReading(kReadPerCall);
  while (done < frames) {
    if (s.pendingPos >= s.pending.size() && !Decode()) break;
    const size_t n = std::min(frames - done, (s.pending.size() - s.pendingPos) / channels);
    std::memcpy(out.data() + done * channels, s.pending.data() + s.pendingPos,
                n * channels * sizeof(int16_t));
    s.pendingPos += n * channels;
    done += n;
  }
  s.input->Unlimit();
  return done;
}

}  // namespace twd3
