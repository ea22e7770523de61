// The one error of design-system compilation, and the small result type of
// the steps that can end it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "lib/shared/result.h"

namespace korvo::system {

struct SystemError {
  enum class Kind : uint8_t { Config, InvalidTokenConfig, Regex };

  Kind kind = Kind::Config;
  // Config and InvalidTokenConfig: the error's text.
  std::string text;
  // Regex: where the list stands, the failing expression as "/{source}/{flags}"
  // and the position of its entry in that list.
  std::string location;
  std::string message;
  uint32_t index = 0;

  static SystemError config(std::string text) { return {Kind::Config, std::move(text), {}, {}, 0}; }
  static SystemError invalid_token_config(std::string text) {
    return {Kind::InvalidTokenConfig, std::move(text), {}, {}, 0};
  }
  static SystemError regex(std::string location, std::string message, uint32_t index) {
    return {Kind::Regex, {}, std::move(location), std::move(message), index};
  }

  // "Config error: {}", "Config error: invalid token config: {}" or
  // "Regex error at {location}[{index}]: {message}".
  std::string display() const {
    switch (kind) {
      case Kind::Config: return "Config error: " + text;
      case Kind::InvalidTokenConfig: return "Config error: invalid token config: " + text;
      case Kind::Regex: return "Regex error at " + location + "[" + std::to_string(index) + "]: " + message;
    }
    return text;
  }
  // The error as the JavaScript boundary throws it.
  Error to_error() const { return Error(display()); }

  bool operator==(const SystemError&) const = default;
};

// A value, or the SystemError that ended the step.
template <class T>
class [[nodiscard]] SystemOr {
 public:
  SystemOr(T value) : v_(std::in_place_index<0>, std::move(value)) {}            // NOLINT: implicit by design
  SystemOr(SystemError error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const SystemError& error() const& { return std::get<1>(v_); }
  SystemError&& error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, SystemError> v_;
};

}  // namespace korvo::system
