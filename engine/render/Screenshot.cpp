/*
 * Reads the current framebuffer into a top-down RGBA image and packs such an image into PNG bytes,
 * in memory or in a file. WritePng gets its bytes from EncodePng, and an empty result is how it
 * learns that there was nothing to encode.
 */
#include "engine/render/Screenshot.h"

#include <GLES3/gl3.h>
#include <stb_image_write.h>

#include <cstring>
#include <fstream>

namespace pc {
namespace {

// Called by stb with successive pieces of the PNG; `context` is the vector EncodePng handed over,
// so appending keeps them in order.
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<uint8_t> EncodePng(const Image& image) {
  std::vector<uint8_t> png;
  // Widened before multiplying so that the product is not formed in int; 2 x 3 pixels need 24
  // bytes.
  const size_t expected = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() != expected) return png;
  stbi_write_png_to_func(AppendBytes, &png, image.width, image.height, 4, image.rgba.data(),
                         image.width * 4);
  return png;
}

bool WritePng(const Image& image, const std::filesystem::path& file, std::string& error) {
  const std::vector<uint8_t> png = EncodePng(image);
  // Returns before the stream is opened, which would truncate an existing file.
  if (png.empty()) {
    error = "no picture to write to " + file.string();
    return false;
  }
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!out) {
    error = "cannot write screenshot " + file.string();
    return false;
  }
  return true;
}

Image ReadFramebuffer(int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  // GL's first row is the bottom one.
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> swap(row);
  // Swaps rows from the outside in; with height 5, rows 0 and 4 then 1 and 3 trade places and row
  // 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* top = image.rgba.data() + static_cast<size_t>(y) * row;
    uint8_t* bottom = image.rgba.data() + static_cast<size_t>(height - 1 - y) * row;
    std::memcpy(swap.data(), top, row);
    std::memcpy(top, bottom, row);
    std::memcpy(bottom, swap.data(), row);
  }
  // The window's alpha is meaningless in a picture file.
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

}  // namespace pc
