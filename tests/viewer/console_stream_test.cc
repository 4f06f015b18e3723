// The viewer's terminal output split into the steps a console without
// escape sequences performs: the very bytes its renderers write.
#include "viewer/console_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/bbs_render.h"

namespace visitlog::viewer {
namespace {

ConsoleStep Text(const std::string& text) {
  ConsoleStep step;
  step.Text = text;
  return step;
}

// Only the kind is set here; Colours starts from this step and then fills in the pair and the
// reverse flag.
ConsoleStep Kind(ConsoleStepKind kind) {
  ConsoleStep step;
  step.Kind = kind;
  return step;
}

ConsoleStep Colours(int foreground, int background, bool reverse = false) {
  ConsoleStep step = Kind(ConsoleStepKind::Colours);
  step.Foreground = foreground;
  step.Background = background;
  step.Reverse = reverse;
  return step;
}

TEST(ConsoleStreamTest, TheTerminalFormsColoursAreThePcColours) {
  // Each of the 16 PC colours as foreground on each as background, through
  // the terminal writer, comes back as the same pair.
  for (int foreground = 0; foreground < 16; ++foreground) {
    for (int background = 0; background < 16; ++background) {
      // Writer and stream are new for each pair, so no colour state carries over from the pair
      // before.
      TerminalWriter writer(/*colour=*/true);
      BbsPiece colour;
      colour.Kind = BbsPieceKind::Colour;
      colour.Foreground = foreground;
      colour.Background = background;
      BbsPiece text;
      text.Text = "x";
      // The result is dropped because the colour's bytes come out with the next text: the single
      // Split below yields both the Colours step and the "x".
      writer.Piece(colour);
      ConsoleStream stream;
      const std::vector<ConsoleStep> steps = stream.Split(writer.Piece(text));
      ASSERT_EQ(steps.size(), 2u);
      EXPECT_EQ(steps[0], Colours(foreground, background)) << foreground << " on " << background;
      EXPECT_EQ(steps[1], Text("x"));
    }
  }
}

TEST(ConsoleStreamTest, SplitsTheSequencesThePagerWrites) {
  struct Case {
    const char* Name;
    std::string Bytes;
    std::vector<ConsoleStep> Steps;
  };
  // Home is expected from both "\x1b[H" and "\x1b[1;1H", and "0;7" in one sequence gives one
  // Colours step, not a reset followed by reverse. The literal after "a\x07" is split because a
  // hex escape takes in every hex digit that follows, and "b" is one.
  const Case cases[] = {
      {"a line", "\u2502 John\n", {Text("\u2502 John"), Kind(ConsoleStepKind::LineEnd)}},
      {"a clear",
       "\x1b[0m\x1b[2J\x1b[H",
       {Colours(kConsoleDefault, kConsoleDefault), Kind(ConsoleStepKind::ClearScreen),
        Kind(ConsoleStepKind::Home)}},
      {"the prompt",
       "\x1b[0;7m-- more --\x1b[0m",
       {Colours(kConsoleDefault, kConsoleDefault, true), Text("-- more --"),
        Colours(kConsoleDefault, kConsoleDefault)}},
      {"the prompt erased",
       "\r\x1b[K",
       {Kind(ConsoleStepKind::CarriageReturn), Kind(ConsoleStepKind::EraseLine)}},
      {"the art form's clear",
       "\x1b[2J\x1b[1;1H",
       {Kind(ConsoleStepKind::ClearScreen), Kind(ConsoleStepKind::Home)}},
      {"other controls show nothing",
       "a\x07"
       "b\x1b[5Ac\x7f",
       {Text("a"), Text("b"), Text("c")}},
      {"a sequence cut short", "a\x1b[0;3", {Text("a")}},
  };
  for (const Case& c : cases) {
    ConsoleStream stream;
    std::vector<ConsoleStep> steps = stream.Split(c.Bytes);
    // Neighbouring texts are one step.
    std::vector<ConsoleStep> expected;
    // The texts "a", "b", "c" in the case of other controls fold into one "abc" here, so Split
    // must join text across the controls it drops.
    for (const ConsoleStep& step : c.Steps) {
      if (step.Kind == ConsoleStepKind::Text && !expected.empty() &&
          expected.back().Kind == ConsoleStepKind::Text) {
        expected.back().Text += step.Text;
      } else {
        expected.push_back(step);
      }
    }
    EXPECT_EQ(steps, expected) << c.Name;
  }
}

TEST(ConsoleStreamTest, ColoursCarryOverFromOneWriteToTheNext) {
  ConsoleStream stream;
  // The returned steps are not needed, only the colours the stream remembers: 92 is bright green
  // on 44, blue.
  stream.Split("\x1b[0;92;44m");
  // A foreground alone keeps the background in force.
  EXPECT_EQ(stream.Split("\x1b[31m"), std::vector<ConsoleStep>{Colours(4, 1)});
  // A reset drops both remembered colours, not just the last one set.
  EXPECT_EQ(stream.Split("\x1b[0m"),
            std::vector<ConsoleStep>{Colours(kConsoleDefault, kConsoleDefault)});
}

}  // namespace
}  // namespace visitlog::viewer
