#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "formats/disc_image.h"

namespace twd3 {

// Where libcdio reads a CD from: a drive's device, or an image read by libcdio's own cue/bin
// reader, which stands in for a drive where there is none (the tests).
struct CdDriveSource {
  enum class Kind : uint8_t { kDevice, kCueImage };
  std::string path;
  Kind kind = Kind::kDevice;
};

// The CD in a drive as a disc image: the drive's table of contents is the table of tracks
// (modes, starts, pregaps where the drive reports them, lengths up to the next track's pregap),
// data sectors are read from the device as 2048 bytes of user data, audio sectors as 2352. The
// mounted file system is not used. Nothing, with `error` naming the device and what is wrong (no
// such device, not a CD drive, no permission, no disc, a table that makes no sense).
std::unique_ptr<DiscImage> OpenCdDrive(const CdDriveSource& source, std::string& error);

// The drive a disc image reads, when it is one that OpenCdDrive opened.
const CdDriveSource* CdDriveOf(const DiscImage& image);

// A drive's audio read digitally through cd-paranoia, which corrects the jitter and retries the
// scratches a plain read passes on. One reader has its own connection to the drive and belongs
// to one thread.
class CdAudioReader {
 public:
  static std::unique_ptr<CdAudioReader> Open(const CdDriveSource& source, std::string& error);
  ~CdAudioReader();
  CdAudioReader(const CdAudioReader&) = delete;
  CdAudioReader& operator=(const CdAudioReader&) = delete;

  // One sector (2352 bytes of little-endian stereo samples) at `lba` into `out`. A sector the
  // drive cannot read is left as zeros, and false says why.
  bool Read(int32_t lba, std::span<uint8_t, kRawSectorBytes> out, std::string& error);

 private:
  struct Handles;
  explicit CdAudioReader(std::unique_ptr<Handles> handles);
  std::unique_ptr<Handles> handles_;
  int32_t next_ = -1;  // where the reader stands; a read elsewhere seeks first
};

}  // namespace twd3
