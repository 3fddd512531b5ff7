#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace twd3 {

// A regular file of at most `maxBytes` mapped read-only: only the pages read are loaded, and
// they are the page cache's, not copies. For the system's own large files (the menu's font),
// never for a game's, which may change under it.
class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const std::filesystem::path& path, uint64_t maxBytes);
  ~MappedFile();
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;

  // Empty when the file could not be mapped.
  std::span<const uint8_t> Bytes() const { return {data_, size_}; }
  bool Empty() const { return size_ == 0; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace twd3
