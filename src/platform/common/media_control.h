#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace twd3 {

// The media control layer shared by both hosts: the one parser of the command strings the engine
// sends, and the bookkeeping behind their replies. The devices themselves belong to each host.

enum class MediaVerb : uint8_t { kOpen, kClose, kPlay, kStop, kSeek, kSet, kStatus, kPut, kWindow };

// The kinds of device a name can stand for.
enum class MediaKind : uint8_t { kCdAudio, kSequencer, kVideo };

// Result numbers of a command; 0 is success, as the engine tests it.
enum class MediaError : uint32_t {
  kNone = 0,
  kBadCommand,   // not a command of this layer
  kNoDevice,     // no such device, or no disc
  kNotOpen,      // the name is not open
  kAlreadyOpen,  // the name is open already
  kNoFile,       // the element cannot be opened
  kOutOfRange,   // a position past the media
};

struct MediaCommand {
  MediaVerb verb = MediaVerb::kOpen;
  // The name the command addresses: a device ("cdaudio") or an alias ("midifile", "myavi").
  std::string name;
  // Open: what is opened (a device name or a file path), its type, and the flags.
  std::string element;
  std::string type;
  bool shareable = false;
  // Play and seek: positions (track numbers in tmsf, else the media's own units).
  std::optional<int64_t> from;
  std::optional<int64_t> to;
  bool notify = false;
  bool wait = false;
  // Status: the item asked for ("mode").
  std::string item;
  // Set: the time format and the audio and video switches.
  std::string timeFormat;
  std::optional<bool> audio;
  std::optional<bool> video;
  // Put: the destination rectangle, left top width height.
  std::optional<std::array<int64_t, 4>> destination;
  // Window: the window handle.
  std::optional<uint64_t> handle;
};

// The command, or nothing when the text is not a command this layer knows.
std::optional<MediaCommand> ParseMediaCommand(std::string_view text);

// The device kind an open command makes: from its type, else from the device it names.
std::optional<MediaKind> KindOfOpen(const MediaCommand& open);

// A file path in a command: a backslash separates folders; a path with a ".." part is refused.
std::optional<std::filesystem::path> MediaFilePath(std::string_view text);

// The open names and their playback state, which the "status … mode" replies report.
class MediaSessions {
 public:
  struct Session {
    MediaKind kind = MediaKind::kCdAudio;
    std::filesystem::path file;  // empty for a device
    bool playing = false;
  };

  // Opens `name`; false when it is open already.
  bool Open(const std::string& name, Session session);
  void Close(const std::string& name) { sessions_.erase(name); }
  Session* Find(const std::string& name);

  // Playback of an open name started, stopped, or reached its end.
  void Started(Session& s) { s.playing = true; }
  void Stopped(Session& s) { s.playing = false; }

  // The reply to "status NAME mode": "stopped" once a playback ended or was stopped.
  static std::string ModeReply(const Session& s) { return s.playing ? "playing" : "stopped"; }

 private:
  std::map<std::string, Session> sessions_;
};

}  // namespace twd3
