/*
 * Takes a file from disk to parsed JSON in stages that go from cheap to costly: size, nesting,
 * then the parse. ReadContentJson chains them and stops at the first refusal. Failures come back
 * as an empty optional, with the reason in *error when the caller passed one.
 */
#include "engine/content/JsonLimits.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace pc {

// Counts brackets without matching their kinds, which is left to the parser. {"a": [1, "]"]} gives
// 2, as the quoted bracket is skipped. A stray closing bracket at depth 0 is ignored, so the count
// cannot go negative and hide later nesting.
int JsonDepth(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  JsonStringScan scan;
  for (const char c : text) {
    if (scan.InString(c)) continue;
    if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      if (deepest > limit) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

std::optional<std::string> ReadCappedFile(const std::filesystem::path& file,
                                          std::uintmax_t maxBytes, const std::string& name,
                                          std::string* error) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    if (error != nullptr) *error = name + ": cannot be read (" + ec.message() + ")";
    return std::nullopt;
  }
  if (size > maxBytes) {
    // Shifting right by 20 turns bytes into MiB: 16777216 becomes 16.
    if (error != nullptr) {
      *error = name + ": " + std::to_string(size) + " bytes, more than the " +
               std::to_string(maxBytes >> 20) + " MiB such a file may have";
    }
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error != nullptr) *error = name + ": cannot be read";
    return std::nullopt;
  }
  // Read straight into a string of the file's size: no stream buffer copied out again.
  std::string text(static_cast<size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  // If the file shrank after its size was taken, this drops the unread zero bytes; if it grew, no
  // more than `size` bytes were read, so the cap still holds.
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

std::optional<std::string> TooDeep(std::string_view text, const std::string& name) {
  // The limit itself is allowed: 64 levels pass, 65 do not.
  if (JsonDepth(text) <= kMaxJsonDepth) return std::nullopt;
  return name + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
}

std::optional<nlohmann::json> ReadContentJson(const std::filesystem::path& file,
                                              const std::string& name, std::string* error) {
  // Size and nesting are checked before the JSON reader sees the text: it holds the whole
  // document and recurses once per level.
  std::optional<std::string> text = ReadCappedFile(file, kMaxContentFileBytes, name, error);
  if (!text) return std::nullopt;
  if (std::optional<std::string> deep = TooDeep(*text, name)) {
    if (error != nullptr) *error = *deep;
    return std::nullopt;
  }
  nlohmann::json json = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    if (error != nullptr) *error = name + ": not valid JSON";
    return std::nullopt;
  }
  return json;
}

}  // namespace pc
