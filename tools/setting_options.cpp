#include "setting_options.h"

#include <algorithm>

#include "formats/decimal.h"

namespace twd3 {
namespace {

constexpr size_t kHelpWidth = 92;

// The number an option's value gives, or nothing when the value is not one the option takes: a
// number within the range exactly (never held to it), 0 only as the row's word for it.
std::optional<int> OptionNumber(const SettingRow& row, std::string_view text) {
  if (row.zeroIsSpecial && !row.zeroWord.empty() && text == row.zeroWord) return 0;
  const std::optional<int> n = ParseDecimal<int>(text);
  if (!n || *n < row.low || *n > row.high || (row.zeroIsSpecial && *n == 0)) return std::nullopt;
  return n;
}

void AppendWrapped(std::string& out, std::string_view text, size_t at, size_t column) {
  while (!text.empty()) {
    const size_t room = kHelpWidth > at ? kHelpWidth - at : 20;
    size_t cut = text.size();
    if (cut > room) {
      cut = text.rfind(' ', room);
      if (cut == std::string_view::npos || cut == 0) cut = std::min(text.find(' '), text.size());
    }
    out.append(text.substr(0, cut));
    out += '\n';
    text.remove_prefix(std::min(cut + 1, text.size()));
    if (!text.empty()) out.append(column, ' ');
    at = column;
  }
}

}  // namespace

bool SettingOptions::Gave(const SettingRow& row) const {
  return std::find(given.begin(), given.end(), &row) != given.end();
}

void SettingOptions::ApplyTo(PlayerSettings& to) const {
  for (const SettingRow* row : given) row->Copy(settings, to);
}

std::string_view OptionOf(Program program, const SettingRow& row) {
  return program == Program::kWindow ? row.windowOption : row.runnerOption;
}

OptionRead ReadSettingOption(Program program, std::span<const std::string_view> args, size_t& i,
                             SettingOptions& options) {
  const std::string_view arg = args[i];
  for (const SettingRow& row : SettingRows()) {
    if (OptionOf(program, row).empty() || arg != OptionOf(program, row)) continue;
    if (row.kind == SettingKind::kFlag) {
      options.settings.*row.flag = true;
    } else {
      if (i + 1 >= args.size()) return OptionRead::kBad;
      const std::string_view value = args[++i];
      if (row.kind == SettingKind::kNumber) {
        const std::optional<int> n = OptionNumber(row, value);
        if (!n) return OptionRead::kBad;
        options.settings.*row.number = *n;
      } else if (value.empty() || !row.Read(options.settings, value)) {
        return OptionRead::kBad;
      }
    }
    if (!options.Gave(row)) options.given.push_back(&row);
    return OptionRead::kRead;
  }
  return OptionRead::kNotASetting;
}

std::string BadUsage(Program program, std::span<const std::string_view> args, size_t at,
                     std::span<const std::string_view> valued) {
  if (at >= args.size()) return {};
  const std::string arg(args[at]);
  bool takesValue = std::find(valued.begin(), valued.end(), arg) != valued.end();
  for (const SettingRow& row : SettingRows()) {
    if (row.kind != SettingKind::kFlag && !OptionOf(program, row).empty() &&
        OptionOf(program, row) == arg) {
      takesValue = true;
    }
  }
  if (takesValue) {
    return at + 1 < args.size() ? "bad value for " + arg + ": " + std::string(args[at + 1])
                                : arg + " needs a value";
  }
  return (arg.starts_with("-") ? "unknown option: " : "one game folder only: ") + arg;
}

std::string SettingOptionsUsage(Program program) {
  std::string out;
  for (const SettingRow& row : SettingRows()) {
    const std::string_view option = OptionOf(program, row);
    if (option.empty()) continue;
    if (!out.empty()) out += ' ';
    out += "[" + std::string(option);
    if (!row.valueName.empty()) out += " " + std::string(row.valueName);
    out += "]";
  }
  return out;
}

std::vector<OptionHelp> SettingOptionsHelp(Program program) {
  std::vector<OptionHelp> out;
  for (const SettingRow& row : SettingRows()) {
    const std::string_view option = OptionOf(program, row);
    if (option.empty()) continue;
    OptionHelp help;
    help.option = std::string(option);
    if (!row.valueName.empty()) help.option += " " + std::string(row.valueName);
    help.text = std::string(program == Program::kRunner && !row.runnerHelp.empty() ? row.runnerHelp
                                                                                    : row.help);
    if (row.kind == SettingKind::kNumber && !row.zeroIsSpecial) {
      help.text += " (default " + row.FormatDefault() + ")";
    }
    out.push_back(std::move(help));
  }
  return out;
}

std::string FormatOptionHelp(const std::vector<OptionHelp>& options, size_t column) {
  std::string out;
  for (const OptionHelp& o : options) {
    out += "  " + o.option;
    size_t at = 2 + o.option.size();
    if (at + 1 > column) {
      out += '\n';
      at = 0;
    }
    out.append(column - at, ' ');
    AppendWrapped(out, o.text, column, column);
  }
  return out;
}

std::string Wrapped(std::string_view text) {
  std::string out;
  AppendWrapped(out, text, 0, 0);
  return out;
}

std::string SettingsFileKeys() {
  std::string out;
  std::string_view section;
  for (const SettingRow& row : SettingRows()) {
    if (!row.kept) continue;
    if (row.SectionName() != section) {
      section = row.SectionName();
      out += std::string(out.empty() ? "" : "; ") + "[" + std::string(section) + "] ";
    } else {
      out += ", ";
    }
    out += row.key;
  }
  return out;
}

namespace {

std::string Values(const SettingRow& row) {
  switch (row.kind) {
    case SettingKind::kFlag:
      return "yes / no";
    case SettingKind::kNumber:
      return std::to_string(row.low) + " to " + std::to_string(row.high);
    case SettingKind::kText:
      return "text";
  }
  return {};
}

std::string Code(std::string_view text) {
  return text.empty() ? std::string("—") : "`" + std::string(text) + "`";
}

std::string Options(const SettingRow& row) {
  std::string out;
  auto add = [&](std::string_view option, const char* program) {
    if (option.empty()) return;
    if (!out.empty()) out += ", ";
    out += "`" + std::string(option);
    // A bar inside a cell would end it, even within code.
    for (char c : row.valueName.empty() ? std::string() : " " + std::string(row.valueName)) {
      out += c == '|' ? std::string("\\|") : std::string(1, c);
    }
    out += "` (" + std::string(program) + ")";
  };
  if (row.windowOption == row.runnerOption && !row.windowOption.empty()) {
    add(row.windowOption, "both");
  } else {
    add(row.windowOption, "twd3");
    add(row.runnerOption, "twd3-headless");
  }
  return out.empty() ? "—" : out;
}

}  // namespace

std::string SettingsTableMarkdown() {
  std::string out =
      "| settings.ini | Default | Values | Option | 設定 menu | What it does |\n"
      "|---|---|---|---|---|---|\n";
  for (const SettingRow& row : SettingRows()) {
    const std::string key = "[" + std::string(row.SectionName()) + "] " + std::string(row.key);
    out += "| " + (row.kept ? Code(key) : "— (never kept)") + " | " + Code(row.FormatDefault()) +
           " | " + Values(row) + " | " + Options(row) + " | " +
           (row.menuLabel.empty() ? std::string("—") : std::string(row.menuLabel)) + " | " +
           std::string(row.help) + " |\n";
  }
  return out;
}

}  // namespace twd3
