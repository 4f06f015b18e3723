// DOS path texts on this host. The board and the program name files the DOS
// way (".\..\..\MAKEWILD.DAT", "C:\WC\DATA\VISITLOG.DAT"); this module turns
// such a text into a host path.
//
// On Windows the text is native: drive letters, "\" or "/", UNC paths
// ("\\server\share\WC\DATA\") work as written, and case-blindness is the
// file system's own. A drive letter X: is replaced by the directory named by
// VISITLOG_DRIVE_X only when that setting is set (a board moved to other
// drive letters); unset, the drive is the real one.
//
// On POSIX hosts:
//  - "\" and "/" both separate components;
//  - a drive letter "X:" stands for the host directory named by the
//    environment setting VISITLOG_DRIVE_X (one setting per drive);
//  - a component's trailing dots and blanks are dropped, as DOS and Windows
//    drop them ("DATA2.\" is DATA2);
//  - each component is matched case-insensitively against its directory when
//    the exact name does not exist, since DOS names are case-blind and board
//    trees copied to this host keep either case; a component with code page
//    437 letters (a board text's "\x9a" is U with two dots) also matches the
//    host name in UTF-8 that holds the same letters. A last component that
//    does not exist in any form keeps its name as written (a file created
//    anew).
#pragma once

#include <string>
#include <string_view>

#include "platform/failure.h"

namespace visitlog {

// Fills *hostPath and returns the empty failure, or fails with 76 when a
// directory component is missing, is not a directory, or lies on an
// unmapped drive: then the failure's host path is the host path as far as it
// was followed (in people's form) and its reason says what was missing
// there, for the messages a run leaves for the sysop.
FileFailure ResolveDosPath(std::string_view dosPath, std::string* hostPath);

// Whether the directory a DOS directory text names is there: the empty
// failure with *hostPath its host path, or 76 with the failure's reason
// saying what is missing (the directory, or on Windows its drive). POSIX
// hosts follow every component in ResolveDosPath already; Windows, which
// follows a path only when it opens a file, looks the directory up. For
// --check, which opens no directory.
FileFailure FindDosDirectory(std::string_view dosDirectory, std::string* hostPath);

// Whether the last name of a DOS path is a device's on DOS and Windows
// (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, CLOCK$, CONIN$, CONOUT$),
// with any extension and in any case: "CON.BBS" is the console there, never
// a file, so no host takes it for one.
bool NamesDosDevice(std::string_view dosPath);

// A host path as the sysop should read it in a message: absolute, without
// "." and ".." steps, in HostTextForPeople's form.
std::string HostPathForPeople(std::string_view hostPath);
// Host text (a path, a setting's value) for a message in the host's own
// text, UTF-8: valid UTF-8 stays as it is; every other byte (a board text's
// code page 437 byte in a name that was not found, say) is shown as "<XX>",
// its value in hex, and never reaches a terminal or a log raw. A control
// character is shown so too.
std::string HostTextForPeople(std::string_view text);

// Whether an existing host path lies on a network share: POSIX by its file
// system (NFS, SMB/CIFS), Windows a UNC path or a drive Windows calls
// remote. False when the host cannot tell.
bool IsOnShare(const std::string& hostPath);

// The environment setting that maps drive letter `drive` ("VISITLOG_DRIVE_C").
std::string DriveSettingName(char drive);
// The drive letter a DOS path text starts with ("c:\WC" gives 'C'), upper-
// cased, or 0 when it names no drive.
char DriveLetterOf(std::string_view dosText);

}  // namespace visitlog
