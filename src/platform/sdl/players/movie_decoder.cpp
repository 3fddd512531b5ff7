#include "platform/sdl/players/movie_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/sdl/players/ffmpeg_input.h"
#include "platform/sdl/players/ffmpeg_owners.h"

namespace twd3 {
namespace {

// Pictures larger than this were never shipped on a CD of that time; the cap bounds memory.
constexpr int kMaxSide = 2048;
constexpr int kMaxChannels = 8;
constexpr int kMaxRate = 192000;
// FFmpeg scans a damaged AVI byte by byte for the next chunk for as long as the file lasts (some
// seconds a gigabyte): the work between two results is bounded instead. No movie of the era
// needs more than a few hundred kilobytes for a picture or a piece of sound; one that reads this
// much without giving either has ended.
constexpr uint64_t kReadPerOutput = 4u << 20;
constexpr int kPacketsPerOutput = 4096;
// The header, the index and the first packets FFmpeg looks at.
constexpr uint64_t kReadToOpen = 16u << 20;

struct CodecName {
  AVCodecID id;
  const char* name;
};

constexpr CodecName kPictureCodecs[] = {
    {AV_CODEC_ID_CINEPAK, "Cinepak"},     {AV_CODEC_ID_INDEO3, "Indeo 3"},
    {AV_CODEC_ID_INDEO4, "Indeo 4"},      {AV_CODEC_ID_INDEO5, "Indeo 5"},
    {AV_CODEC_ID_MSVIDEO1, "MS Video 1"}, {AV_CODEC_ID_MSRLE, "MS RLE"},
    {AV_CODEC_ID_MJPEG, "Motion JPEG"},   {AV_CODEC_ID_MPEG4, "MPEG-4 part 2"},
};

constexpr AVCodecID kSoundCodecs[] = {
    AV_CODEC_ID_PCM_U8,      AV_CODEC_ID_PCM_S16LE,     AV_CODEC_ID_PCM_S24LE,
    AV_CODEC_ID_PCM_ALAW,    AV_CODEC_ID_PCM_MULAW,     AV_CODEC_ID_ADPCM_MS,
    AV_CODEC_ID_ADPCM_IMA_WAV, AV_CODEC_ID_MP3,
};

bool KnownPictureCodec(AVCodecID id) {
  return std::any_of(std::begin(kPictureCodecs), std::end(kPictureCodecs),
                     [id](const CodecName& c) { return c.id == id; });
}

bool KnownSoundCodec(AVCodecID id) {
  return std::find(std::begin(kSoundCodecs), std::end(kSoundCodecs), id) != std::end(kSoundCodecs);
}

std::string CodecLabel(AVCodecID id) {
  const char* name = avcodec_get_name(id);
  return name ? name : "unknown";
}

}  // namespace

struct MovieDecoder::State {
  std::unique_ptr<FfmpegInput> input;
  std::unique_ptr<AVFormatContext, FormatCloser> format;
  std::unique_ptr<AVCodecContext, CodecFreer> video;
  std::unique_ptr<AVCodecContext, CodecFreer> audio;
  int videoStream = -1;
  int audioStream = -1;
  AVRational videoBase{1, 1};
  double frameSeconds = 1.0 / 15;
  std::unique_ptr<AVFrame, FrameFreer> frame{av_frame_alloc()};
  std::unique_ptr<AVPacket, PacketFreer> packet{av_packet_alloc()};
  std::unique_ptr<SwsContext, SwsFreer> scaler;
  std::unique_ptr<SwrContext, SwrFreer> resampler;
  AVChannelLayout resamplerIn{};
  int resamplerRate = 0;
  int resamplerFormat = -1;
  SoundFormat sound;
  double nextPictureTime = 0;
  bool ended = false;  // the file is read; the codecs are being drained
  std::deque<AVCodecContext*> draining;

  ~State() { av_channel_layout_uninit(&resamplerIn); }
};

namespace {

std::unique_ptr<AVCodecContext, CodecFreer> OpenCodec(const AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  std::unique_ptr<AVCodecContext, CodecFreer> ctx(avcodec_alloc_context3(codec));
  if (!ctx || avcodec_parameters_to_context(ctx.get(), stream->codecpar) < 0) return nullptr;
  ctx->thread_count = 1;
  ctx->max_pixels = static_cast<int64_t>(kMaxSide) * kMaxSide;
  ctx->pkt_timebase = stream->time_base;
  if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return nullptr;
  return ctx;
}

// Checks the streams and opens their codecs; the reason names what is refused.
bool OpenStreams(MovieDecoder::State& s, std::string* why) {
  AVFormatContext* f = s.format.get();
  if (avformat_find_stream_info(f, nullptr) < 0) {
    *why = "its streams cannot be read";
    return false;
  }
  s.videoStream = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (s.videoStream < 0) {
    *why = "it holds no picture stream";
    return false;
  }
  const AVStream* vs = f->streams[s.videoStream];
  const AVCodecParameters* vp = vs->codecpar;
  if (!KnownPictureCodec(vp->codec_id)) {
    *why = "its pictures are in " + CodecLabel(vp->codec_id) +
           ", not Cinepak, Indeo, MS Video 1, MS RLE, Motion JPEG or MPEG-4 part 2";
    return false;
  }
  if (vp->width <= 0 || vp->height <= 0 || vp->width > kMaxSide || vp->height > kMaxSide) {
    *why = "its pictures are " + std::to_string(vp->width) + "x" + std::to_string(vp->height);
    return false;
  }
  s.audioStream = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (s.audioStream >= 0) {
    const AVCodecParameters* ap = f->streams[s.audioStream]->codecpar;
    if (!KnownSoundCodec(ap->codec_id)) {
      *why = "its sound is in " + CodecLabel(ap->codec_id) + ", not PCM, ADPCM or MP3";
      return false;
    }
    s.audio = OpenCodec(f->streams[s.audioStream]);
    if (!s.audio) {
      *why = "its sound cannot be decoded";
      return false;
    }
  }
  s.video = OpenCodec(vs);
  if (!s.video) {
    *why = "its pictures cannot be decoded";
    return false;
  }
  s.videoBase = vs->time_base;
  AVRational rate = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
  if (rate.num > 0 && rate.den > 0) {
    const double seconds = av_q2d(av_inv_q(rate));
    if (seconds > 0.001 && seconds < 10) s.frameSeconds = seconds;
  }
  return true;
}

}  // namespace

MovieDecoder::MovieDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
MovieDecoder::~MovieDecoder() = default;

uint64_t MovieDecoder::BytesRead() const {
  return state_->input->BytesRead();
}

int64_t MovieDecoder::PicturePixels() const {
  return static_cast<int64_t>(state_->video->width) * state_->video->height;
}

bool MovieDecoder::HasSound() const {
  return state_->audio != nullptr;
}

double MovieDecoder::FrameSeconds() const {
  return state_->frameSeconds;
}

std::unique_ptr<MovieDecoder> MovieDecoder::OpenFile(const std::filesystem::path& file,
                                                     SoundFormat sound, std::string* why) {
  return OpenDescriptor(open(file.c_str(), O_RDONLY | O_CLOEXEC), sound, why);
}

std::unique_ptr<MovieDecoder> MovieDecoder::OpenDescriptor(int fd, SoundFormat sound,
                                                           std::string* why) {
  return Open(FfmpegInput::FromDescriptor(fd), sound, why);
}

std::unique_ptr<MovieDecoder> MovieDecoder::OpenReader(uint64_t size, FfmpegInput::ReadAt read,
                                                       SoundFormat sound, std::string* why) {
  return Open(FfmpegInput::FromReader(size, std::move(read)), sound, why);
}

std::unique_ptr<MovieDecoder> MovieDecoder::OpenMemory(std::span<const uint8_t> bytes,
                                                       SoundFormat sound, std::string* why) {
  return Open(FfmpegInput::FromMemory(bytes), sound, why);
}

std::unique_ptr<MovieDecoder> MovieDecoder::Open(std::unique_ptr<FfmpegInput> input,
                                                 SoundFormat sound, std::string* why) {
  std::string ignored;
  if (!why) why = &ignored;
  av_log_set_level(AV_LOG_QUIET);
  if (!input) {
    *why = "it is not an AVI file";
    return nullptr;
  }
  auto state = std::make_unique<State>();
  state->sound = sound;
  state->input = std::move(input);
  AVFormatContext* f = avformat_alloc_context();
  if (!f) return nullptr;
  f->pb = state->input->Io();
  f->flags |= AVFMT_FLAG_CUSTOM_IO;
  FfmpegInput& in = *state->input;
  in.LimitReading(kReadToOpen);
  auto tooLong = [&in, why] {
    if (in.Limited()) *why = "nothing in its first 16 MB can be played";
  };
  // Forcing the AVI reader refuses every other container.
  const AVInputFormat* avi = av_find_input_format("avi");
  if (!avi || avformat_open_input(&f, nullptr, avi, nullptr) < 0) {
    *why = "it is not an AVI file";
    tooLong();
    return nullptr;  // avformat_open_input frees the context on failure
  }
  state->format.reset(f);
  if (!OpenStreams(*state, why)) {
    tooLong();
    return nullptr;
  }
  in.Unlimit();
  return std::unique_ptr<MovieDecoder>(new MovieDecoder(std::move(state)));
}

MovieDecoder::Output MovieDecoder::Next() {
  State& s = *state_;
  AVFrame* frame = s.frame.get();
  s.input->LimitReading(kReadPerOutput);
  int packets = 0;
  for (;;) {
    while (!s.draining.empty()) {
      AVCodecContext* codec = s.draining.front();
      if (avcodec_receive_frame(codec, frame) != 0) {
        s.draining.pop_front();
        continue;
      }
      if (codec == s.video.get()) {
        if (frame->width <= 0 || frame->height <= 0) continue;
        s.scaler.reset(sws_getCachedContext(
            s.scaler.release(), frame->width, frame->height,
            static_cast<AVPixelFormat>(frame->format), kWidth, kHeight, AV_PIX_FMT_BGR24,
            SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!s.scaler) continue;
        picture_.resize(static_cast<size_t>(kWidth) * kHeight * 3);
        uint8_t* dst[4] = {picture_.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {kWidth * 3, 0, 0, 0};
        sws_scale(s.scaler.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride);
        const int64_t pts = frame->best_effort_timestamp;
        pictureTime_ = pts != AV_NOPTS_VALUE ? pts * av_q2d(s.videoBase) : s.nextPictureTime;
        s.nextPictureTime = pictureTime_ + s.frameSeconds;
        av_frame_unref(frame);
        return Output::kPicture;
      }
      // Sound: converted to the output's rate and channels.
      const int channels = frame->ch_layout.nb_channels;
      if (channels <= 0 || channels > kMaxChannels || frame->sample_rate <= 0 ||
          frame->sample_rate > kMaxRate || frame->nb_samples <= 0) {
        av_frame_unref(frame);
        continue;
      }
      if (!s.resampler || av_channel_layout_compare(&s.resamplerIn, &frame->ch_layout) != 0 ||
          s.resamplerRate != frame->sample_rate || s.resamplerFormat != frame->format) {
        AVChannelLayout out{};
        av_channel_layout_default(&out, s.sound.channels);
        SwrContext* swr = nullptr;
        const int made = swr_alloc_set_opts2(
            &swr, &out, AV_SAMPLE_FMT_S16, s.sound.rate, &frame->ch_layout,
            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&out);
        s.resampler.reset(swr);
        if (made < 0 || swr_init(swr) < 0) {
          s.resampler.reset();
          av_frame_unref(frame);
          continue;
        }
        av_channel_layout_uninit(&s.resamplerIn);
        av_channel_layout_copy(&s.resamplerIn, &frame->ch_layout);
        s.resamplerRate = frame->sample_rate;
        s.resamplerFormat = frame->format;
      }
      const int room = swr_get_out_samples(s.resampler.get(), frame->nb_samples);
      if (room <= 0) {
        av_frame_unref(frame);
        continue;
      }
      sound_.resize(static_cast<size_t>(room) * s.sound.channels);
      uint8_t* out[1] = {reinterpret_cast<uint8_t*>(sound_.data())};
      const int got = swr_convert(s.resampler.get(), out, room,
                                  const_cast<const uint8_t**>(frame->extended_data),
                                  frame->nb_samples);
      av_frame_unref(frame);
      if (got <= 0) continue;
      sound_.resize(static_cast<size_t>(got) * s.sound.channels);
      return Output::kSound;
    }
    if (s.ended) return Output::kEnd;

    AVPacket* packet = s.packet.get();
    const bool read = ++packets <= kPacketsPerOutput && av_read_frame(s.format.get(), packet) >= 0;
    if (!read || s.input->Limited()) {
      av_packet_unref(packet);
      // The end of the file: the codecs give up the pictures and sound they still hold.
      s.ended = true;
      for (AVCodecContext* codec : {s.video.get(), s.audio.get()}) {
        if (codec && avcodec_send_packet(codec, nullptr) == 0) s.draining.push_back(codec);
      }
      continue;
    }
    AVCodecContext* codec = nullptr;
    if (packet->stream_index == s.videoStream) codec = s.video.get();
    if (packet->stream_index == s.audioStream) codec = s.audio.get();
    // A damaged packet is skipped; the next one may decode.
    if (codec && avcodec_send_packet(codec, packet) == 0) s.draining.push_back(codec);
    av_packet_unref(packet);
  }
}

}  // namespace twd3
