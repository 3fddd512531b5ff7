/*
 * Plays a small game in-process for a test: writes its files to a temporary directory, connects an
 * EngineApp to a HeadlessHost and lets the test drive both with virtual time and clicks. The host
 * writes its output, warnings and media log to three memory streams, which the accessors flush and
 * copy out as strings. Files that the game reads at its start must be written before Start, so a
 * test that adds some itself passes start = false, writes them and then calls Start.
 */
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/engine_app.h"
#include "app/engine_window.h"
#include "formats/sjis.h"
#include "platform/headless/headless_host.h"

namespace twd3::test {

// A game folder in a fresh temporary directory, played in-process on the virtual host.
// Scenario and configuration texts are given in UTF-8 and stored as Shift_JIS.
class GameRun {
 public:
  // The destructor frees raw streams, buffers and the directory, so a copy would release them
  // twice.
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;
  explicit GameRun(std::initializer_list<std::pair<const std::string, std::string>> utf8Files,
                   bool start = true)
      : dir_(MakeDir()) {
    for (const auto& [name, text] : utf8Files) WriteRaw(name, Utf8ToSjis(text));
    // The stream stores its buffer pointer and size in these members at each flush or close, so
    // they must outlive it.
    out_ = open_memstream(&outBuffer_, &outSize_);
    warnings_ = open_memstream(&warningsBuffer_, &warningsSize_);
    mediaLog_ = open_memstream(&mediaBuffer_, &mediaSize_);
    HeadlessHost::Options options;
    options.gameDir = dir_;
    options.out = out_;
    options.warnings = warnings_;
    options.mediaLog = mediaLog_;
    host_ = std::make_unique<HeadlessHost>(options);
    app_ = std::make_unique<EngineApp>(*host_);
    // The app needs a host to be constructed, so the host gets its app in a second step, before
    // Start pumps.
    host_->Attach(app_.get());
    if (start) Start();
  }
  ~GameRun() {
    // The app refers to the host and the host to the streams, hence this order. Each buffer is
    // freed only after fclose, which may still move it.
    app_.reset();
    host_.reset();
    std::fclose(out_);
    std::free(outBuffer_);
    std::fclose(warnings_);
    std::free(warningsBuffer_);
    std::fclose(mediaLog_);
    std::free(mediaBuffer_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  bool Start() {
    started_ = app_->InitInstance();
    if (started_) host_->Pump();
    return started_;
  }

  void WriteRaw(const std::string& name, const std::string& bytes) {
    std::FILE* f = std::fopen((dir_ / name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string ReadRaw(const std::string& name) const {
    // A file that cannot be opened reads as an empty string.
    std::string bytes;
    if (std::FILE* f = std::fopen((dir_ / name).c_str(), "rb")) {
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
      std::fclose(f);
    }
    return bytes;
  }

  // Everything the host printed so far.
  std::string Output() {
    std::fflush(out_);
    return std::string(outBuffer_, outSize_);
  }
  // Every warning the host wrote for standard error so far.
  std::string Warnings() {
    std::fflush(warnings_);
    return std::string(warningsBuffer_, warningsSize_);
  }

  // Every media command string and wave call so far, one per line, as --mci-log writes them.
  std::string MediaLog() {
    std::fflush(mediaLog_);
    return std::string(mediaBuffer_, mediaSize_);
  }

  void Advance(uint64_t ms) { host_->Advance(ms); }
  void Click() {
    app_->OnLButtonUp(0, 0);
    host_->Pump();
  }

  HeadlessHost& Host() { return *host_; }
  EngineApp& App() { return *app_; }
  EngineWindow& Window() { return *app_->Window(); }
  // Needs a successful Start: without one, the window pointer may be null.
  twd3::Engine& Engine() { return app_->Window()->engine; }
  ExecState State() { return Engine().script.execState; }
  bool Closed() { return host_->WindowDestroyed(); }
  const std::filesystem::path& Dir() const { return dir_; }

 private:
  static std::filesystem::path MakeDir() {
    // mkdtemp replaces the X's in place, so it needs this writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "twd3-test-XXXXXX").string();
    return mkdtemp(pattern.data());
  }

  std::filesystem::path dir_;
  std::FILE* out_ = nullptr;
  char* outBuffer_ = nullptr;
  size_t outSize_ = 0;
  std::FILE* warnings_ = nullptr;
  char* warningsBuffer_ = nullptr;
  size_t warningsSize_ = 0;
  std::FILE* mediaLog_ = nullptr;
  char* mediaBuffer_ = nullptr;
  size_t mediaSize_ = 0;
  std::unique_ptr<HeadlessHost> host_;
  std::unique_ptr<EngineApp> app_;
  bool started_ = false;
};

}  // namespace twd3::test
