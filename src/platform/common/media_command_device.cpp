#include "platform/common/media_command_device.h"

#include <system_error>

namespace twd3 {

const CdDisc& MediaCommandDevice::Disc() {
  if (!disc_) disc_ = image_ ? ImageCdDisc(image_) : FindCdTracks(gameDir_);
  return *disc_;
}

void MediaCommandDevice::UseDiscImage(std::shared_ptr<const DiscImage> image) {
  image_ = std::move(image);
  disc_.reset();
}

void MediaCommandDevice::UseDiscGame(std::shared_ptr<const DiscGame> disc) {
  discGame_ = std::move(disc);
  UseDiscImage(discGame_ ? discGame_->Image() : nullptr);
}

std::optional<DiscGame::File> MediaCommandDevice::FindOnDisc(
    const std::filesystem::path& path) const {
  if (!discGame_) return std::nullopt;
  // Below the image's own path, part by part.
  const std::filesystem::path& image = discGame_->ImagePath();
  auto at = path.begin();
  for (auto part = image.begin(); part != image.end(); ++part, ++at) {
    if (part->empty() && std::next(part) == image.end()) break;  // a trailing "/"
    if (at == path.end() || *at != *part) return std::nullopt;
  }
  std::string name;
  for (; at != path.end(); ++at) {
    if (at->empty()) continue;
    if (!name.empty()) name += '\\';
    name += at->string();
  }
  if (name.empty()) return std::nullopt;
  std::string error;
  std::optional<DiscGame::File> file = discGame_->Find(name, error);
  if (!file || file->entry.directory || file->entry.scattered) return std::nullopt;
  return file;
}

void MediaCommandDevice::EndMedia(const std::string& name) {
  if (auto* s = sessions_.Find(name)) sessions_.Stopped(*s);
}

MediaReply MediaCommandDevice::Send(const std::string& command) {
  MediaReply reply;
  auto parsed = ParseMediaCommand(command);
  const MediaError error = parsed ? Run(*parsed, reply.text) : MediaError::kBadCommand;
  reply.error = static_cast<uint32_t>(error);
  return reply;
}

MediaError MediaCommandDevice::Open(const MediaCommand& c) {
  const auto kind = KindOfOpen(c);
  if (!kind) return MediaError::kNoDevice;
  if (sessions_.Find(c.name)) return MediaError::kAlreadyOpen;
  MediaSessions::Session session;
  session.kind = *kind;
  if (*kind == MediaKind::kCdAudio) {
    if (!Disc().Present()) {
      if (!toldNoDisc_ && warn_) {
        warn_(image_ ? "twd3: this game plays CD music, but its disc image " + image_->Name() +
                           " has no audio tracks; playing on without music"
                     : NoCdTracksMessage());
      }
      toldNoDisc_ = true;
      return MediaError::kNoDevice;
    }
    cdPosition_ = 1;
  } else {
    auto path = MediaFilePath(c.element);
    std::error_code ec;
    if (!path || (!std::filesystem::is_regular_file(*path, ec) && !FindOnDisc(*path))) {
      return MediaError::kNoFile;
    }
    if (!players_.LoadFile(*kind, *path)) return MediaError::kNoFile;
    session.file = *path;
  }
  sessions_.Open(c.name, std::move(session));
  return MediaError::kNone;
}

void MediaCommandDevice::Stop(MediaSessions::Session& s) {
  if (s.kind == MediaKind::kCdAudio) {
    players_.StopCd();
  } else {
    players_.StopFile(s.kind);
  }
  sessions_.Stopped(s);
}

void MediaCommandDevice::Poll(MediaSessions::Session& s) {
  if (s.playing && players_.Ended(s.kind)) sessions_.Stopped(s);
}

MediaError MediaCommandDevice::Play(const MediaCommand& c, MediaSessions::Session& s) {
  if (s.kind != MediaKind::kCdAudio) {
    players_.PlayFile(s.kind);
    sessions_.Started(s);
    return MediaError::kNone;
  }
  const int last = Disc().lastTrack;
  if (c.from && (*c.from < 1 || *c.from > last)) return MediaError::kOutOfRange;
  if (c.from) cdPosition_ = static_cast<int>(*c.from);
  // "to N" ends at the start of track N, which must be on the disc and after the start.
  if (c.to && (*c.to <= cdPosition_ || *c.to > last)) return MediaError::kOutOfRange;
  players_.PlayCd(Disc(), cdPosition_, c.to ? static_cast<int>(*c.to) : last + 1);
  sessions_.Started(s);
  return MediaError::kNone;
}

MediaError MediaCommandDevice::Run(const MediaCommand& c, std::string& reply) {
  if (c.verb == MediaVerb::kOpen) return Open(c);
  MediaSessions::Session* s = sessions_.Find(c.name);
  if (!s) {
    // The CD device answers without being opened, as long as there is a disc.
    if (c.name == "cdaudio" && Disc().Present() && c.verb == MediaVerb::kStatus &&
        c.item == "mode") {
      reply = "stopped";
      return MediaError::kNone;
    }
    return MediaError::kNotOpen;
  }
  const bool cd = s->kind == MediaKind::kCdAudio;
  switch (c.verb) {
    case MediaVerb::kClose:
      if (s->playing) Stop(*s);
      if (!cd) players_.CloseFile(s->kind);
      sessions_.Close(c.name);
      return MediaError::kNone;
    case MediaVerb::kStop:
      Stop(*s);
      return MediaError::kNone;
    case MediaVerb::kStatus:
      if (c.item != "mode") return MediaError::kBadCommand;
      Poll(*s);
      reply = MediaSessions::ModeReply(*s);
      return MediaError::kNone;
    case MediaVerb::kSeek:
      if (cd && (*c.to < 1 || *c.to > Disc().lastTrack)) return MediaError::kOutOfRange;
      if (cd) cdPosition_ = static_cast<int>(*c.to);
      if (s->playing) Stop(*s);
      return MediaError::kNone;
    case MediaVerb::kPlay:
      return Play(c, *s);
    case MediaVerb::kSet:
      if (!c.timeFormat.empty() && c.timeFormat != "tmsf" && c.timeFormat != "milliseconds") {
        return MediaError::kBadCommand;
      }
      return MediaError::kNone;
    case MediaVerb::kPut:
    case MediaVerb::kWindow:
      return s->kind == MediaKind::kVideo ? MediaError::kNone : MediaError::kBadCommand;
    case MediaVerb::kOpen:
      break;
  }
  return MediaError::kBadCommand;
}

}  // namespace twd3
