#include "support/fuzz_board.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>

#include "board/conference_dirs.h"
#include "current_directory.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "support/virtual_clock.h"
#include "temp_tree.h"

namespace visitlog::fuzz {

namespace {

struct FuzzWorld {
  std::unique_ptr<tools::TempTree> Tree;
  tools::CurrentDirectory InNode;  // node 1's work directory
  tools::SampleBoard Board;
  FileNames Names;
  BbsConfig Config;
  std::map<std::string, std::string> Originals;  // board files as made
  std::string ConsoleSink;
};

FuzzWorld* world = nullptr;

void RemoveWorld() {
  if (world == nullptr) return;
  // Leave the tree before it goes, so nothing holds it.
  try {
    world->InNode.Leave();
  } catch (const std::runtime_error&) {
    return;
  }
  world->Tree.reset();
}

FuzzWorld& World() {
  if (world != nullptr) return *world;
  world = new FuzzWorld;
  // The program's own reads of the time of day see the fuzz moment too.
  test_support::SetVirtualNow(FuzzNow());
  world->Tree = std::make_unique<tools::TempTree>("visitlog-fuzz");
  tools::SampleBoardSetup setup;
  world->Board = tools::BuildSampleBoard(world->Tree->Path(), setup);
  tools::SampleCaller caller;  // logs off at 14:31, the fuzz clock's minute
  tools::WriteDoorSys(world->Board, 1, caller);
  tools::WriteActivityLog(world->Board, 1, false);
  for (const std::string& path :
       {world->Board.Home + "/MAKEWILD.DAT", world->Board.Home + "/CONFDESC.DAT",
        world->Board.Home + "/VISITLOG.NOT", world->Board.DataDir + "/ALLUSERS.DAT",
        world->Board.NodeDir(1) + "/DOOR.SYS", world->Board.Home + "/ACTIVITY.001"}) {
    world->Originals[path] = tools::ReadFileBytes(path);
  }
  world->InNode.Enter(world->Board.NodeDir(1));
  ConsoleCaptureForTest(&world->ConsoleSink, false);
  world->Names = LoadFileNames();
  try {
    world->Config = ReadBbsConfig(world->Names);
    ReadConferenceDirs(0, world->Names, &world->Config);
    ResolveNodeNumber(nullptr, &world->Config);
  } catch (const RunEnded&) {
    std::abort();  // the sample board itself must read cleanly
  }
  std::atexit(RemoveWorld);
  return *world;
}

}  // namespace

LocalDateTime FuzzNow() {
  // The unit tests' day, in the sample caller's log-off minute.
  LocalDateTime now = test_support::DefaultVirtualNow();
  now.Minute = 31;
  now.Second = 30;
  return now;
}

const tools::SampleBoard& Board() {
  return World().Board;
}
const FileNames& Names() {
  return World().Names;
}
const BbsConfig& SampleConfig() {
  return World().Config;
}

void PutFile(const std::string& path, std::string_view bytes) {
  tools::WriteFileBytes(path, bytes);
}

void RestoreBoardFile(const std::string& path) {
  auto found = World().Originals.find(path);
  if (found == World().Originals.end()) std::abort();
  tools::WriteFileBytes(path, found->second);
}

void ForgetConsole() {
  World().ConsoleSink.clear();
}

void EndOfRun() {
  CloseAllFiles();
  ForgetConsole();
}

}  // namespace visitlog::fuzz
