#pragma once

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// Standard libraries without floating-point from_chars and to_chars (the web build's libc++)
// read and write decimals by hand, the same way.
#if defined(_LIBCPP_VERSION)
#define PEBBLECOVE_FLOAT_CHARCONV 0
#else
#define PEBBLECOVE_FLOAT_CHARCONV 1
#endif

namespace pc {

// ParseDecimal without from_chars: the same grammar checked by hand, strtod to read it.
inline std::optional<double> ParseDecimalByHand(std::string_view text) {
  size_t at = 0;
  if (at < text.size() && text[at] == '-') ++at;
  const auto digits = [&] {
    const size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at - from;
  };
  const std::string_view rest = text.substr(at);
  const auto named = [&](std::string_view name) {
    if (rest.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
      if ((rest[i] | 0x20) != name[i]) return false;
    }
    return true;
  };
  if (!named("inf") && !named("infinity") && !named("nan")) {
    size_t mantissa = digits();
    if (at < text.size() && text[at] == '.') {
      ++at;
      mantissa += digits();
    }
    if (mantissa == 0) return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
      const size_t exponent = at++;
      if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
      // An exponent without digits is not part of the number.
      if (digits() == 0) at = exponent;
    }
    if (at != text.size()) return std::nullopt;
  }
  const std::string copy(text);
  errno = 0;
  const double value = std::strtod(copy.c_str(), nullptr);
  // Too large or too small for a double is no number, as for from_chars.
  if (errno == ERANGE) return std::nullopt;
  return value;
}

// FormatShortestFixed without to_chars: the fewest decimals that read back as the same float.
inline std::string FormatShortestFixedByHand(float value) {
  char buffer[128];
  for (int decimals = 0; decimals <= 60; ++decimals) {
    const int length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    if (length <= 0 || length >= static_cast<int>(sizeof buffer)) break;
    if (value != value || std::strtof(buffer, nullptr) == value) return std::string(buffer, length);
  }
  return std::string(buffer);
}

// A decimal number that is the whole of `text`, read as std::from_chars reads it (an optional
// minus, digits with an optional point and exponent, or "inf" and "nan"): no spaces, no plus.
inline std::optional<double> ParseDecimal(std::string_view text) {
#if PEBBLECOVE_FLOAT_CHARCONV
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
#else
  return ParseDecimalByHand(text);
#endif
}

// The shortest text in plain digits (never an exponent) that reads back as the same float:
// "0", "7", "2.5", "100000".
inline std::string FormatShortestFixed(float value) {
#if PEBBLECOVE_FLOAT_CHARCONV
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
#else
  return FormatShortestFixedByHand(value);
#endif
}

}  // namespace pc
