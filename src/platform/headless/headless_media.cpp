#include "platform/headless/headless_media.h"

#include <system_error>

namespace twd3 {

void HeadlessMedia::Log(const std::string& line) {
  if (!log_) return;
  std::fputs(line.c_str(), log_);
  std::fputc('\n', log_);
  std::fflush(log_);
}

void HeadlessMedia::Flush() {
  if (log_) std::fflush(log_);
}

void HeadlessMedia::EndMedia(const std::string& name) {
  if (auto* s = sessions_.Find(name)) sessions_.Stopped(*s);
}

void HeadlessMedia::SetCdVolume(uint32_t volume) {
  volume_ = volume;
  volumeChanges_.push_back(volume);
}

void HeadlessMedia::PlayWave(const std::vector<uint8_t>&, bool loop) {
  Log(loop ? "sound loop" : "sound once");
}

void HeadlessMedia::StopWave() {
  Log("sound stop");
}

const CdDisc& HeadlessMedia::Disc() {
  if (!disc_) disc_ = FindCdTracks(gameDir_);
  return *disc_;
}

MediaReply HeadlessMedia::SendMedia(const std::string& command) {
  Log(command);
  MediaReply reply;
  auto parsed = ParseMediaCommand(command);
  const MediaError error = parsed ? Run(*parsed, reply.text) : MediaError::BadCommand;
  reply.error = static_cast<uint32_t>(error);
  return reply;
}

MediaError HeadlessMedia::Open(const MediaCommand& c) {
  const auto kind = KindOfOpen(c);
  if (!kind) return MediaError::NoDevice;
  MediaSessions::Session session;
  session.kind = *kind;
  if (*kind == MediaKind::CdAudio) {
    if (!Disc().Present()) {
      if (!toldNoDisc_ && errors_) {
        std::fprintf(errors_, "%s\n", NoCdTracksMessage().c_str());
        std::fflush(errors_);
      }
      toldNoDisc_ = true;
      return MediaError::NoDevice;
    }
    cdPosition_ = 1;
  } else {
    auto path = MediaFilePath(c.element);
    std::error_code ec;
    if (!path || !std::filesystem::is_regular_file(*path, ec)) return MediaError::NoFile;
    session.file = *path;
  }
  return sessions_.Open(c.name, std::move(session)) ? MediaError::None : MediaError::AlreadyOpen;
}

MediaError HeadlessMedia::Run(const MediaCommand& c, std::string& reply) {
  if (c.verb == MediaVerb::Open) return Open(c);
  MediaSessions::Session* s = sessions_.Find(c.name);
  if (!s) {
    // The CD device answers without being opened, as long as there is a disc.
    if (c.name == "cdaudio" && Disc().Present() && c.verb == MediaVerb::Status &&
        c.item == "mode") {
      reply = "stopped";
      return MediaError::None;
    }
    return MediaError::NotOpen;
  }
  const bool cd = s->kind == MediaKind::CdAudio;
  switch (c.verb) {
    case MediaVerb::Close:
      sessions_.Close(c.name);
      return MediaError::None;
    case MediaVerb::Stop:
      sessions_.Stopped(*s);
      return MediaError::None;
    case MediaVerb::Status:
      if (c.item != "mode") return MediaError::BadCommand;
      reply = MediaSessions::ModeReply(*s);
      return MediaError::None;
    case MediaVerb::Seek:
      if (cd && (*c.to < 1 || *c.to > Disc().lastTrack)) return MediaError::OutOfRange;
      if (cd) cdPosition_ = static_cast<int>(*c.to);
      sessions_.Stopped(*s);
      return MediaError::None;
    case MediaVerb::Play:
      if (cd) {
        if (c.from && (*c.from < 1 || *c.from > Disc().lastTrack)) return MediaError::OutOfRange;
        if (c.from) cdPosition_ = static_cast<int>(*c.from);
        // "to N" ends at the start of track N, which must be on the disc and after the start.
        if (c.to && (*c.to <= cdPosition_ || *c.to > Disc().lastTrack)) {
          return MediaError::OutOfRange;
        }
      }
      sessions_.Started(*s);
      return MediaError::None;
    case MediaVerb::Set:
      if (!c.timeFormat.empty() && c.timeFormat != "tmsf" && c.timeFormat != "milliseconds") {
        return MediaError::BadCommand;
      }
      return MediaError::None;
    case MediaVerb::Put:
    case MediaVerb::Window:
      return s->kind == MediaKind::Video ? MediaError::None : MediaError::BadCommand;
    case MediaVerb::Open:
      break;
  }
  return MediaError::BadCommand;
}

}  // namespace twd3
