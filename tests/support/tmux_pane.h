// A real terminal for tests: a tmux server of its own (its own socket) with
// one 80 x 25 pane running a shell command; the test types keys into it and
// reads the screen back. The server is killed when the object goes away.
#pragma once

#include <string>
#include <vector>

namespace visitlog::test_support {

// True when tmux is installed.
bool TmuxAvailable();

class TmuxPane {
 public:
  // Runs `command` with /bin/sh in the pane, TERM as given; the pane stays
  // after the command ends.
  explicit TmuxPane(const std::string& command, const std::string& term = "screen");
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // The pane's 25 rows, with colour sequences when `escapes`.
  std::string Capture(bool escapes = false) const;
  // tmux key names ("Escape", "a", "C-c").
  void SendKeys(const std::vector<std::string>& keys) const;
  // A tmux format about the pane ("#{cursor_flag}").
  std::string Display(const std::string& format) const;
  // Polls the plain screen until it holds `text`; false after `seconds`.
  bool WaitForText(const std::string& text, double seconds) const;
  // `stty -a` of the pane's terminal, read from outside while a program runs
  // in it.
  std::string TerminalSettings() const;

 private:
  std::string Run(const std::vector<std::string>& arguments) const;
  std::string socket_;
  std::string configPath_;
  std::string socketPath_;
};

// Quotes a text for /bin/sh.
std::string ShellQuote(const std::string& text);

}  // namespace visitlog::test_support
