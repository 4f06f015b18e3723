// Terminal output split into console steps (ansi_steps.h).
#include "platform/ansi_steps.h"

namespace visitlog {

namespace {

// ANSI colour numbers (red 1, green 2, blue 4) as PC colours (blue 1,
// green 2, red 4).
int PcOfAnsi(int ansi) {
  // Green is bit 2 in both numberings, so only red and blue trade places: ANSI 3 (red and green)
  // becomes 4 + 2 = 6, and ANSI 4 becomes 1.
  return ((ansi & 1) != 0 ? 4 : 0) | (ansi & 2) | ((ansi & 4) != 0 ? 1 : 0);
}

AnsiStep Step(AnsiStepKind kind) {
  AnsiStep step;
  step.Kind = kind;
  return step;
}

// Joins the text to a preceding text step, so a dropped control byte or ignored sequence in the
// middle of a run does not break it into two steps.
void AddText(std::vector<AnsiStep>* steps, std::string_view text) {
  if (text.empty()) return;
  if (!steps->empty() && steps->back().Kind == AnsiStepKind::Text) {
    steps->back().Text += text;
  } else {
    steps->push_back(Step(AnsiStepKind::Text));
    steps->back().Text = std::string(text);
  }
}

}  // namespace

// Applies the parameters from left to right to the colour members, which keep their values between
// calls of Split. The text may hold only digits and ';', as Split ensures. Numbers without a
// branch change nothing: "1;31" just sets the foreground to 4.
void AnsiSplitter::Select(std::string_view parameters) {
  if (parameters.empty()) parameters = "0";
  size_t start = 0;
  // The bound includes size() so that an empty field after a last ';' still counts as 0: "31;"
  // sets red and then resets.
  while (start <= parameters.size()) {
    size_t end = parameters.find(';', start);
    if (end == std::string_view::npos) end = parameters.size();
    int n = 0;
    for (size_t i = start; i < end; ++i) n = n * 10 + (parameters[i] - '0');
    if (start == end) n = 0;
    if (n == 0) {
      foreground_ = kAnsiDefaultColour;
      background_ = kAnsiDefaultColour;
      reverse_ = false;
    } else if (n == 7) {
      reverse_ = true;
    } else if (n >= 30 && n <= 37) {
      foreground_ = PcOfAnsi(n - 30);
    } else if (n >= 90 && n <= 97) {
      foreground_ = PcOfAnsi(n - 90) + 8;
    } else if (n >= 40 && n <= 47) {
      background_ = PcOfAnsi(n - 40);
    } else if (n >= 100 && n <= 107) {
      background_ = PcOfAnsi(n - 100) + 8;
    } else if (n == 39) {
      foreground_ = kAnsiDefaultColour;
    } else if (n == 49) {
      background_ = kAnsiDefaultColour;
    }
    start = end + 1;
  }
}

std::vector<AnsiStep> AnsiSplitter::Split(std::string_view bytes) {
  std::vector<AnsiStep> steps;
  size_t text = 0;  // start of the text not yet added
  size_t i = 0;
  while (i < bytes.size()) {
    // Unsigned, so that code page bytes from 0x80 up compare as text and not as negative values.
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c != 0x7f) {
      ++i;
      continue;
    }
    // The text before the control byte goes in first, which keeps the steps in the order of the
    // bytes.
    AddText(&steps, bytes.substr(text, i - text));
    if (c == '\n') {
      steps.push_back(Step(AnsiStepKind::LineEnd));
      ++i;
    } else if (c == '\r') {
      steps.push_back(Step(AnsiStepKind::CarriageReturn));
      ++i;
    } else if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      // Control sequence: digits and ';', then the final byte.
      size_t end = i + 2;
      while (end < bytes.size() &&
             ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
        ++end;
      }
      if (end >= bytes.size()) {
        i = bytes.size();  // cut short: dropped
      } else {
        const std::string_view parameters = bytes.substr(i + 2, end - i - 2);
        switch (bytes[end]) {
          case 'm':
            Select(parameters);
            // The step carries the whole colour state, not just what this sequence changed.
            steps.push_back(Step(AnsiStepKind::Colours));
            steps.back().Foreground = foreground_;
            steps.back().Background = background_;
            steps.back().Reverse = reverse_;
            break;
          case 'K':
            if (parameters.empty() || parameters == "0") {
              steps.push_back(Step(AnsiStepKind::EraseLine));
            }
            break;
          case 'J':
            if (parameters == "2") steps.push_back(Step(AnsiStepKind::ClearScreen));
            break;
          case 'H':
            if (parameters.empty() || parameters == "1;1") {
              steps.push_back(Step(AnsiStepKind::Home));
            }
            break;
          default:
            break;
        }
        // The final byte is skipped even when no step came of it, so an unsupported sequence
        // leaves no letter in the text.
        i = end + 1;
      }
    } else {
      ++i;  // any other control byte shows nothing
    }
    text = i;
  }
  // The loop adds text only on meeting a control byte, so a run reaching the end is still pending
  // here.
  AddText(&steps, bytes.substr(text, i - text));
  return steps;
}

}  // namespace visitlog
