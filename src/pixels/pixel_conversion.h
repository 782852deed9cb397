// The stages that turn a row of canonical pixels into pixels of another kind, in place.
#pragma once

#include "pixels/device_colors.h"

namespace hvml::pixels {

/// The two forms that a colour takes in one word; the value is the bits of a component.
enum class RgbForm { k555 = 5, k888 = 8 };

constexpr RgbForm RgbFormOfDepth(int depth) { return depth == 16 ? RgbForm::k555 : RgbForm::k888; }

/// Refers to the table or the device that it was made from. A default one leaves the pixels as they are.
class PixelConversion {
 public:
  PixelConversion() = default;

  static PixelConversion Lookup(const PixelTable& table);
  /// From one direct depth to another, which may be the same.
  static PixelConversion BetweenDirect(int fromDepth, int toDepth);
  /// To the index in the colour's cell of the inverse table.
  static PixelConversion ToIndex(RgbForm from, const DeviceColors& device);
  /// To the index of the colour's brightness, on a device that has grey levels.
  static PixelConversion ToGray(RgbForm from, const DeviceColors& device);
  /// To 1 for the darker half of all colours, and 0 for the others.
  static PixelConversion ToOneBit(RgbForm from);
  /// To the pixel that the device's search routines choose.
  static PixelConversion ThroughSearchRoutines(RgbForm from, const DeviceColors& device);

  explicit operator bool() const { return routine_ != nullptr; }

  void operator()(PixelSpan pixels) const {
    if (routine_) routine_(context_, pixels);
  }

 private:
  using Routine = void (*)(const void* context, PixelSpan pixels);

  explicit PixelConversion(Routine routine, const void* context = nullptr) : routine_(routine), context_(context) {}

  Routine routine_ = nullptr;
  const void* context_ = nullptr;
};

/// A few conversions, one after another.
struct ConversionChain {
  std::array<PixelConversion, 3> stages;

  void operator()(PixelSpan pixels) const {
    for (const PixelConversion& stage : stages) stage(pixels);
  }
};

/// The best of ToOneBit, ToGray and ToIndex for an indexed destination.
PixelConversion NearestIndexConversion(RgbForm from, const BlitBitsDescription& destination,
                                       const DeviceColors& device);

}  // namespace hvml::pixels
