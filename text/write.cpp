/*
 * Gathers output in w.buf and passes it to the descriptor when room runs out, so a caller must end
 * with a flush to get the tail out; after a failure send writes nothing more, yet flush still
 * empties the buffer, so callers can keep putting and look at w.err once.
 */
#include "text/write.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace tri {

namespace {

// Writes all of p unless a write fails, which is remembered in w.err.
void send(Writer& w, const char* p, size_t size) {
  size_t off = 0;
  while (off < size && !w.err) {
    ssize_t put = ::write(w.fd, p + off, size - off);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      w.err = put < 0 ? errno : EIO;
      break;
    }
    off += size_t(put);
  }
}

}  // namespace

void flush(Writer& w) {
  send(w, w.buf.data(), w.len);
  w.len = 0;
}

void put_bytes(Writer& w, const char* p, size_t size) {
  if (size <= w.buf.size() - w.len) {
    std::memcpy(w.buf.data() + w.len, p, size);
    w.len += size;
    return;
  }
  // What is buffered goes out first, or the bytes sent directly would overtake it.
  flush(w);
  send(w, p, size);
}

void put_int(Writer& w, int64_t v) {
  // The longest int64_t takes 20 characters with its sign, so to_chars has room and its error
  // needs no check.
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
