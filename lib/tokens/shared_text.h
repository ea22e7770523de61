// An immutable, reference-counted text for token records: copying a record
// shares its texts, and views into a text stay valid while any copy lives.
#pragma once

#include <compare>
#include <cstddef>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace korvo::tokens {

class SharedText {
 public:
  SharedText() = default;
  SharedText(std::string_view text) { assign(text); }                          // NOLINT: a text, like string
  SharedText(const char* text) : SharedText(std::string_view(text)) {}         // NOLINT
  SharedText(const std::string& text) : SharedText(std::string_view(text)) {}  // NOLINT

  std::string_view view() const { return {data_.get(), size_}; }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }
  const char* data() const { return data_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // A part of this text that shares its buffer; nothing is copied.
  SharedText slice(size_t pos, size_t count = std::string_view::npos) const {
    const std::string_view part = view().substr(pos, count);
    SharedText out;
    if (!part.empty()) {
      out.data_ = std::shared_ptr<const char[]>(data_, part.data());
      out.size_ = part.size();
    }
    return out;
  }

  friend bool operator==(const SharedText& a, const SharedText& b) { return a.view() == b.view(); }
  friend bool operator==(const SharedText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const SharedText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const SharedText& a, const char* b) { return a.view() == std::string_view(b); }
  friend std::strong_ordering operator<=>(const SharedText& a, const SharedText& b) {
    return a.view().compare(b.view()) <=> 0;
  }
  friend std::ostream& operator<<(std::ostream& os, const SharedText& t) { return os << t.view(); }

  template <typename H>
  friend H AbslHashValue(H h, const SharedText& t) {
    return H::combine(std::move(h), t.view());
  }

 private:
  void assign(std::string_view text) {
    if (text.empty()) return;
    auto buffer = std::make_shared_for_overwrite<char[]>(text.size());
    std::memcpy(buffer.get(), text.data(), text.size());
    data_ = std::move(buffer);
    size_ = text.size();
  }

  std::shared_ptr<const char[]> data_;
  size_t size_ = 0;
};

}  // namespace korvo::tokens
