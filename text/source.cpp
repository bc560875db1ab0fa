/*
 * Opens the input and sets up a Scanner over it, mapping regular files with bytes left and using
 * block reads for the rest. For a mapping it also prepares a message and installs a SIGBUS
 * handler, both process-wide, so one mapped source at a time is assumed.
 */
#include "text/source.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tri {

namespace {

constexpr size_t kWindow = size_t{4} << 20;

// A mapped file that another process truncates faults on the pages past its
// new end; say so and stop instead of dying of the signal.
char g_shrank[512];
size_t g_shrank_len = 0;
int g_shrank_status = 1;

// Uses just write and _exit on text prepared beforehand, since a handler may not allocate or
// format.
void on_bus_error(int) {
  ssize_t r = ::write(2, g_shrank, g_shrank_len);
  (void)r;
  _exit(g_shrank_status);
}

}  // namespace

int open_source(Source& src, const std::string& path, const Shrank& shrank) {
  if (path == "-") {
    src.fd = 0;
  } else {
    src.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (src.fd < 0) return errno;
    src.own = true;
  }
  struct stat st;
  // On a pipe this gives -1, which rules out mapping below.
  off_t at = ::lseek(src.fd, 0, SEEK_CUR);  // standard input may have been read from already
  bool regular = ::fstat(src.fd, &st) == 0 && S_ISREG(st.st_mode) && at >= 0;
  if (regular && st.st_size > at) src.size = uint64_t(st.st_size - at);
  if (regular && st.st_size > at) {
    long page = sysconf(_SC_PAGESIZE);
    // mmap needs a page-aligned offset: at 5000 with 4096-byte pages, base is 4096 and data begins
    // 904 bytes into the mapping.
    off_t base = at / page * page;
    size_t size = size_t(st.st_size - base);
    void* m = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, src.fd, base);
    if (m != MAP_FAILED) {
      src.map = m;
      src.map_size = size;
      const char* data = static_cast<const char*>(m) + (at - base);
      src.scan = scan_memory(data, size_t(st.st_size - at));
      src.scan.window = kWindow;
      src.scan.release = true;
      // scan_memory shows everything; narrow it to the first window, which refill will not map in
      // itself.
      src.scan.e = data + std::min(kWindow, size_t(st.st_size - at));
      map_in(data, src.scan.e);
      g_shrank_len = std::min(shrank.line.size(), sizeof g_shrank);
      std::memcpy(g_shrank, shrank.line.data(), g_shrank_len);
      g_shrank_status = shrank.status;
      struct sigaction sa {};
      sa.sa_handler = on_bus_error;
      sigaction(SIGBUS, &sa, nullptr);
      return 0;
    }
  }
  // Also reached by empty files and when mmap fails.
  src.scan = scan_fd(src.fd);
  return 0;
}

// Ends the use of src.scan on a mapping, as its pointers lead into the unmapped memory. Clearing
// map and own makes a second call do nothing.
void close_source(Source& src) {
  if (src.map) {
    ::munmap(src.map, src.map_size);
    signal(SIGBUS, SIG_DFL);
  }
  if (src.own) ::close(src.fd);
  src.map = nullptr;
  src.own = false;
}

}  // namespace tri
