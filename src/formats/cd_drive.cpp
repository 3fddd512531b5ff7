#include "formats/cd_drive.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace twd3 {

namespace {

// Sectors read from the drive at once.
constexpr int32_t kReadChunk = 16;
// Retries of a sector cd-paranoia cannot verify before it gives up on it.
constexpr int kParanoiaRetries = 3;

// libcdio reports to standard error by default; what it says is in our own messages already.
void QuietLog(cdio_log_level_t level, const char* message) {
  if (level >= CDIO_LOG_ASSERT) std::fprintf(stderr, "twd3: libcdio: %s\n", message);
}

void QuietLibcdio() {
  static std::once_flag once;
  std::call_once(once, [] { cdio_log_set_handler(QuietLog); });
}

// Why a device cannot be read as a CD, in the words a player acts on; empty when it may be.
std::string ProbeDevice(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (err == EACCES || err == EPERM)
      return "no permission to read it (the group that owns it, often cdrom, may)";
    if (err == ENOENT) return "no such device";
    if (err == ENOMEDIUM) return "no disc in the drive";
    return std::string("cannot open it (") + std::strerror(err) + ")";
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !(S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode))) {
    ::close(fd);
    return "not a CD drive (not a device)";
  }
  const int status = ::ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
  const int err = errno;
  ::close(fd);
  if (status < 0) {
    if (err == ENOTTY || err == EINVAL || err == ENOSYS) return "not a CD drive";
    return std::string("the drive does not answer (") + std::strerror(err) + ")";
  }
  switch (status) {
    case CDS_NO_DISC:
      return "no disc in the drive";
    case CDS_TRAY_OPEN:
      return "the drive's tray is open";
    case CDS_DRIVE_NOT_READY:
      return "the drive is not ready (a disc still spinning up?): try again";
    default:
      return {};
  }
}

CdIo_t* OpenCdio(const CdDriveSource& source, std::string& error) {
  QuietLibcdio();
  if (source.kind == CdDriveSource::Kind::kDevice) {
    if (std::string why = ProbeDevice(source.path); !why.empty()) {
      error = source.path + ": " + why;
      return nullptr;
    }
  }
  const driver_id_t driver =
      source.kind == CdDriveSource::Kind::kDevice ? DRIVER_DEVICE : DRIVER_BINCUE;
  CdIo_t* cdio = cdio_open(source.path.c_str(), driver);
  if (!cdio) {
    error = source.path + (source.kind == CdDriveSource::Kind::kDevice
                               ? ": libcdio cannot open it as a CD drive"
                               : ": libcdio cannot read it as a cue sheet");
  }
  return cdio;
}

struct CdioCloser {
  void operator()(CdIo_t* cdio) const { cdio_destroy(cdio); }
};

// One connection to the drive, shared by the data and audio views; libcdio's reads on one
// handle take turns.
struct DriveHandle {
  CdDriveSource source;
  std::unique_ptr<CdIo_t, CdioCloser> cdio;
  std::mutex lock;
};

struct DataRun {
  int32_t first = 0;
  int32_t end = 0;
  TrackMode mode = TrackMode::kMode1;
};

// The drive's sectors seen as a file: sector n at byte n * 2048 (data) or n * 2352 (audio), so
// DiscImage reads a drive as it reads an image.
class DriveSectors final : public ImageFile {
 public:
  DriveSectors(std::shared_ptr<DriveHandle> drive, bool audio, int32_t sectors,
               std::vector<DataRun> data)
      : drive_(std::move(drive)), audio_(audio), sectors_(sectors), data_(std::move(data)) {}

  uint64_t Size() const override { return uint64_t(sectors_) * SectorBytes(); }
  const CdDriveSource* Drive() const override { return &drive_->source; }

  bool ReadAt(uint64_t offset, std::span<uint8_t> out, std::string& error) const override {
    const uint32_t bytes = SectorBytes();
    if (offset > Size() || out.size() > Size() - offset) {
      error = drive_->source.path + ": read past the end of the disc";
      return false;
    }
    std::vector<uint8_t> chunk;
    size_t done = 0;
    while (done < out.size()) {
      const uint64_t at = offset + done;
      const int32_t lba = static_cast<int32_t>(at / bytes);
      const size_t skip = at % bytes;
      int32_t count = static_cast<int32_t>(
          std::min<uint64_t>((skip + out.size() - done + bytes - 1) / bytes, kReadChunk));
      const size_t want = std::min(out.size() - done, size_t(count) * bytes - skip);
      uint8_t* to = out.data() + done;
      if (skip != 0 || want != size_t(count) * bytes) {
        chunk.resize(size_t(count) * bytes);
        to = chunk.data();
      }
      const int32_t read = ReadSectors(lba, count, to, error);
      if (read == 0) return false;
      const size_t got = std::min(want, size_t(read) * bytes - skip);
      if (to != out.data() + done) std::memcpy(out.data() + done, to + skip, got);
      done += got;
    }
    return true;
  }

 private:
  uint32_t SectorBytes() const { return audio_ ? kRawSectorBytes : kDataSectorBytes; }

  // Up to `count` sectors from `lba`, fewer where a data track's mode changes; 0 on failure.
  int32_t ReadSectors(int32_t lba, int32_t count, uint8_t* to, std::string& error) const {
    driver_return_code_t rc = DRIVER_OP_ERROR;
    if (audio_) {
      std::lock_guard guard(drive_->lock);
      rc = cdio_read_audio_sectors(drive_->cdio.get(), to, lba, static_cast<uint32_t>(count));
    } else {
      const DataRun* run = nullptr;
      for (const DataRun& r : data_) {
        if (lba >= r.first && lba < r.end) run = &r;
      }
      if (!run) {
        error = drive_->source.path + ": LBA " + std::to_string(lba) + " lies in no data track";
        return 0;
      }
      count = std::min(count, run->end - lba);
      std::lock_guard guard(drive_->lock);
      if (run->mode == TrackMode::kMode1) {
        rc = cdio_read_mode1_sectors(drive_->cdio.get(), to, lba, false,
                                     static_cast<uint32_t>(count));
      } else {
        rc = cdio_read_mode2_sectors(drive_->cdio.get(), to, lba, false,
                                     static_cast<uint32_t>(count));
      }
    }
    if (rc != DRIVER_OP_SUCCESS) {
      error = drive_->source.path + ": the drive could not read LBA " + std::to_string(lba) + " (" +
              cdio_driver_errmsg(rc) + ")";
      return 0;
    }
    return count;
  }

  std::shared_ptr<DriveHandle> drive_;
  bool audio_;
  int32_t sectors_;
  std::vector<DataRun> data_;
};

bool IsValid(lsn_t lsn) {
  return lsn != CDIO_INVALID_LSN;
}

}  // namespace

std::unique_ptr<DiscImage> OpenCdDrive(const CdDriveSource& source, std::string& error) {
  error.clear();
  auto drive = std::make_shared<DriveHandle>();
  drive->source = source;
  drive->cdio.reset(OpenCdio(source, error));
  if (!drive->cdio) return nullptr;
  CdIo_t* cdio = drive->cdio.get();
  const auto fail = [&](const std::string& what) {
    error = source.path + ": " + what;
    return nullptr;
  };

  const track_t first = cdio_get_first_track_num(cdio);
  const track_t count = cdio_get_num_tracks(cdio);
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0)
    return fail("cannot read the disc's table of contents (no disc, or not a CD)");
  if (first < 1 || first + count - 1 > 99)
    return fail("the table of contents numbers its tracks " + std::to_string(first) + " to " +
                std::to_string(first + count - 1));
  const lsn_t leadOut = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
  if (!IsValid(leadOut) || leadOut <= 0 || leadOut > kMaxDiscSectors)
    return fail("the table of contents puts the disc's end at " + std::to_string(leadOut));

  std::vector<DiscTrack> tracks;
  std::vector<int32_t> spanStarts;
  std::vector<DataRun> dataRuns;
  for (int i = 0; i < count; ++i) {
    const track_t number = static_cast<track_t>(first + i);
    const std::string name = "track " + std::to_string(number);
    const lsn_t start = cdio_get_track_lsn(cdio, number);
    const int32_t previous = tracks.empty() ? -1 : tracks.back().start;
    if (!IsValid(start) || start < 0 || start <= previous || start >= leadOut)
      return fail("the table of contents puts " + name + " at LBA " + std::to_string(start) +
                  ", out of order or off the disc");
    DiscTrack track;
    track.number = number;
    track.start = start;
    switch (cdio_get_track_format(cdio, number)) {
      case TRACK_FORMAT_AUDIO:
        track.mode = TrackMode::kAudio;
        break;
      case TRACK_FORMAT_DATA:
        track.mode = TrackMode::kMode1;
        break;
      case TRACK_FORMAT_XA:
      case TRACK_FORMAT_CDI:
      case TRACK_FORMAT_PSX:
        track.mode = TrackMode::kMode2Form1;
        break;
      default:
        return fail("the drive does not say what " + name + " holds");
    }
    // A pregap the drive reports belongs to its track; one that would leave the track before
    // it no sector is not believed.
    const lsn_t pregap = cdio_get_track_pregap_lsn(cdio, number);
    spanStarts.push_back(
        IsValid(pregap) && pregap >= 0 && pregap < start && pregap > previous ? pregap : start);
    tracks.push_back(track);
  }
  std::vector<DiscSpan> spans;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const int32_t end = i + 1 < tracks.size() ? spanStarts[i + 1] : leadOut;
    DiscSpan span;
    span.lba = spanStarts[i];
    span.count = end - spanStarts[i];
    span.track = static_cast<int>(i);
    if (tracks[i].IsData()) {
      span.file = 0;
      span.stride = kDataSectorBytes;
      span.format = SectorFormat::kUserData;
      dataRuns.push_back({span.lba, end, tracks[i].mode});
    } else {
      span.file = 1;
      span.stride = kRawSectorBytes;
      span.format = SectorFormat::kRaw;
    }
    span.offset = uint64_t(span.lba) * span.stride;
    spans.push_back(span);
  }
  std::vector<DiscFile> files;
  files.push_back({source.path + " (data)",
                   std::make_unique<DriveSectors>(drive, false, leadOut, std::move(dataRuns))});
  files.push_back({source.path + " (audio)",
                   std::make_unique<DriveSectors>(drive, true, leadOut, std::vector<DataRun>{})});
  return DiscImage::Create(source.path, std::move(files), std::move(tracks), std::move(spans),
                           error);
}

const CdDriveSource* CdDriveOf(const DiscImage& image) {
  for (const DiscFile& f : image.Files()) {
    if (const CdDriveSource* drive = f.file->Drive()) return drive;
  }
  return nullptr;
}

// cd-paranoia.

namespace {

// cd-paranoia tells of read errors through a callback without a context of its own; each reader
// belongs to one thread, so the count is the thread's.
thread_local int tParanoiaReadErrors = 0;

void ParanoiaCallback(long /*position*/, paranoia_cb_mode_t mode) {
  if (mode == PARANOIA_CB_READERR || mode == PARANOIA_CB_SKIP) ++tParanoiaReadErrors;
}

}  // namespace

struct CdAudioReader::Handles {
  CdDriveSource source;
  std::unique_ptr<CdIo_t, CdioCloser> cdio;
  cdrom_drive_t* drive = nullptr;
  cdrom_paranoia_t* paranoia = nullptr;
  lsn_t end = 0;  // the lead-out: nothing is read from there on

  ~Handles() {
    if (paranoia) cdio_paranoia_free(paranoia);
    if (drive) cdio_cddap_close_no_free_cdio(drive);
  }
};

CdAudioReader::CdAudioReader(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}
CdAudioReader::~CdAudioReader() = default;

std::unique_ptr<CdAudioReader> CdAudioReader::Open(const CdDriveSource& source,
                                                   std::string& error) {
  error.clear();
  auto h = std::make_unique<Handles>();
  h->source = source;
  h->cdio.reset(OpenCdio(source, error));
  if (!h->cdio) return nullptr;
  h->end = cdio_get_track_lsn(h->cdio.get(), CDIO_CDROM_LEADOUT_TRACK);
  if (!IsValid(h->end)) {
    error = source.path + ": cannot read the disc's table of contents (no disc, or not a CD)";
    return nullptr;
  }
  h->drive = cdio_cddap_identify_cdio(h->cdio.get(), CDDA_MESSAGE_FORGETIT, nullptr);
  if (!h->drive) {
    error = source.path + ": cd-paranoia cannot read audio from it";
    return nullptr;
  }
  cdio_cddap_verbose_set(h->drive, CDDA_MESSAGE_FORGETIT, CDDA_MESSAGE_FORGETIT);
  if (cdio_cddap_open(h->drive) != 0) {
    error = source.path + ": cd-paranoia cannot read the disc's audio tracks";
    return nullptr;
  }
  // Drives deliver CD-DA little-endian; cd-paranoia's guess from the sound itself can take a
  // quiet or synthetic track for the other order.
  h->drive->bigendianp = 0;
  h->paranoia = cdio_paranoia_init(h->drive);
  if (!h->paranoia) {
    error = source.path + ": cd-paranoia did not start";
    return nullptr;
  }
  // Full checking, but a sector that stays unreadable is given up on, not retried for ever.
  cdio_paranoia_modeset(h->paranoia, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
  return std::unique_ptr<CdAudioReader>(new CdAudioReader(std::move(h)));
}

bool CdAudioReader::Read(int32_t lba, std::span<uint8_t, kRawSectorBytes> out, std::string& error) {
  if (lba < 0 || lba >= handles_->end) {
    // Off the disc a drive only retries and fails, slowly.
    std::memset(out.data(), 0, out.size());
    error = handles_->source.path + ": LBA " + std::to_string(lba) +
            " lies off the disc (it ends at " + std::to_string(handles_->end) + ")";
    return false;
  }
  if (lba != next_) cdio_paranoia_seek(handles_->paranoia, lba, SEEK_SET);
  next_ = lba + 1;
  const int errorsBefore = tParanoiaReadErrors;
  const int16_t* samples =
      cdio_paranoia_read_limited(handles_->paranoia, ParanoiaCallback, kParanoiaRetries);
  if (!samples || tParanoiaReadErrors != errorsBefore) {
    std::memset(out.data(), 0, out.size());
    error = handles_->source.path + ": the drive could not read the audio at LBA " +
            std::to_string(lba);
    return false;
  }
  std::memcpy(out.data(), samples, out.size());
  return true;
}

}  // namespace twd3
