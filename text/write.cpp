#include "text/write.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace tri {

void flush(Writer& w) {
  size_t off = 0;
  while (off < w.len && !w.err) {
    ssize_t put = ::write(w.fd, w.buf.data() + off, w.len - off);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      w.err = put < 0 ? errno : EIO;
      break;
    }
    off += size_t(put);
  }
  w.len = 0;
}

void put_int(Writer& w, int64_t v) {
  if (w.buf.size() - w.len < 24) flush(w);
  auto r = std::to_chars(w.buf.data() + w.len, w.buf.data() + w.buf.size(), v);
  w.len = size_t(r.ptr - w.buf.data());
}

void put_text(Writer& w, const char* text, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (w.len == w.buf.size()) flush(w);
    w.buf[w.len++] = text[i];
  }
}

}  // namespace tri
