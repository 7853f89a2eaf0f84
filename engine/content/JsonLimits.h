#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// What a file handed to the game may be before its JSON is read: the largest real files are
// far smaller, and the JSON reader recurses once per level of nesting.
constexpr std::uintmax_t kMaxContentFileBytes = 16u << 20;
constexpr std::uintmax_t kMaxScriptFileBytes = 1u << 20;
constexpr int kMaxJsonDepth = 64;

// Reads JSON text a character at a time and tells which characters belong to a string, its
// quotes and escapes included; the rest is structure and spacing.
class JsonStringScan {
 public:
  bool InString(char c) {
    if (!inString_) {
      inString_ = c == '"';
      return inString_;
    }
    if (escaped_) {
      escaped_ = false;
    } else if (c == '\\') {
      escaped_ = true;
    } else if (c == '"') {
      inString_ = false;
    }
    return true;
  }

 private:
  bool inString_ = false;
  bool escaped_ = false;
};

// The deepest nesting of arrays and objects in `text`, brackets inside strings not counted;
// counting stops once past `limit`, so the answer is at most limit + 1.
int JsonDepth(std::string_view text, int limit = kMaxJsonDepth);

// Reads a whole file of at most `maxBytes`; otherwise nothing, with *error saying why in a
// line that starts with `name`.
std::optional<std::string> ReadCappedFile(const std::filesystem::path& file,
                                          std::uintmax_t maxBytes, const std::string& name,
                                          std::string* error);

// Why `text` may not go to the JSON reader (too deep), or nothing when it may.
std::optional<std::string> TooDeep(std::string_view text, const std::string& name);

// A content file's JSON, read within the content limits: nothing when the file is too big,
// nested too deep or not JSON, with *error saying which in a line that starts with `name`.
// Every kind of content file comes through here, so none is held to less.
std::optional<nlohmann::json> ReadContentJson(const std::filesystem::path& file,
                                              const std::string& name, std::string* error);

}  // namespace pc
