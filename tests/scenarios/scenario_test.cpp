// Plays every game under tests/scenarios/<name>/ through twd3-headless and compares what it
// prints with the expected output.
//
// A scenario folder holds:
//   game/       the game folder, copied to a fresh temporary folder for each run
//   events      the event script
//   expected    the expected standard output
//   status      the expected exit status (0 when absent)
//   native      when there, why the web build's runner cannot play the game (what it lacks): the
//               web suite skips it
//   args        extra command-line options (one line), e.g. --limit 5000; GAME stands for the
//               game folder of the run
//   checks      further checks, one per line:
//                 scramble SRC DST     before the run: DST = twd3-scp of SRC (game files)
//                 pixel FILE X Y RRGGBB  after the run: a screenshot pixel (BMP or PNG)
//                 image FILE EXPECTED  after the run: the screenshot FILE, pixel for pixel, is the
//                                      picture EXPECTED of the scenario folder (BMP or PNG)
//                 file NAME EXPECTED   after the run: game file NAME equals scenario file EXPECTED
//                 absent NAME          after the run: game file NAME does not exist
//                 mci EXPECTED         after the run: the media log equals scenario file EXPECTED,
//                                      with the game folder written GAME and the program's
//                                      temporary folder TEMP
//                 stderr EXPECTED      after the run: standard error equals scenario file EXPECTED,
//                                      with the events file written EVENTS
//                 env NAME VALUE       the run's environment variable NAME is VALUE, with the
//                                      game folder written GAME
//                 replay               the run made again in a fresh copy gives the same output,
//                                      media log and files, byte for byte
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// `args` with every GAME made the game folder of the run.
std::string InGame(std::string args, const fs::path& folder) {
  for (size_t at = args.find("GAME"); at != std::string::npos;
       at = args.find("GAME", at + folder.string().size())) {
    args.replace(at, 4, folder.string());
  }
  return args;
}

// Runs a shell command; returns its exit status.
int Shell(const std::string& command) {
  int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

// A screenshot's pixels, 0xRRGGBB from the top-left row by row, read from a 24-bit BMP or a PNG;
// empty on failure.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<long> rgb;
};

Image ReadImage(const fs::path& path) {
  Image out;
  std::string ext = path.extension().string();
  if (ext == ".bmp") {
    std::string data = ReadAll(path);
    if (data.size() < 54) return {};
    auto u32 = [&](size_t at) {
      return static_cast<uint32_t>(static_cast<uint8_t>(data[at])) |
             static_cast<uint32_t>(static_cast<uint8_t>(data[at + 1])) << 8 |
             static_cast<uint32_t>(static_cast<uint8_t>(data[at + 2])) << 16 |
             static_cast<uint32_t>(static_cast<uint8_t>(data[at + 3])) << 24;
    };
    const uint32_t offset = u32(10), width = u32(18), height = u32(22);
    const size_t stride = (width * 3 + 3) & ~3u;
    if (width > 4096 || height > 4096 || offset + height * stride > data.size()) return {};
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        const size_t at = offset + (height - 1 - y) * stride + x * 3;
        out.rgb.push_back(static_cast<uint8_t>(data[at + 2]) << 16 |
                          static_cast<uint8_t>(data[at + 1]) << 8 | static_cast<uint8_t>(data[at]));
      }
    }
    return out;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  for (size_t at = 0; at + 2 < pixels.size(); at += 3) {
    out.rgb.push_back(pixels[at] << 16 | pixels[at + 1] << 8 | pixels[at + 2]);
  }
  return out;
}

// The RGB value of a screenshot pixel; -1 on failure.
long ReadPixel(const fs::path& path, int x, int y) {
  const Image image = ReadImage(path);
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return -1;
  return image.rgb[static_cast<size_t>(y) * image.width + x];
}

// The media log with the paths that differ from run to run put in words.
std::string PortableMediaLog(std::string log, const fs::path& game) {
  for (const fs::path& p : {game, fs::weakly_canonical(game)}) {
    for (size_t at; (at = log.find(p.string())) != std::string::npos;) {
      log.replace(at, p.string().size(), "GAME");
    }
  }
  // The temporary folder is the system's, then twd3- and six letters or digits.
  const std::string temp = (fs::temp_directory_path() / "twd3-").string();
  for (size_t at = 0; (at = log.find(temp, at)) != std::string::npos;) {
    size_t end = at + temp.size();
    while (end < log.size() && end - at - temp.size() < 6 &&
           std::isalnum(static_cast<unsigned char>(log[end])))
      ++end;
    if (end - at - temp.size() == 6 && end < log.size() && (log[end] == '\\' || log[end] == '/')) {
      log.replace(at, end - at, "TEMP");
      at += 4;
    } else {
      at = end;
    }
  }
  return log;
}

// Every file under `root` (relative name -> bytes), but for the runner's standard error.
std::map<std::string, std::string> FilesUnder(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().filename() == ".stderr") continue;
    files[fs::relative(entry.path(), root).string()] = ReadAll(entry.path());
  }
  return files;
}

class ScenarioTest : public testing::TestWithParam<std::string> {};

TEST_P(ScenarioTest, PlaysAsExpected) {
  const fs::path dir = fs::path(SCENARIO_DIR) / GetParam();
#ifdef WEB_SUITE
  if (fs::exists(dir / "native")) GTEST_SKIP() << ReadAll(dir / "native");
#endif
  const fs::path work =
      fs::temp_directory_path() / ("twd3-scenario-" + GetParam() + "-" + std::to_string(getpid()));
  const fs::path again = work.string() + "-again";
  fs::remove_all(work);
  fs::create_directories(work);
  if (fs::exists(dir / "game")) fs::copy(dir / "game", work, fs::copy_options::recursive);

  std::vector<std::vector<std::string>> checks;
  if (fs::exists(dir / "checks")) {
    std::istringstream lines(ReadAll(dir / "checks"));
    for (std::string line; std::getline(lines, line);) {
      auto words = Words(line);
      if (words.empty() || words[0][0] == '#') continue;
      if (words[0] == "scramble") {
        ASSERT_EQ(words.size(), 3u);
        ASSERT_EQ(Shell(std::string(SCP_BIN) + " " + Quote(work / words[1]) + " " +
                        Quote(work / words[2])),
                  0);
        fs::remove(work / words[1]);
      } else {
        checks.push_back(words);
      }
    }
  }

  std::string args = fs::exists(dir / "args") ? ReadAll(dir / "args") : "";
  while (!args.empty() && (args.back() == '\n' || args.back() == '\r')) args.pop_back();
  const fs::path out = work / ".stdout";
  const fs::path mci = work / ".mci";
  // Under the leak checker, its note on the suppressed leaks is not the program's output.
  auto run = [&](const fs::path& folder) {
    std::string env;
    for (const auto& c : checks) {
      if (c[0] != "env" || c.size() != 3) continue;
      std::string value = c[2];
      if (value.rfind("GAME", 0) == 0) value = folder.string() + value.substr(4);
      env += c[1] + "=" + Quote(value) + " ";
    }
    return Shell(env + "LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0 " +
                 std::string(HEADLESS_BIN) + " " + InGame(args, folder) + " --mci-log " +
                 Quote(folder / ".mci") + " --events " + Quote(dir / "events") + " " +
                 Quote(folder) + " > " + Quote(folder / ".stdout") + " 2> " +
                 Quote(folder / ".stderr"));
  };
  bool replay = false;
  for (const auto& c : checks) replay = replay || c[0] == "replay";
  if (replay) {
    fs::remove_all(again);
    fs::copy(work, again, fs::copy_options::recursive);
  }
  const int status = run(work);
  const int expectedStatus = fs::exists(dir / "status") ? std::stoi(ReadAll(dir / "status")) : 0;
  EXPECT_EQ(status, expectedStatus) << ReadAll(work / ".stderr");
  EXPECT_EQ(ReadAll(out), ReadAll(dir / "expected"));

  for (const auto& c : checks) {
    if (c[0] == "pixel" && c.size() == 5) {
      long want = std::stol(c[4], nullptr, 16);
      long got = ReadPixel(work / c[1], std::stoi(c[2]), std::stoi(c[3]));
      char gotText[16];
      std::snprintf(gotText, sizeof gotText, "%06lX", got);
      EXPECT_EQ(got, want) << c[1] << " at (" << c[2] << ", " << c[3] << ") is " << gotText;
    } else if (c[0] == "image" && c.size() == 3) {
      const Image got = ReadImage(work / c[1]), want = ReadImage(dir / c[2]);
      ASSERT_FALSE(want.rgb.empty()) << c[2];
      ASSERT_EQ(got.width, want.width) << c[1];
      ASSERT_EQ(got.height, want.height) << c[1];
      size_t differ = 0, first = 0;
      for (size_t i = 0; i < got.rgb.size(); ++i) {
        if (got.rgb[i] != want.rgb[i] && differ++ == 0) first = i;
      }
      EXPECT_EQ(differ, 0u) << c[1] << " differs from " << c[2] << " at " << differ
                            << " pixels, the first at (" << first % got.width << ", "
                            << first / got.width << ")";
    } else if (c[0] == "file" && c.size() == 3) {
      EXPECT_EQ(ReadAll(work / c[1]), ReadAll(dir / c[2])) << c[1];
    } else if (c[0] == "absent" && c.size() == 2) {
      EXPECT_FALSE(fs::exists(work / c[1])) << c[1];
    } else if (c[0] == "mci" && c.size() == 2) {
      EXPECT_EQ(PortableMediaLog(ReadAll(mci), work), ReadAll(dir / c[1]));
    } else if (c[0] == "stderr" && c.size() == 2) {
      std::string err = ReadAll(work / ".stderr");
      const std::string events = (dir / "events").string();
      for (size_t at; (at = err.find(events)) != std::string::npos;)
        err.replace(at, events.size(), "EVENTS");
      EXPECT_EQ(err, ReadAll(dir / c[1]));
    } else if (c[0] == "env" && c.size() == 3) {
      // Set for the run itself.
    } else if (c[0] == "replay" && c.size() == 1) {
      EXPECT_EQ(run(again), status);
      EXPECT_EQ(FilesUnder(again), FilesUnder(work)) << "the second run differs";
    } else {
      ADD_FAILURE() << "unknown check: " << c[0];
    }
  }
  if (!testing::Test::HasFailure()) {
    fs::remove_all(work);
    fs::remove_all(again);
  }
}

std::vector<std::string> AllScenarios() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(SCENARIO_DIR)) {
    if (entry.is_directory() && fs::exists(entry.path() / "events")) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// docs/headless-runner.md: each example's `scenario` blocks make a game, its `events` block is
// played, and what the runner prints must be its `output` block (with `status=N`: that status).
TEST(RunnerDoc, EveryExampleRuns) {
  const fs::path doc = fs::path(SCENARIO_DIR) / "../../docs/headless-runner.md";
  std::istringstream lines(ReadAll(doc));
  std::map<std::string, std::string> files;
  std::string events, block, info;
  bool inBlock = false;
  int examples = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!inBlock) {
      if (line.rfind("```", 0) == 0 && line.size() > 3) {
        inBlock = true;
        info = line.substr(3);
        block.clear();
      }
      continue;
    }
    if (line != "```") {
      block += line + "\n";
      continue;
    }
    inBlock = false;
    const std::vector<std::string> words = Words(info);
    if (words.empty()) continue;
    if (words[0] == "scenario" && words.size() == 2) {
      files[words[1]] = block;
    } else if (words[0] == "events") {
      events = block;
    } else if (words[0] == "output") {
      const int expectedStatus = words.size() == 2 && words[1].rfind("status=", 0) == 0
                                     ? std::stoi(words[1].substr(7))
                                     : 0;
      const fs::path work = fs::temp_directory_path() / ("twd3-doc-" + std::to_string(getpid()) +
                                                         "-" + std::to_string(examples));
      fs::remove_all(work);
      fs::create_directories(work / "game");
      for (const auto& [name, text] : files) std::ofstream(work / "game" / name) << text;
      std::ofstream(work / "events") << events;
      const int status =
          Shell("LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0 " +
                std::string(HEADLESS_BIN) + " --events " + Quote(work / "events") + " " +
                Quote(work / "game") + " > " + Quote(work / "out") + " 2> " + Quote(work / "err"));
      EXPECT_EQ(status, expectedStatus) << "example " << examples << ": " << ReadAll(work / "err");
      EXPECT_EQ(ReadAll(work / "out"), block) << "example " << examples;
      if (!testing::Test::HasFailure()) fs::remove_all(work);
      files.clear();
      events.clear();
      ++examples;
    }
  }
  EXPECT_GT(examples, 0) << "no example found in " << doc;
}

// twd3-check --coverage with the game folder among the files: a label that the route's coverage
// file does not name (written after the route was played) is listed; a folder is no file to read.
TEST(CheckCoverage, TheGameFolderNamesTheLabelsNoFileLists) {
  const fs::path game = fs::path(SCENARIO_DIR) / "three_routes" / "game";
  const fs::path work = fs::temp_directory_path() / ("twd3-cover-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  // The route's coverage, from before *EPILOGUE was written.
  std::string old = ReadAll(fs::path(SCENARIO_DIR) / "three_routes" / "coverage.expected");
  const size_t at = old.find("label 0.txt:41 *EPILOGUE");
  ASSERT_NE(at, std::string::npos);
  old.erase(at, old.find('\n', at) + 1 - at);
  std::ofstream(work / "old.coverage") << old;
  auto check = [&](const std::string& args) {
    return Shell(std::string(CHECK_BIN) + " --coverage " + args + " > " + Quote(work / "out") +
                 " 2> " + Quote(work / "err"));
  };
  EXPECT_EQ(check(Quote(work / "old.coverage") + " " + Quote(game)), 1) << ReadAll(work / "err");
  const std::string out = ReadAll(work / "out");
  EXPECT_NE(out.find("0.txt:41: warning: no coverage file names label *EPILOGUE [unnamed-label]\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("0.txt:17: warning: no route reached label *FOREST [unreached]\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(ReadAll(work / "err"), "");
  EXPECT_EQ(check(Quote(work / "old.coverage")), 1);
  EXPECT_EQ(ReadAll(work / "out").find("no coverage file names"), std::string::npos);
  EXPECT_EQ(check(Quote(game) + " " + Quote(game)), 2);
  if (!testing::Test::HasFailure()) fs::remove_all(work);
}

// twd3-check's exit status with --no-warn and --warnings-as-errors: a warning fails the check
// only when asked, a silenced one not at all, and an error whatever is silenced.
TEST(CheckRules, WarningsFailTheCheckOnlyWhenAsked) {
  const fs::path work = fs::temp_directory_path() / ("twd3-rules-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work / "warning");
  fs::create_directories(work / "error");
  std::ofstream(work / "warning" / "0.txt") << "*START\nGOTO *END\n*UNUSED\nEND\n*END\nEND\n";
  std::ofstream(work / "error" / "0.txt") << "*START\nGOTO *NOWHERE\n";
  struct Run {
    std::string args;
    int status;
    std::string out;
  };
  const std::string unused =
      "0.txt:3:1: warning: no jump reaches label *UNUSED [unused-label]\n"
      "   3 | *UNUSED\n"
      "     | ^\n";
  const Run runs[] = {
      {"warning", 0, unused},
      {"--warnings-as-errors warning", 1, unused},
      {"--no-warn=unused-label --warnings-as-errors warning", 0, ""},
      {"--no-warn unused-label warning", 0, ""},
      {"--no-warn=unused-lable warning", 0,
       "warning: no rule is named 'unused-lable'; twd3-check --list-rules lists them "
       "[unknown-rule]\n" +
           unused},
      {"--no-warn=missing-label error", 1,
       "warning: 'missing-label' is an error, and an error cannot be silenced [unknown-rule]\n"
       "0.txt:2:6: error: no label *NOWHERE [missing-label]\n"
       "   2 | GOTO *NOWHERE\n"
       "     |      ^\n"},
  };
  for (const Run& run : runs) {
    const int status = Shell("cd " + Quote(work) + " && " + std::string(CHECK_BIN) + " " +
                             run.args + " > out 2> err");
    EXPECT_EQ(status, run.status) << run.args << ": " << ReadAll(work / "err");
    EXPECT_EQ(ReadAll(work / "out"), run.out) << run.args;
  }
  EXPECT_EQ(Shell(std::string(CHECK_BIN) + " --list-rules > " + Quote(work / "out")), 0);
  EXPECT_NE(ReadAll(work / "out").find("\ncase-only-match  "), std::string::npos);
  if (!testing::Test::HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Games, ScenarioTest, testing::ValuesIn(AllScenarios()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
