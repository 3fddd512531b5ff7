#include "script/lexer.h"

#include <gtest/gtest.h>

#include <vector>

#include "formats/sjis.h"
#include "script/params.h"
#include "script/scenario_loader.h"

namespace twd3 {
namespace {

struct RecordingSink : ScriptErrorSink {
  RecordingSink() : ScriptErrorSink(failed) {}
  std::vector<std::string> messages;
  bool failed = false;
  void ScenarioError(const std::string& message) override {
    messages.push_back(SjisToUtf8(message));
    failed = true;
  }
};

// A scenario buffer made from one file's text, as the loader would store it.
struct Script {
  explicit Script(const std::string& text) {
    bool trail = false;
    AppendScenarioFile(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), false,
                       trail, buffer.bytes);
    buffer.bytes.push_back(0);
    buffer.labels = BuildLabelIndex(buffer.bytes);
  }
  ScenarioBuffer buffer;
  int32_t pos = 0;
  Variables vars;
  RecordingSink sink;
  Lexer lexer{buffer, pos, vars, sink};
};

TEST(Lexer, NumbersFollowAtoiAndSwallowTheirTail) {
  struct Case {
    const char* text;
    int32_t value;
    char next;
  };
  const Case cases[] = {
      {"-5\n", -5, '\n'},
      {"+5\n", 5, '\n'},
      {"5-\n", 5, '\n'},
      {"12-3,\n", 12, ','},
      {"-\n", 0, '\n'},
      {"  \n 42:", 42, ':'},
      {"99999999999\n", 2147483647, '\n'},
      {"-99999999999\n", INT32_MIN, '\n'},
  };
  for (const Case& c : cases) {
    Script s(c.text);
    EXPECT_EQ(s.lexer.ReadNumber(), c.value) << c.text;
    EXPECT_EQ(s.lexer.Peek(), c.next) << c.text;
    EXPECT_TRUE(s.sink.messages.empty()) << c.text;
  }
}

TEST(Lexer, NumberReadsVariablesAndReportsUnknownOnes) {
  Script s("$ A $B\n");
  s.vars.names = {"A"};
  s.vars.values = {7};
  EXPECT_EQ(s.lexer.ReadNumber(), 7);
  EXPECT_EQ(s.lexer.ReadNumber(), 0);
  EXPECT_EQ(s.sink.messages,
            std::vector<std::string>{"定義されていない変数$Bを参照しようとしました"});

  Script t("X\n");
  EXPECT_EQ(t.lexer.ReadNumber(), 0);
  EXPECT_EQ(t.sink.messages,
            std::vector<std::string>{"数字を指定すべき場所に、数字が来ませんでした"});
}

TEST(Lexer, TokensEndAtSeparatorsAndAreCappedAt511Bytes) {
  Script s("  \n GOTO*A,B:C\tD E\n");
  EXPECT_EQ(s.lexer.ReadToken(), "GOTO*A");
  EXPECT_EQ(s.lexer.Peek(), ',');
  s.lexer.Advance();
  EXPECT_EQ(s.lexer.ReadToken(), "B");

  Script longToken(std::string(600, 'X') + "\n");
  EXPECT_EQ(longToken.lexer.ReadToken().size(), 511u);
  EXPECT_EQ(longToken.sink.messages, std::vector<std::string>{"トークンが長すぎます"});
}

TEST(Lexer, StringsKeepSeparatorsAndStopAtTheEnd) {
  Script s("\"a:b,\n*c;\" rest\n");
  EXPECT_EQ(s.lexer.ReadString(), "A:B,\n*C;");
  EXPECT_EQ(s.lexer.Peek(), ' ');

  Script open("\"never closed");
  EXPECT_EQ(open.lexer.ReadString(), "NEVER CLOSED\n");
  EXPECT_EQ(open.lexer.Peek(), 0);
  EXPECT_EQ(open.sink.messages.size(), 1u);

  Script missing("WORD");
  EXPECT_EQ(missing.lexer.ReadString(), "");
  EXPECT_EQ(missing.sink.messages,
            std::vector<std::string>{"文字列を指定すべき場所に、文字列が来ませんでした"});

  Script tooLong("\"" + std::string(600, 'x') + "\"\n");
  EXPECT_EQ(tooLong.lexer.ReadString().size(), 511u);
  EXPECT_EQ(tooLong.sink.messages, std::vector<std::string>{"文字列が長すぎます"});
}

TEST(Lexer, EndStatementAcceptsLineEndOrColonOnly) {
  Script colon("  :X\n");
  EXPECT_EQ(EndOfCommand(colon.lexer), Flow::kContinue);
  EXPECT_EQ(colon.lexer.Peek(), 'X');

  Script comma(" ,\n");
  EXPECT_EQ(EndOfCommand(comma.lexer), Flow::kEnd);
  EXPECT_EQ(comma.sink.messages, std::vector<std::string>{"命令のパラメータが不正です"});

  // The loader's LF is followed by the NUL: a statement may not be the very last thing.
  Script last("");
  EXPECT_EQ(EndOfCommand(last.lexer), Flow::kEnd);
  EXPECT_EQ(last.sink.messages, std::vector<std::string>{"不正なＥＯＦです"});
}

TEST(Lexer, ParamSeparatorsSpanCommasAndLines) {
  Script s("10 ,\n,, 20\n");
  EXPECT_EQ(s.lexer.ReadNumber(), 10);
  s.lexer.SkipParamSeparators();
  EXPECT_EQ(s.lexer.ReadNumber(), 20);
}

TEST(Lexer, FindLabelTakesTheFirstLineStartingWithAStar) {
  Script s(
      " *INDENTED\n"
      "X *NOTALABEL\n"
      "* SPACED\n"
      "*TWICE:WAIT 1\n"
      "*TWICE\n"
      "*\n"
      "\n"
      "SPLIT\n");
  auto target = [&](const char* label) {
    s.sink.messages.clear();
    s.sink.failed = false;
    return s.lexer.FindLabel(label) ? s.pos : -1;
  };
  EXPECT_EQ(target("*INDENTED"), -1);
  EXPECT_EQ(s.sink.messages, std::vector<std::string>{"ラベル*INDENTEDが見つかりません。"});
  EXPECT_EQ(target("*NOTALABEL"), -1);
  EXPECT_EQ(s.buffer.At(target("*SPACED")), '*');  // the line after the label
  int32_t twice = target("*TWICE");
  EXPECT_EQ(s.buffer.At(twice), ':');               // left on the colon of the first line
  EXPECT_EQ(s.buffer.At(target("*SPLIT") + 1), 0);  // the loader's LF, then the end
  EXPECT_EQ(target("NOSTAR"), -1);
  EXPECT_EQ(s.sink.messages, std::vector<std::string>{"ラベル名の先頭には必ず*を付けてください"});
}

TEST(Lexer, AnOverlongLabelTokenIsMetBeforeLaterLabels) {
  Script s("*A\n*" + std::string(600, 'L') + "\n*B\n");
  EXPECT_TRUE(s.lexer.FindLabel("*A"));
  EXPECT_TRUE(s.sink.messages.empty());
  EXPECT_FALSE(s.lexer.FindLabel("*B"));
  EXPECT_EQ(s.sink.messages, std::vector<std::string>{"トークンが長すぎます"});
}

}  // namespace
}  // namespace twd3
