// Files with DOS share modes. Each open names what this handle may do and
// what it denies other processes; the denial is kept across processes (and
// across machines sharing the board over SMB or NFS) with a lock on a fixed
// byte far beyond any data (POSIX: open-file-description locks; Windows: the
// share flags of the open and LockFileEx), so plain reads of the data are
// never refused. A lock another handle refuses is failure 70, at once.
//
// A file is read either by position (ReadAt, ReadExactAt) or as text lines
// (ReadTextLine, AtTextEnd), never both: on Windows a positioned read moves
// the handle's own position, from which text reading goes on.
//
// Every operation that can fail returns a FileFailure (platform/failure.h):
// empty on success, else the failure number with the file's host path (as
// the sysop reads it) and the host's reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/write_queue.h"

namespace visitlog {

enum class ShareMode {
  ReadDenyNone,        // read; others allowed everything (no lock)
  ReadDenyWrite,       // read; others denied write (shared lock)
  ReadWriteDenyWrite,  // read and write, created when missing; others denied write (exclusive lock)
  CreateDenyWrite,     // created or emptied for writing; others denied write (exclusive lock)
};

// The byte whose lock stands for "others denied write": just below 2^31.
inline constexpr int64_t kShareLockOffset = 0x7FFFFFF0;

// An open file. Not copyable and not movable, so the run's table of open
// files (CloseAllFiles) can point at it.
struct DosFile {
  DosFile() = default;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile();

  bool IsOpen() const { return Fd >= 0; }
  int Fd = -1;
  std::string HostPath;
  // Text reading: bytes read ahead and the position in them.
  std::string TextBuffer;
  size_t TextPosition = 0;
  bool TextSourceDone = false;  // no more bytes to read ahead (end or Ctrl-Z)
  // Writing from start to end: bytes accepted for the file and not
  // written yet (WriteQueued writes them).
  WriteQueue Queue;
};

// A failed open names the host path tried: for a path that could not be
// followed, as far as it was followed.
FileFailure OpenDosFile(std::string_view dosPath, ShareMode mode, DosFile* file);
// Closing a file that is not open does nothing and succeeds.
FileFailure CloseDosFile(DosFile* file);
// Writes every open DosFile's queued bytes (as far as the disk takes them)
// and closes it; the reports and the abort use it, so a file that was being
// written stays as far as the program had written it.
void CloseAllFiles();

// Reads up to out.size() bytes at offset; *got tells how many were there.
FileFailure ReadAt(DosFile& file, int64_t offset, std::span<uint8_t> out, size_t* got);
// Reads exactly out.size() bytes at offset, or fails with 62 when the file ends first.
FileFailure ReadExactAt(DosFile& file, int64_t offset, std::span<uint8_t> out);
FileFailure WriteAt(DosFile& file, int64_t offset, std::span<const uint8_t> data);
// Sequential writing in large pieces: the Queue only gathers the bytes;
// WriteQueued writes them at the queue's offset and, once they are all
// written, takes them from the queue. A failed WriteQueued keeps them, so
// repeating it writes the same bytes at the same place.
FileFailure WriteQueued(DosFile& file);
// The same for the queued bytes up to the last multiple of `block` in the
// file (none when the queue does not reach one); the rest stays queued.
FileFailure WriteQueuedBlocks(DosFile& file, size_t block);
FileFailure FileLength(DosFile& file, int64_t* length);
// Writes what the system holds of the file's data to the disk itself
// (fsync, FlushFileBuffers): what follows may count on it being there.
FileFailure FlushDosFile(DosFile& file);
FileFailure DeleteDosFile(std::string_view dosPath);
// Makes the directory a DOS path names, its parent being there; one that is
// there already is no failure, anything else in its place is 75.
FileFailure MakeDosDirectory(std::string_view dosPath);

// What an open in `mode` would meet, asked of the host without opening
// anything for writing (for --check, as the board's account): the rights
// of this account on an existing file (access, or the file's attributes and
// security on Windows), nothing made, emptied or held; for a missing file
// that the mode would create, whether this account may make a file in its
// directory. The empty failure when the open would be let through, else
// the failure the open would meet, with its host path. *held tells that the
// answer is only that another process holds the file now (a share mode or
// share lock that refuses this access, or a lease the open would have to
// break), which a run waits for.
FileFailure ProbeDosFile(std::string_view dosPath, ShareMode mode, bool* held);
// Whether DeleteDosFile would remove the file, asked without touching it:
// this account's right to take the name out of its directory (and on
// Windows the file's Read-only attribute and its security).
FileFailure ProbeDeleteDosFile(std::string_view dosPath);
// While on (--check), every open is for reading only (an open for writing
// fails with 70), and an open that would break another process's lease on
// the file is refused at once with 70, "held by another process now", where
// a run's open waits for the break; no refusal is waited for beyond a
// moment.
void LookWithoutBreaking(bool on);
// The failure `number` of the open `file` in FailureMeaning's words: for
// what the program itself finds wrong with a file (a record beyond what a
// store can count).
FileFailure FailureOn(const DosFile& file, int number);

// Text lines end at CR LF, LF alone or CR alone; a Ctrl-Z byte ends the text.
// A line longer than kTextLineLimit is cut: its first kTextLineLimit bytes
// are the line, and the rest, up to its line end, is read past. Reading when
// no line is left fails with 62.
FileFailure ReadTextLine(DosFile& file, std::string* line);
// Far above any line a board's text files hold (DOS's own tools keep lines
// within 255 characters), while a line of gigabytes costs no memory.
inline constexpr size_t kTextLineLimit = 4096;
// True when no line is left to read (the end-of-file test of a text file).
bool AtTextEnd(DosFile& file);

}  // namespace visitlog
