// A complete Wildcat! board tree for tests, tools and the bundled sample:
//
//   <root>/WC/                 board home: MAKEWILD.DAT, CONFDESC.DAT,
//                              ACTIVITY.nnn, VISITLOG.NOT
//   <root>/WC/DATA/            ALLUSERS.DAT (and the program's VISITLOG.DAT)
//   <root>/WC/DISPLAY/C<n>/    display directory of conference n
//   <root>/WC/BULLETIN/C<n>/   bulletin directory of conference n
//   <root>/WC/NODES/NODE<n>/   node work directories, two levels below home,
//                              each with its DOOR.SYS
//
// Directory texts in the board files are DOS texts relative to a node's work
// directory (".\..\..\DATA\"), so they resolve on this host without any
// drive mapping; with DriveLetter set they are "C:\WC\DATA\" and the run
// needs VISITLOG_DRIVE_C=<root>.
//
// The byte layouts are this builder's own tables, written from the board's
// file formats, not taken from the program, so a wrong constant in either is
// caught by the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store_image.h"

namespace visitlog::tools {

struct SampleCaller {
  std::string Name = "JOHN DOE";  // DOOR.SYS line 10, as the board keeps it
  std::string From = "Springfield, IL";
  int Speed = 14400;             // line 2
  int Node = 1;                  // line 4
  int CallCount = 12;            // line 16
  int UserRecord = 1;            // line 26
  std::string Ec = "Y";          // line 38
  std::string Logon = "14:02";   // line 44
  std::string Logoff = "14:31";  // line 45
};

struct SampleBoardSetup {
  std::string BoardName = "The Sample Board";
  std::string SysopFirst = "Sam";
  std::string SysopLast = "Sysop";
  int HighestConference = 2;
  int DefaultNode = 1;  // MAKEWILD.DAT's node byte
  int Nodes = 3;        // node work directories NODE1 to NODE<n>
  std::vector<std::string> UserTags = {"SYSOP", "REGULAR", "GUEST"};  // record r's tag
  bool WriteExclusionList = true;
  std::string ExclusionList = "; callers kept out of the list\r\nU:TROUBLE MAKER\r\n";
  char DriveLetter = 0;  // 0: relative directory texts
  // When set, directory texts are this text (the board home as a DOS path
  // ending in '\', such as "Z:\tmp\board\WC\") followed by the directory
  // under home; it wins over DriveLetter.
  std::string HomeText;
};

struct SampleBoard {
  std::string Root;
  std::string Home;
  std::string DataDir;
  std::string NodeDir(int node) const;
  std::string DisplayDir(int conference = 0) const;
  std::string BulletinDir(int conference = 0) const;
  std::string StorePath() const { return DataDir + "/VISITLOG.DAT"; }
};

// Makes the tree under root (which must exist) and writes the board files.
SampleBoard BuildSampleBoard(const std::string& root, const SampleBoardSetup& setup);

// Board files as bytes.
std::string MakewildBytes(const SampleBoardSetup& setup, const std::string& dataPathText);
std::string ConfdescBytes(int conferences, const std::vector<std::string>& bulletinDirTexts,
                          const std::vector<std::string>& displayDirTexts);
std::string AllusersBytes(const std::vector<std::string>& tags, int highestConference);
// The 52 lines a board writes, ended by CR LF: the lines the program reads
// from the caller, the others with values of a plain remote call.
std::string DoorSysText(const SampleCaller& caller);

void WriteDoorSys(const SampleBoard& board, int node, const SampleCaller& caller);
// An activity log whose last line tells how the call ended.
void WriteActivityLog(const SampleBoard& board, int node, bool droppedCarrier);

// The caller store: store_image.h.
// yymmdd of a date.
int32_t DayKeyOf(int year, int month, int day);

}  // namespace visitlog::tools
