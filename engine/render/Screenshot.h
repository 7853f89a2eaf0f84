#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pc {

// An RGBA8 picture, rows from the top down (as image files store them).
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// PNG bytes of the image; empty if it has no pixels or the sizes do not match.
std::vector<uint8_t> EncodePng(const Image& image);
// False with a one-line `error` when the file cannot be written.
bool WritePng(const Image& image, const std::filesystem::path& file, std::string& error);
// Reads the current framebuffer of the GL context (bottom-up) into a top-down image.
Image ReadFramebuffer(int width, int height);

}  // namespace pc
