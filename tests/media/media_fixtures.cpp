/*
 * Builds small sound, MIDI and movie files from parameters, so that callers need no stored media.
 * The WAVE and MIDI makers append bytes to a vector through little-endian and big-endian helpers,
 * and the RMID and many-track forms wrap or patch MIDI bytes already made. The encoded forms go
 * through FFmpeg in a fixed order: open the encoder, add the stream, write the header, send frames
 * and drain packets, flush with a null frame, write the trailer. Encoded sound is muxed into a
 * memory buffer and returned as bytes, while a movie is muxed straight to its file. Small owner
 * types release the FFmpeg objects on every early return.
 */
#include "media/media_fixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

namespace twd3 {
namespace {

// Low byte first, as RIFF wants. Bits above the sixteenth are dropped, which lets Put32 pass a
// high half and a low half through here.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// MIDI chunk lengths are stored high byte first, unlike the RIFF sizes that Put32 writes.
void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back((v >> shift) & 0xFF);
}
// MIDI delta times take seven bits to a byte, highest group first, with the top bit set on all but
// the last byte. The groups come out of v lowest first, so they are stored and then emitted
// backwards: 192 gives 0x40, then 0x81, and is written as 81 40. Five bytes hold any 32-bit value.
void PutVarLen(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t bytes[5];
  int n = 0;
  bytes[n++] = v & 0x7F;
  while (v >>= 7) bytes[n++] = 0x80 | (v & 0x7F);
  while (n--) out.push_back(bytes[n]);
}

}  // namespace

// Binary mode keeps bytes equal to a newline from being translated; a file already there is
// replaced.
void WriteFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> MakeWave(double seconds, double hz, int amplitude, int rate, int channels) {
  const auto frames = static_cast<uint32_t>(seconds * rate);
  const uint32_t dataBytes = frames * channels * 2;
  std::vector<uint8_t> out;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own 8 bytes: the header written here is 44 bytes, so 36 of them
  // count, plus the samples.
  Put32(out, 36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, channels);
  Put32(out, rate);
  // Bytes per second, then bytes per sample frame; both follow from the 2-byte samples and must
  // change with the 16 below.
  Put32(out, rate * channels * 2);
  Put16(out, channels * 2);
  Put16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(out, dataBytes);
  for (uint32_t i = 0; i < frames; ++i) {
    // The amplitude has to stay within the 16-bit range, at most 32767, for the cast to keep the
    // value. The same sample goes to each channel.
    const auto v = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * hz * i / rate));
    for (int c = 0; c < channels; ++c) Put16(out, static_cast<uint16_t>(v));
  }
  return out;
}

std::vector<uint8_t> MakeMidi(const std::vector<MidiNote>& notes, int program, int tempoBpm) {
  // Ticks per quarter note. The header below stores it as a single low byte after a zero, so it
  // must stay under 256.
  constexpr int kTicks = 96;
  std::vector<uint8_t> track;
  // Tempo, then the instrument, then the notes one after another.
  PutVarLen(track, 0);
  track.insert(track.end(), {0xFF, 0x51, 0x03});
  // The tempo event holds microseconds per quarter note in three bytes: 120 bpm gives 500000,
  // written 07 A1 20. The tempo must be at least 4, since a slower one overflows the 24 bits and
  // zero divides by zero.
  const uint32_t usPerQuarter = 60000000u / static_cast<uint32_t>(tempoBpm);
  track.insert(track.end(), {static_cast<uint8_t>(usPerQuarter >> 16),
                             static_cast<uint8_t>(usPerQuarter >> 8),
                             static_cast<uint8_t>(usPerQuarter)});
  PutVarLen(track, 0);
  track.insert(track.end(), {0xC0, static_cast<uint8_t>(program & 0x7F)});
  for (const MidiNote& n : notes) {
    // Half a quarter note becomes 48 ticks; a fraction of a tick is cut off.
    const auto length = static_cast<uint32_t>(n.quarters * kTicks);
    if (n.key < 0) {  // a rest: a silent note
      PutVarLen(track, 0);
      track.insert(track.end(), {0x90, 60, 0});
      // The length is the delta before the note-off, so the next event starts after it. A rest
      // therefore needs this pair of events just to move time forward.
      PutVarLen(track, length);
      track.insert(track.end(), {0x80, 60, 0});
      continue;
    }
    PutVarLen(track, 0);
    track.insert(track.end(), {0x90, static_cast<uint8_t>(n.key), 100});
    PutVarLen(track, length);
    track.insert(track.end(), {0x80, static_cast<uint8_t>(n.key), 64});
  }
  PutVarLen(track, 0);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});

  std::vector<uint8_t> out{'M', 'T', 'h', 'd'};
  PutBig32(out, 6);
  // Format 0, one track, then the ticks per quarter note, each as a big-endian 16-bit value.
  out.insert(out.end(), {0, 0, 0, 1, 0, kTicks});
  out.insert(out.end(), {'M', 'T', 'r', 'k'});
  // The track is built apart from the file because its length has to stand before its bytes.
  PutBig32(out, static_cast<uint32_t>(track.size()));
  out.insert(out.end(), track.begin(), track.end());
  return out;
}

std::vector<uint8_t> WrapRmid(const std::vector<uint8_t>& midi) {
  std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
  const uint32_t data = static_cast<uint32_t>(midi.size());
  // Counts the RMID tag, the data chunk's header, the MIDI bytes and the pad byte that makes the
  // chunk even. For 45 bytes that is 4 + 8 + 45 + 1 = 58, while the data chunk's own size stays
  // 45.
  Put32(out, 4 + 8 + data + (data & 1));
  out.insert(out.end(), {'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'});
  Put32(out, data);
  out.insert(out.end(), midi.begin(), midi.end());
  if (data & 1) out.push_back(0);
  return out;
}

std::vector<uint8_t> WithEmptyTracks(const std::vector<uint8_t>& midi, int tracks) {
  std::vector<uint8_t> out = midi;
  // Patches the header in place: bytes 8 and 9 are the format, 10 and 11 the track count. The
  // input must therefore start with a full MThd chunk.
  out[9] = 1;  // format 1
  out[10] = static_cast<uint8_t>(tracks >> 8);
  out[11] = static_cast<uint8_t>(tracks);
  for (int i = 1; i < tracks; ++i) {
    // A whole track of four bytes: a zero delta and the end-of-track event. Counting from 1 allows
    // for the track already in the input.
    out.insert(out.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00});
  }
  return out;
}

namespace {

// Owns a muxer that writes to a real file. The file is closed before the context is freed, because
// the context holds the only pointer to it.
struct Output {
  AVFormatContext* format = nullptr;
  ~Output() {
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }
};
// FFmpeg's free functions take the address of a pointer and null it; here that is the deleter's
// own copy.
struct CodecFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// Moves every packet the encoder has ready into the muxer. True means that the encoder wants more
// input or, after a flush, has ended; false is a real encoding or writing error. The one packet
// can be reused because the interleaved write takes over its contents and leaves it blank.
bool Drain(AVCodecContext* codec, AVStream* stream, AVFormatContext* format, AVPacket* packet) {
  for (;;) {
    const int r = avcodec_receive_packet(codec, packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return false;
    // The muxer may choose its own time base when the header is written, so times are converted
    // here: picture 3 at 25 fps becomes 120 in a stream counted in milliseconds.
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    if (av_interleaved_write_frame(format, packet) < 0) return false;
  }
}

// Like Output, but for a muxer writing to memory: closing the dynamic buffer hands over its bytes,
// which must be freed too.
struct DynamicOutput {
  AVFormatContext* format = nullptr;
  ~DynamicOutput() {
    if (!format) return;
    if (format->pb) {
      uint8_t* bytes = nullptr;
      avio_close_dyn_buf(format->pb, &bytes);
      av_free(bytes);
    }
    avformat_free_context(format);
  }
};

}  // namespace

std::vector<uint8_t> MakeEncodedWave(const std::string& encoder, double seconds, double hz,
                                     int amplitude, int rate) {
  return MakeEncodedSound(encoder, "wav", seconds, rate, [&](int n) {
    return static_cast<int16_t>(amplitude * std::sin(2 * M_PI * hz * n / rate));
  });
}

std::vector<uint8_t> MakeEncodedSound(const std::string& encoder, const std::string& container,
                                      double seconds, int rate, const SoundSample& sample) {
  const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
  DynamicOutput out;
  if (!codec ||
      avformat_alloc_output_context2(&out.format, nullptr, container.c_str(), nullptr) < 0)
    return {};
  std::unique_ptr<AVCodecContext, CodecFree> ctx(avcodec_alloc_context3(codec));
  ctx->sample_rate = rate;
  // Takes the encoder's first listed sample format, so the switch that fills the frames has to
  // convert to it.
  ctx->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  av_channel_layout_default(&ctx->ch_layout, 1);
  ctx->time_base = {1, rate};
  ctx->bit_rate = encoder.rfind("libgsm", 0) == 0 ? 13000 : 32000;  // GSM has one rate
  if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return {};
  AVStream* stream = avformat_new_stream(out.format, nullptr);
  avcodec_parameters_from_context(stream->codecpar, ctx.get());
  stream->time_base = ctx->time_base;
  if (avio_open_dyn_buf(&out.format->pb) < 0 || avformat_write_header(out.format, nullptr) < 0) {
    return {};
  }
  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  // Encoders that accept any frame length report 0, and then 1024 samples are sent at a time.
  const int frameSize = ctx->frame_size > 0 ? ctx->frame_size : 1024;
  const auto total = static_cast<int>(seconds * rate);
  // Every frame is sent full, with the tail of the last one silent: 8000 samples in frames of 1024
  // make 8 frames, the last ending in 192 zeros. The sample function is never asked for a number
  // past the end.
  for (int done = 0; done < total; done += frameSize) {
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    frame->format = ctx->sample_fmt;
    frame->sample_rate = rate;
    av_channel_layout_default(&frame->ch_layout, 1);
    frame->nb_samples = frameSize;
    av_frame_get_buffer(frame.get(), 0);
    for (int k = 0; k < frameSize; ++k) {
      const double v = done + k < total ? sample(done + k) : 0.0;
      // Samples arrive in the 16-bit range and are scaled to the encoder's: 16384 becomes 0.5 as
      // float, or moves to the top half of a 32-bit integer. Planar and packed layouts share a
      // case because mono has a single plane.
      switch (ctx->sample_fmt) {
        case AV_SAMPLE_FMT_FLT:
        case AV_SAMPLE_FMT_FLTP:
          reinterpret_cast<float*>(frame->data[0])[k] = static_cast<float>(v / 32768);
          break;
        case AV_SAMPLE_FMT_S32:
        case AV_SAMPLE_FMT_S32P:
          reinterpret_cast<int32_t*>(frame->data[0])[k] = static_cast<int32_t>(v * 65536);
          break;
        default:
          reinterpret_cast<int16_t*>(frame->data[0])[k] = static_cast<int16_t>(v);
      }
    }
    // Counted in samples, since the encoder's time base is one over the rate.
    frame->pts = done;
    if (avcodec_send_frame(ctx.get(), frame.get()) < 0 ||
        !Drain(ctx.get(), stream, out.format, packet.get())) {
      return {};
    }
  }
  // A null frame starts the flush, and the drain then collects the packets the encoder was still
  // holding.
  avcodec_send_frame(ctx.get(), nullptr);
  Drain(ctx.get(), stream, out.format, packet.get());
  if (av_write_trailer(out.format) < 0) return {};
  uint8_t* bytes = nullptr;
  const int size = avio_close_dyn_buf(out.format->pb, &bytes);
  // Closing the buffer has already freed the I/O context, so the pointer is cleared to keep the
  // destructor from closing it again.
  out.format->pb = nullptr;
  std::vector<uint8_t> wave(bytes, bytes + std::max(size, 0));
  av_free(bytes);
  return wave;
}

bool MakeMovie(const std::filesystem::path& file, const std::string& codecName, int width,
               int height, int fps, int frames, const DrawFrame& draw, bool withSound,
               const std::string& container, std::string* why, const SoundSample& soundSample) {
  auto fail = [&](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  Output out;
  if (avformat_alloc_output_context2(&out.format, nullptr, container.c_str(), file.c_str()) < 0) {
    return fail("no muxer " + container);
  }
  const AVCodec* videoCodec = avcodec_find_encoder_by_name(codecName.c_str());
  if (!videoCodec) return fail("no encoder " + codecName);
  std::unique_ptr<AVCodecContext, CodecFree> video(avcodec_alloc_context3(videoCodec));
  video->width = width;
  video->height = height;
  video->time_base = {1, fps};
  video->framerate = {fps, 1};
  video->pix_fmt = videoCodec->pix_fmts ? videoCodec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
  video->gop_size = fps;
  // Some containers keep the codec's setup data in their header instead of in the packets; the
  // encoder must know this before it is opened.
  if (out.format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(video.get(), videoCodec, nullptr) < 0) return fail("cannot open " + codecName);
  AVStream* videoStream = avformat_new_stream(out.format, nullptr);
  avcodec_parameters_from_context(videoStream->codecpar, video.get());
  videoStream->time_base = video->time_base;

  std::unique_ptr<AVCodecContext, CodecFree> audio;
  // Without sound both stay null, and the later steps test the audio context to skip the track.
  AVStream* audioStream = nullptr;
  constexpr int kRate = 22050;
  if (withSound) {
    const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    audio.reset(avcodec_alloc_context3(pcm));
    audio->sample_rate = kRate;
    audio->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&audio->ch_layout, 1);
    audio->time_base = {1, kRate};
    if (avcodec_open2(audio.get(), pcm, nullptr) < 0) return fail("cannot open PCM");
    audioStream = avformat_new_stream(out.format, nullptr);
    avcodec_parameters_from_context(audioStream->codecpar, audio.get());
    audioStream->time_base = audio->time_base;
  }
  if (avio_open(&out.format->pb, file.c_str(), AVIO_FLAG_WRITE) < 0) return fail("cannot write");
  if (avformat_write_header(out.format, nullptr) < 0) return fail("cannot write the header");

  std::unique_ptr<AVFrame, FrameFree> picture(av_frame_alloc());
  picture->format = video->pix_fmt;
  picture->width = width;
  picture->height = height;
  av_frame_get_buffer(picture.get(), 0);
  // Source and target have the same size, so this converts the colour format without scaling.
  std::unique_ptr<SwsContext, SwsFree> convert(
      sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, video->pix_fmt, SWS_POINT,
                     nullptr, nullptr, nullptr));
  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  // Sound is sent in one block per picture, which keeps the tracks interleaved: 735 samples at 30
  // fps.
  const int samplesPerFrame = kRate / fps;
  for (int i = 0; i < frames; ++i) {
    draw(i, rgb);
    // The encoder may still hold a reference to the last picture's buffer; this gives the frame a
    // buffer of its own before it is overwritten.
    av_frame_make_writable(picture.get());
    const uint8_t* src[1] = {rgb.data()};
    const int srcStride[1] = {width * 3};
    sws_scale(convert.get(), src, srcStride, 0, height, picture->data, picture->linesize);
    picture->pts = i;
    if (avcodec_send_frame(video.get(), picture.get()) < 0) return fail("cannot encode");
    if (!Drain(video.get(), videoStream, out.format, packet.get())) return fail("cannot mux");
    if (audio) {
      std::unique_ptr<AVFrame, FrameFree> sound(av_frame_alloc());
      sound->format = AV_SAMPLE_FMT_S16;
      sound->sample_rate = kRate;
      av_channel_layout_default(&sound->ch_layout, 1);
      sound->nb_samples = samplesPerFrame;
      av_frame_get_buffer(sound.get(), 0);
      auto* s = reinterpret_cast<int16_t*>(sound->data[0]);
      for (int k = 0; k < samplesPerFrame; ++k) {
        // Numbered across the whole movie, so the wave runs on smoothly from one block to the
        // next.
        const int n = i * samplesPerFrame + k;
        s[k] = soundSample ? soundSample(n)
                           : static_cast<int16_t>(8000 * std::sin(2 * M_PI * 330.0 * n / kRate));
      }
      sound->pts = static_cast<int64_t>(i) * samplesPerFrame;
      if (avcodec_send_frame(audio.get(), sound.get()) < 0) return fail("cannot encode sound");
      if (!Drain(audio.get(), audioStream, out.format, packet.get())) return fail("cannot mux");
    }
  }
  // Both encoders are flushed before the trailer, because no packet can be written after it.
  avcodec_send_frame(video.get(), nullptr);
  Drain(video.get(), videoStream, out.format, packet.get());
  if (audio) {
    avcodec_send_frame(audio.get(), nullptr);
    Drain(audio.get(), audioStream, out.format, packet.get());
  }
  if (av_write_trailer(out.format) < 0) return fail("cannot finish the file");
  return true;
}

}  // namespace twd3
