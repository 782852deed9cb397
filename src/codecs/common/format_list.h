// The pixel formats that a decompressor can draw into, best first.
#pragma once

#include <array>
#include <initializer_list>
#include <span>

#include "hvml/pixel_formats.h"

namespace hvml::codecs {

class FormatList {
 public:
  static constexpr size_t kCapacity = 32;
  /// With room for the zero that ends them.
  using Codes = std::array<PixelFormat, kCapacity + 1>;

  FormatList& Append(std::initializer_list<PixelFormat> formats);

  // Each of these appends `first` and then the rest of its family; without `first`, the whole family. A format of
  // another family is appended alone.
  FormatList& Append16Family(PixelFormat first = PixelFormat::kNone);
  FormatList& Append24Family(PixelFormat first = PixelFormat::kNone);
  FormatList& Append32Family(PixelFormat first = PixelFormat::kNone);

  std::span<const PixelFormat> Formats() const { return {codes_.data(), count_}; }
  const Codes& Terminated() const { return codes_; }

 private:
  FormatList& AppendFamily(std::initializer_list<PixelFormat> family, PixelFormat first);

  Codes codes_{};
  size_t count_ = 0;
};

}  // namespace hvml::codecs
