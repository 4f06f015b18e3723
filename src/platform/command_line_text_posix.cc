/*
 * Joins the arguments after the program name with single blanks; none gives an empty text.
 */
#include "platform/command_line_text.h"

namespace visitlog {

std::string CommandLineText(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

}  // namespace visitlog
