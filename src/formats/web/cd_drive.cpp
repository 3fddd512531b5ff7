#include "formats/cd_drive.h"

namespace twd3 {

// A page reaches no CD drive: a game comes from a folder or a disc's image.
std::unique_ptr<DiscImage> OpenCdDrive(const CdDriveSource&, std::string& error) {
  error = "this build reads no CD drive";
  return nullptr;
}

const CdDriveSource* CdDriveOf(const DiscImage&) {
  return nullptr;
}

struct CdAudioReader::Handles {};

std::unique_ptr<CdAudioReader> CdAudioReader::Open(const CdDriveSource&, std::string& error) {
  error = "this build reads no CD drive";
  return nullptr;
}

CdAudioReader::CdAudioReader(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}
CdAudioReader::~CdAudioReader() = default;

bool CdAudioReader::Read(int32_t lba, std::span<uint8_t, kRawSectorBytes>, std::string& error) {
  next_ = lba;
  error = "this build reads no CD drive";
  return false;
}

}  // namespace twd3
