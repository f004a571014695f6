#pragma once

// An ext4 file system of the test's own on a loop device: for what needs a real disk (power
// cuts) or root's attributes on a file system we may change at will (append-only folders).
#include <fcntl.h>
#include <linux/loop.h>
#include <linux/types.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/durability/process.h"
#include "tests/support/tempdir.h"

namespace velstora::testing {

// ext4's "going down" request; NOLOGFLUSH drops what the journal has not yet committed.
inline constexpr unsigned long Ext4Shutdown = _IOR('X', 125, __u32);
inline constexpr __u32 GoingNoLogFlush = 0x2;
// noauto_da_alloc: no implicit flush on replace-by-rename, so only our own syncs count.
// commit=300: no periodic commit within a trial makes an unsynced save look durable.
inline constexpr const char* MountOptions = "noauto_da_alloc,commit=300";

inline bool WriteAll(int fd, const std::vector<unsigned char>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// An ext4 image on a loop device of our own, mounted at a private folder. Everything is
// unmounted and detached when it goes; the device is also set to detach itself should this
// process die first.
class Ext4Image {
 public:
  explicit Ext4Image(const TempDir& dir) : image_(dir / "ext4.img"), mount_point_(dir / "mnt") {}
  ~Ext4Image() {
    Unmount();
    if (loop_ >= 0) {
      ::ioctl(loop_, LOOP_CLR_FD, 0);
      ::close(loop_);
    }
  }
  Ext4Image(const Ext4Image&) = delete;
  Ext4Image& operator=(const Ext4Image&) = delete;

  // Empty when ready, else why it cannot be had here.
  std::string Create(off_t size) {
    if (::geteuid() != 0) return "needs root to attach loop devices and mount";
    if (::access("/dev/loop-control", F_OK) != 0) return "no /dev/loop-control";
    if (!HaveProgram("mkfs.ext4")) return "mkfs.ext4 is not installed";
    {
      const int fd = ::open(image_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (fd < 0 || ::ftruncate(fd, size) != 0) return "cannot make the image file";
      ::close(fd);
    }
    const auto mkfs =
        RunProgram({"mkfs.ext4", "-q", "-F", "-b", "4096", "-E", "nodiscard", image_});
    if (mkfs.status != 0) return "mkfs.ext4 failed: " + mkfs.output;
    if (std::string why = Attach(); !why.empty()) return why;
    std::filesystem::create_directory(mount_point_);
    if (!Mount()) return "cannot mount ext4 from " + device_ + ": " + std::strerror(errno);
    return {};
  }

  bool Mount() {
    mounted_ = ::mount(device_.c_str(), mount_point_.c_str(), "ext4", 0, MountOptions) == 0;
    return mounted_;
  }

  bool Unmount() {
    if (!mounted_) return true;
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (::umount2(mount_point_.c_str(), 0) == 0) {
        mounted_ = false;
        return true;
      }
      if (errno != EBUSY) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Never leave it mounted over our temporary folder.
    mounted_ = ::umount2(mount_point_.c_str(), MNT_DETACH) != 0;
    return false;
  }

  // The power cut.
  bool Shutdown() {
    const int fd = ::open(mount_point_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    __u32 flags = GoingNoLogFlush;
    const bool done = ::ioctl(fd, Ext4Shutdown, &flags) == 0;
    ::close(fd);
    return done;
  }

  // Back from the cut: unmounted and mounted again, which replays what the journal committed.
  bool Restart() { return Unmount() && Mount(); }

  // Puts bytes in place and makes sure they are on disk, without the code under test.
  bool WriteDurably(const std::string& name, const std::vector<unsigned char>& bytes) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0 && ::syncfs(fd) == 0;
    return ::close(fd) == 0 && ok;
  }

  std::string operator/(const std::string& name) const { return mount_point_ + "/" + name; }
  const std::string& mount_point() const { return mount_point_; }

 private:
  std::string Attach() {
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0) return std::string("cannot open /dev/loop-control: ") + std::strerror(errno);
    const int backing = ::open(image_.c_str(), O_RDWR | O_CLOEXEC);
    std::string why = "no free loop device";
    // Another program may take the free device between asking and attaching: ask again.
    for (int attempt = 0; attempt < 20 && loop_ < 0 && backing >= 0; ++attempt) {
      const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
      if (number < 0) break;
      device_ = "/dev/loop" + std::to_string(number);
      const int loop = ::open(device_.c_str(), O_RDWR | O_CLOEXEC);
      if (loop < 0) {
        why = "cannot open " + device_ + ": " + std::strerror(errno);
        break;
      }
      loop_config config{};
      config.fd = static_cast<__u32>(backing);
      config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
      if (::ioctl(loop, LOOP_CONFIGURE, &config) == 0) {
        loop_ = loop;
      } else {
        why = "cannot attach " + device_ + ": " + std::strerror(errno);
        ::close(loop);
        if (errno != EBUSY) break;
      }
    }
    if (backing >= 0) ::close(backing);
    ::close(control);
    return loop_ >= 0 ? std::string() : why;
  }

  std::string image_;
  std::string mount_point_;
  std::string device_;
  int loop_ = -1;
  bool mounted_ = false;
};

}  // namespace velstora::testing
