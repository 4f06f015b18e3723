/*
 * Drives a private tmux server through shell command lines: Run() quotes the arguments, adds the
 * server's socket name and returns what tmux prints. The constructor starts a detached session
 * named t, which the later calls address through the same socket. A tmux command that fails throws
 * nothing, since its error text is dropped and its exit status ignored; it shows only in the
 * output.
 */
#include "support/tmux_pane.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace visitlog::test_support {

namespace {

// Together with the process number it keeps socket and config names apart, between panes of one
// process and between test processes running at once.
std::atomic<int> paneCounter{0};

}  // namespace

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

bool TmuxAvailable() {
  return access("/usr/bin/tmux", X_OK) == 0 || access("/usr/local/bin/tmux", X_OK) == 0;
}

TmuxPane::TmuxPane(const std::string& command, const std::string& term) {
  socket_ = "visitlog-test-" + std::to_string(getpid()) + "-" + std::to_string(paneCounter++);
  configPath_ = "/tmp/" + socket_ + ".conf";
  std::ofstream config(configPath_);
  // No status line, so the pane is the whole 80 x 25 window.
  config << "set -g status off\nset -g default-terminal " << term
         << "\nset -g remain-on-exit on\nset -g history-limit 0\n";
  // Flushes the settings to disk before tmux reads them.
  config.close();
  // The command is quoted here for the shell tmux starts, and Run() quotes the whole argument
  // again for the shell of popen.
  Run({"-f", configPath_, "new-session", "-d", "-x", "80", "-y", "25", "-s", "t",
       "/bin/sh -c " + ShellQuote(command)});
  // Asked while the server lives, because the destructor needs the path after killing it.
  socketPath_ = Display("#{socket_path}");
}

TmuxPane::~TmuxPane() {
  Run({"kill-server"});
  unlink(configPath_.c_str());
  if (!socketPath_.empty()) unlink(socketPath_.c_str());
}

namespace {

// What a shell command line prints.
std::string CommandOutput(const std::string& line) {
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("the shell did not start: " + line);
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

}  // namespace

std::string TmuxPane::Run(const std::vector<std::string>& arguments) const {
  std::string line = "tmux -L " + ShellQuote(socket_);
  for (const std::string& argument : arguments) line += " " + ShellQuote(argument);
  return CommandOutput(line + " 2>/dev/null");
}

std::string TmuxPane::TerminalSettings() const {
  // Error text is kept here, so a failing stty shows up in what the test prints.
  return CommandOutput("stty -a -F " + ShellQuote(Display("#{pane_tty}")) + " 2>&1");
}

std::string TmuxPane::Capture(bool escapes) const {
  std::vector<std::string> arguments = {"capture-pane", "-p", "-N", "-t", "t"};
  // Position 2 is just after -p, giving capture-pane -p -e -N -t t.
  if (escapes) arguments.insert(arguments.begin() + 2, "-e");
  return Run(arguments);
}

void TmuxPane::SendKeys(const std::vector<std::string>& keys) const {
  std::vector<std::string> arguments = {"send-keys", "-t", "t"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  Run(arguments);
}

std::string TmuxPane::Display(const std::string& format) const {
  std::string out = Run({"display-message", "-p", "-t", "t", format});
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

bool TmuxPane::WaitForText(const std::string& text, double seconds) const {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    // Rows are separated by line feeds, so a text that wraps onto a second row is not found. With
    // `seconds` at zero or below the screen is not looked at.
    if (Capture().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace visitlog::test_support
