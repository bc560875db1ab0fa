// scan_ints on several threads, for a text that is all in memory: the rest
// of the text is cut at line ends into one piece per thread; each piece's
// words are counted, so that every piece knows where its numbers go, and
// then read in place. A piece with anything unusual in it (a failed read, a
// number run into another byte) and everything after it are read again on
// one thread from that piece's start, so the values, the failure and the
// glue are exactly those of one scan_ints call. O(bytes / threads) when the
// text is clean, plus O(bytes) once from the first damaged piece.
#pragma once

#include <cstddef>

#include "text/ints.h"

namespace tri {

// Pieces are at least min_piece bytes long; fewer threads run when the text
// is short.
size_t scan_ints_split(Scanner& s, void* out, size_t want, Glue& glue, unsigned threads, size_t first = 0,
                       size_t min_piece = size_t{1} << 20);

// The number of words (runs of bytes other than white space) that start in
// [a, b); after_space says whether the byte before a is white space.
size_t count_words(const char* a, const char* b, bool after_space = true);

}  // namespace tri
