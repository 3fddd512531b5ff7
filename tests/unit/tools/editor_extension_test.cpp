// tools/editor as VS Code loads it: JSON files that parse, and every file the manifest names there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace twd3 {
namespace {

const std::filesystem::path kEditor = std::filesystem::path(TWD3_SOURCE_DIR) / "tools/editor";

nlohmann::json Load(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str(), nullptr, false);
}

TEST(EditorExtension, TheManifestNamesFilesThatAreThere) {
  const nlohmann::json manifest = Load(kEditor / "package.json");
  ASSERT_TRUE(manifest.is_object());
  EXPECT_TRUE(std::filesystem::exists(kEditor / manifest["main"].get<std::string>()));
  const nlohmann::json& contributes = manifest["contributes"];
  for (const nlohmann::json& language : contributes["languages"]) {
    const auto config = kEditor / language["configuration"].get<std::string>();
    EXPECT_TRUE(Load(config).is_object()) << config;
  }
  for (const nlohmann::json& grammar : contributes["grammars"]) {
    const nlohmann::json tm = Load(kEditor / grammar["path"].get<std::string>());
    ASSERT_TRUE(tm.is_object()) << grammar["path"];
    EXPECT_EQ(tm["scopeName"], grammar["scopeName"]);
    // Every pattern the grammar includes is in its repository.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
      if (node.is_object()) {
        if (node.contains("include")) {
          const std::string name = node["include"].get<std::string>().substr(1);
          EXPECT_TRUE(tm["repository"].contains(name)) << name;
        }
        for (const auto& [key, value] : node.items()) walk(value);
      } else if (node.is_array()) {
        for (const nlohmann::json& value : node) walk(value);
      }
    };
    walk(tm);
  }
}

}  // namespace
}  // namespace twd3
