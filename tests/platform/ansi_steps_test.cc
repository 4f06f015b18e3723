// Terminal output split into the steps a console without escape sequences
// performs: the very bytes the viewer's renderers write.
#include "platform/ansi_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace visitlog {
namespace {

// Sets no Kind: the merging of neighbouring texts below relies on a new AnsiStep being of kind
// Text. The helpers leave other fields at their defaults too, and the tests compare whole steps.
AnsiStep Text(const std::string& text) {
  AnsiStep step;
  step.Text = text;
  return step;
}

AnsiStep Kind(AnsiStepKind kind) {
  AnsiStep step;
  step.Kind = kind;
  return step;
}

// A colour step carries the full state after its sequence, not the change: "0;7" is one step with
// both colours default and reverse on.
AnsiStep Colours(int foreground, int background, bool reverse = false) {
  AnsiStep step = Kind(AnsiStepKind::Colours);
  step.Foreground = foreground;
  step.Background = background;
  step.Reverse = reverse;
  return step;
}

TEST(AnsiStepsTest, SplitsTheSequencesThePagerWrites) {
  struct Case {
    const char* Name;
    std::string Bytes;
    std::vector<AnsiStep> Steps;
  };
  // The literal holding \x07 is split in two because a hex escape would take the following "b" as
  // another digit.
  const Case cases[] = {
      {"a line", "\u2502 John\n", {Text("\u2502 John"), Kind(AnsiStepKind::LineEnd)}},
      {"a clear",
       "\x1b[0m\x1b[2J\x1b[H",
       {Colours(kAnsiDefaultColour, kAnsiDefaultColour), Kind(AnsiStepKind::ClearScreen),
        Kind(AnsiStepKind::Home)}},
      {"the prompt",
       "\x1b[0;7m-- more --\x1b[0m",
       {Colours(kAnsiDefaultColour, kAnsiDefaultColour, true), Text("-- more --"),
        Colours(kAnsiDefaultColour, kAnsiDefaultColour)}},
      {"the prompt erased",
       "\r\x1b[K",
       {Kind(AnsiStepKind::CarriageReturn), Kind(AnsiStepKind::EraseLine)}},
      {"the art form's clear",
       "\x1b[2J\x1b[1;1H",
       {Kind(AnsiStepKind::ClearScreen), Kind(AnsiStepKind::Home)}},
      {"other controls show nothing",
       "a\x07"
       "b\x1b[5Ac\x7f",
       {Text("a"), Text("b"), Text("c")}},
      {"a sequence cut short", "a\x1b[0;3", {Text("a")}},
  };
  for (const Case& c : cases) {
    // A new splitter for each case, so colours or a cut sequence cannot reach the next one.
    AnsiSplitter stream;
    std::vector<AnsiStep> steps = stream.Split(c.Bytes);
    // Neighbouring texts are one step.
    std::vector<AnsiStep> expected;
    for (const AnsiStep& step : c.Steps) {
      // Controls that show nothing do not break up a text: "a", "b" and "c" in the table become
      // one expected step, "abc".
      if (step.Kind == AnsiStepKind::Text && !expected.empty() &&
          expected.back().Kind == AnsiStepKind::Text) {
        expected.back().Text += step.Text;
      } else {
        expected.push_back(step);
      }
    }
    EXPECT_EQ(steps, expected) << c.Name;
  }
}

TEST(AnsiStepsTest, ColoursCarryOverFromOneWriteToTheNext) {
  AnsiSplitter stream;
  // Only the state left behind matters here: 44 sets background 1, and the later 31 replaces the
  // foreground of 92 with 4.
  stream.Split("\x1b[0;92;44m");
  // A foreground alone keeps the background in force.
  EXPECT_EQ(stream.Split("\x1b[31m"), std::vector<AnsiStep>{Colours(4, 1)});
  EXPECT_EQ(stream.Split("\x1b[0m"),
            std::vector<AnsiStep>{Colours(kAnsiDefaultColour, kAnsiDefaultColour)});
}

}  // namespace
}  // namespace visitlog
