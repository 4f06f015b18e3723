/*
 * Makes uniquely named scratch directories and offers the small file helpers used to fill, read
 * and delete them. The constructor settles the path once, Join builds names below it, and the
 * destructor hands it to RemoveTree unless Keep was called. Creating and reading report failure by
 * exceptions, while removal ignores errors so that clean-up can run in a destructor.
 */
#include "temp_tree.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace visitlog::tools {

TempTree::TempTree(std::string_view prefix) {
  // Like mkdtemp on every host: a new directory of six random letters and
  // digits after the prefix, for its owner only.
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  std::filesystem::path parent = (base != nullptr && *base)
                                     ? std::filesystem::path(base)
                                     : std::filesystem::temp_directory_path();
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  // Both bounds are inclusive and sizeof counts the closing NUL: 63 - 2 = 61, the index of '9'.
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = std::string(prefix) + ".";
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    std::filesystem::path candidate = parent / name;
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, error);
      // Forward slashes on every host, to match the "/" that Join adds.
      path_ = candidate.generic_string();
      return;
    }
    // A name taken by a directory gives false without an error, so another is tried; an error such
    // as a missing parent would only repeat.
    if (error && error != std::errc::file_exists) break;
  }
  throw std::runtime_error("cannot make a temporary directory in " + parent.string());
}

TempTree::~TempTree() {
  if (!keep_) RemoveTree(path_);
}

std::string TempTree::Join(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void MakeDirectories(const std::string& path) {
  std::filesystem::create_directories(path);
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  // Old content is dropped; the parent directory must already exist.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  // An empty file sets only the fail bit of content, and the result is an empty string.
  content << in.rdbuf();
  return content.str();
}

bool FileExists(const std::string& path) {
  return std::filesystem::exists(path);
}

void RemoveTree(const std::string& path) {
  std::error_code ignored;
  // Read-only directories left by fault tests must not stop the clean-up.
  for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // This comes before the increment that opens a directory, so its entries can be reached.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  // A path that does not exist passes through both steps without effect.
  std::filesystem::remove_all(path, ignored);
}

}  // namespace visitlog::tools
