// A PNG file of an RGBA image, with the pixels in stored (uncompressed)
// deflate blocks, and base64 for embedding it in a data address. O(pixels);
// the file is 4 bytes a pixel plus about 6 per 64 KB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tri {

// rgba holds w * h pixels, row by row from the top, 4 bytes each.
std::string png_rgba(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h);

std::string base64(const std::string& bytes);

}  // namespace tri
