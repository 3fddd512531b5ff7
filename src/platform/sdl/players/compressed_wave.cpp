#include "platform/sdl/players/compressed_wave.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/sdl/players/ffmpeg_input.h"
#include "platform/sdl/players/ffmpeg_owners.h"

namespace twd3 {
namespace {

// The decoders of the era's wave formats; a file that names another is not decoded.
constexpr AVCodecID kCodecs[] = {
    AV_CODEC_ID_PCM_U8,        AV_CODEC_ID_PCM_S16LE,    AV_CODEC_ID_PCM_S24LE,
    AV_CODEC_ID_PCM_S32LE,     AV_CODEC_ID_PCM_F32LE,    AV_CODEC_ID_PCM_F64LE,
    AV_CODEC_ID_PCM_ALAW,      AV_CODEC_ID_PCM_MULAW,    AV_CODEC_ID_ADPCM_MS,
    AV_CODEC_ID_ADPCM_IMA_WAV, AV_CODEC_ID_ADPCM_YAMAHA, AV_CODEC_ID_GSM_MS,
    AV_CODEC_ID_TRUESPEECH,    AV_CODEC_ID_MP1,          AV_CODEC_ID_MP2,
    AV_CODEC_ID_MP3,
};
constexpr int kMaxChannels = 8;
constexpr int kMaxRate = 192000;

// The samples decoded so far, converted to the output, and whether they outgrew the limit.
class Output {
 public:
  Output(int rate, int channels, uint64_t maxBytes)
      : rate_(rate), channels_(channels), maxBytes_(maxBytes) {}

  bool Add(AVFrame* frame) {
    const int channels = frame->ch_layout.nb_channels;
    if (channels <= 0 || channels > kMaxChannels || frame->sample_rate <= 0 ||
        frame->sample_rate > kMaxRate || frame->nb_samples <= 0) {
      return true;  // a damaged frame is skipped
    }
    if (!resampler_ || av_channel_layout_compare(&in_, &frame->ch_layout) != 0 ||
        inRate_ != frame->sample_rate || inFormat_ != frame->format) {
      AVChannelLayout out{};
      av_channel_layout_default(&out, channels_);
      SwrContext* swr = nullptr;
      const int made = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, rate_, &frame->ch_layout,
                                           static_cast<AVSampleFormat>(frame->format),
                                           frame->sample_rate, 0, nullptr);
      av_channel_layout_uninit(&out);
      resampler_.reset(swr);
      if (made < 0 || swr_init(swr) < 0) {
        resampler_.reset();
        return true;
      }
      av_channel_layout_uninit(&in_);
      av_channel_layout_copy(&in_, &frame->ch_layout);
      inRate_ = frame->sample_rate;
      inFormat_ = frame->format;
    }
    return Convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
  }
  // What the resampler still holds.
  bool Flush() { return !resampler_ || Convert(nullptr, 0); }

  bool TooLarge() const { return tooLarge_; }
  std::vector<uint8_t>& Bytes() { return bytes_; }
  ~Output() { av_channel_layout_uninit(&in_); }

 private:
  bool Convert(const uint8_t** in, int samples) {
    const int room = swr_get_out_samples(resampler_.get(), samples);
    if (room <= 0) return true;
    const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(channels_);
    const size_t start = bytes_.size();
    if (start + static_cast<uint64_t>(room) * frameBytes > maxBytes_) {
      tooLarge_ = true;
      return false;
    }
    bytes_.resize(start + static_cast<size_t>(room) * frameBytes);
    uint8_t* out[1] = {bytes_.data() + start};
    const int got = swr_convert(resampler_.get(), out, room, in, samples);
    bytes_.resize(start + static_cast<size_t>(std::max(got, 0)) * frameBytes);
    return true;
  }

  int rate_;
  int channels_;
  uint64_t maxBytes_;
  std::unique_ptr<SwrContext, SwrFreer> resampler_;
  AVChannelLayout in_{};
  int inRate_ = 0;
  int inFormat_ = -1;
  std::vector<uint8_t> bytes_;
  bool tooLarge_ = false;
};

}  // namespace

std::optional<std::vector<uint8_t>> DecodeCompressedWave(std::span<const uint8_t> bytes, int rate,
                                                         int channels, uint64_t maxBytes,
                                                         std::string* why) {
  std::string ignored;
  if (!why) why = &ignored;
  av_log_set_level(AV_LOG_QUIET);
  std::unique_ptr<FfmpegInput> input = FfmpegInput::FromMemory(bytes);
  AVFormatContext* f = input ? avformat_alloc_context() : nullptr;
  if (!f) {
    *why = "there is no memory for it";
    return std::nullopt;
  }
  f->pb = input->Io();
  f->flags |= AVFMT_FLAG_CUSTOM_IO;
  const AVInputFormat* wav = av_find_input_format("wav");
  if (!wav || avformat_open_input(&f, nullptr, wav, nullptr) < 0) {
    *why = "it is damaged";
    return std::nullopt;  // avformat_open_input frees the context on failure
  }
  std::unique_ptr<AVFormatContext, FormatCloser> format(f);
  if (avformat_find_stream_info(f, nullptr) < 0) {
    *why = "it is damaged";
    return std::nullopt;
  }
  const int index = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (index < 0) {
    *why = "it holds no sound";
    return std::nullopt;
  }
  const AVCodecParameters* params = f->streams[index]->codecpar;
  if (std::find(std::begin(kCodecs), std::end(kCodecs), params->codec_id) == std::end(kCodecs)) {
    const char* name = avcodec_get_name(params->codec_id);
    *why = std::string("its sound is in ") + (name ? name : "an unknown format") +
           ", not PCM, ADPCM, GSM 6.10, TrueSpeech or MPEG audio";
    return std::nullopt;
  }
  const AVCodec* codec = avcodec_find_decoder(params->codec_id);
  std::unique_ptr<AVCodecContext, CodecFreer> decoder(codec ? avcodec_alloc_context3(codec)
                                                            : nullptr);
  if (!decoder || avcodec_parameters_to_context(decoder.get(), params) < 0) {
    *why = "its sound cannot be decoded";
    return std::nullopt;
  }
  decoder->thread_count = 1;
  decoder->pkt_timebase = f->streams[index]->time_base;
  if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
    *why = "its sound cannot be decoded";
    return std::nullopt;
  }
  std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
  if (!packet || !frame) return std::nullopt;
  Output out(rate, channels, maxBytes);
  bool reading = true;
  while (!out.TooLarge()) {
    if (reading) {
      if (av_read_frame(f, packet.get()) < 0) {
        reading = false;
        avcodec_send_packet(decoder.get(), nullptr);  // the decoder gives up what it holds
      } else {
        // A damaged packet is skipped; the next one may decode.
        if (packet->stream_index == index) avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
      }
    }
    int got;
    while ((got = avcodec_receive_frame(decoder.get(), frame.get())) == 0) {
      const bool kept = out.Add(frame.get());
      av_frame_unref(frame.get());
      if (!kept) break;
    }
    if (!reading && got != 0) break;
  }
  if (!out.TooLarge()) out.Flush();
  if (out.TooLarge()) {
    *why = "it would take more than " + std::to_string(maxBytes >> 20) + " MB once converted";
    return std::nullopt;
  }
  std::vector<uint8_t>& samples = out.Bytes();
  if (samples.empty()) {
    *why = "its sound cannot be decoded";
    return std::nullopt;
  }
  return std::move(samples);
}

}  // namespace twd3
