/*
 * Moves the whole process to another directory and back, with entered_ telling Leave() and the
 * destructor whether there is a move to undo.
 */
#include "current_directory.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace visitlog::tools {

CurrentDirectory::~CurrentDirectory() {
  if (!entered_) return;
  // An exception must not leave a destructor, so a failed return goes unreported here.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

void CurrentDirectory::Enter(const std::string& path) {
  std::error_code error;
  if (!entered_) {
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (error) throw std::runtime_error("cannot tell the current directory: " + error.message());
    previous_ = here.string();
  }
  std::filesystem::current_path(path, error);
  if (error) throw std::runtime_error("cannot enter " + path + ": " + error.message());
  entered_ = true;
}

void CurrentDirectory::Leave() {
  if (!entered_) return;
  // Cleared before the move, so the destructor does not retry after a failed Leave().
  entered_ = false;
  std::error_code error;
  std::filesystem::current_path(previous_, error);
  if (error) throw std::runtime_error("cannot go back to " + previous_ + ": " + error.message());
}

}  // namespace visitlog::tools
