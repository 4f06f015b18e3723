// Temporary directory trees for tests, tools and benchmarks: made under the
// system's temporary directory, removed with everything in them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace visitlog::tools {

// A fresh directory, removed when the object goes away (unless Keep()).
class TempTree {
 public:
  explicit TempTree(std::string_view prefix = "visitlog");
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& Path() const { return path_; }
  std::string Join(std::string_view relative) const;
  void Keep() { keep_ = true; }

 private:
  std::string path_;
  bool keep_ = false;
};

void MakeDirectories(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view bytes);
std::string ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);
void RemoveTree(const std::string& path);

}  // namespace visitlog::tools
