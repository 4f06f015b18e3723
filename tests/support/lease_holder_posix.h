// Another process holding a write lease on a file, as Samba does for an SMB
// client's oplock when the share has kernel oplocks: the next open of the
// file by any other process breaks the lease, and the holder lets go a
// moment after it was told (as the file server does once its client has
// given the oplock back). Until then the kernel refuses non-blocking opens
// with EWOULDBLOCK and makes blocking ones wait.
#pragma once

#include <sys/types.h>

#include <string>

namespace visitlog::test_support {

class LeaseHolder {
 public:
  // Takes the lease on `path` (an existing regular file owned by this user,
  // open nowhere else); lets go `releaseAfterSeconds` after a break begins,
  // or never when it is negative (the kernel then takes the lease away
  // itself after /proc/sys/fs/lease-break-time). A read lease (an SMB
  // client's level II oplock) is broken only by an open for writing.
  // `retake`: having let go, takes the lease again as soon as nobody has the
  // file open, as a client that reopens the file whenever its oplock was
  // broken, and waits for the next break; a refused open leaves the file
  // open nowhere, so an opener that tries again meets a lease again.
  enum class Kind { Write, Read };
  LeaseHolder(const std::string& path, double releaseAfterSeconds, Kind kind = Kind::Write,
              bool retake = false);
  ~LeaseHolder();
  LeaseHolder(const LeaseHolder&) = delete;
  LeaseHolder& operator=(const LeaseHolder&) = delete;

  // Whether the lease was taken; "" or why not (leases are not available
  // everywhere: /proc/sys/fs/leases-enable, file systems without them).
  bool Held() const { return why_.empty(); }
  const std::string& WhyNot() const { return why_; }
  // Whether an open by another process has broken the lease so far.
  bool Broken();

 private:
  pid_t pid_ = -1;
  int control_ = -1;  // closing it ends the holder
  int reports_ = -1;  // what the holder tells: the lease taken, a break seen
  bool broken_ = false;
  std::string why_;
};

}  // namespace visitlog::test_support
