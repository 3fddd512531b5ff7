#include "engine/command_syntax.h"

#include <algorithm>

#include "engine/command_table.h"

namespace twd3 {
namespace {

using namespace syntax;

#define TWD3_COMMAND_FORMS(keyword, handler, traits, ...) \
  constexpr Form k##handler##Forms[] = {__VA_ARGS__};
TWD3_COMMANDS(TWD3_COMMAND_FORMS)
#undef TWD3_COMMAND_FORMS

#define TWD3_COMMAND_SYNTAX(keyword, handler, traits, ...) \
  CommandSyntax{keyword, traits, k##handler##Forms},
constexpr CommandSyntax kSyntaxes[] = {TWD3_COMMANDS(TWD3_COMMAND_SYNTAX)};
#undef TWD3_COMMAND_SYNTAX

// The checker looks a keyword up for every statement.
constexpr auto kSorted = [] {
  std::array<const CommandSyntax*, std::size(kSyntaxes)> table{};
  for (size_t i = 0; i < table.size(); ++i) table[i] = &kSyntaxes[i];
  std::sort(table.begin(), table.end(),
            [](const CommandSyntax* a, const CommandSyntax* b) { return a->keyword < b->keyword; });
  return table;
}();

}  // namespace

std::span<const CommandSyntax> CommandSyntaxes() {
  return kSyntaxes;
}

const CommandSyntax* FindSyntax(std::string_view keyword) {
  auto it =
      std::lower_bound(kSorted.begin(), kSorted.end(), keyword,
                       [](const CommandSyntax* s, std::string_view k) { return s->keyword < k; });
  if (it != kSorted.end() && (*it)->keyword == keyword) return *it;
  return nullptr;
}

std::string ParamText(const Param& param) {
  if (param.kind == ParamKind::kString) return "\"" + std::string(param.name) + "\"";
  return std::string(param.name);
}

std::string FormText(std::string_view keyword, const Form& form) {
  std::string text(keyword);
  bool first = true;
  auto add = [&](const Param& p) {
    text += first || p.gap == Gap::kBlanks ? " " : ", ";
    text += ParamText(p);
    first = false;
  };
  for (const Param& p : form.Head()) add(p);
  if (form.repeat != Repeat::kNone) {
    for (const Param& p : form.Group()) add(p);
    text += ", …";
  }
  return text;
}

}  // namespace twd3
