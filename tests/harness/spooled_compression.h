// Compressing a world through a flush routine, into a buffer between guard bytes.
#pragma once

#include "core/handles.h"
#include "harness/worlds.h"
#include "hvml/compressed_images.h"
#include "hvml/compression_sequences.h"
#include "hvml/sequences.h"

namespace hvml {

/// Compresses all of a world through a flush routine into a buffer of `room` bytes between guard bytes. The routine
/// takes a call without data for the place at which the next bytes go.
struct Spooled {
  static constexpr int kGuardBytes = 256;  // More than a row, so that a fault spoils only guards.
  static constexpr uint8_t kGuard = 0xEE;

  enum class Road { kImage, kSequence };

  Spooled(const TestWorld& source, FourCc type, int16_t depth, int32_t room, Road road = Road::kImage)
      : buffer(std::max(room, 0) + 2 * kGuardBytes, kGuard) {
    const FlushRecord flush = {[](const uint8_t* data, int32_t size, void* to) {
                                 Spooled& spooled = *static_cast<Spooled*>(to);
                                 ++spooled.calls;
                                 if (!data) return spooled.position = size, Error::kNone;
                                 Bytes& file = spooled.flushed;
                                 file.resize(std::max<size_t>(file.size(), spooled.position + size));
                                 std::copy_n(data, size, &file[spooled.position]);
                                 spooled.position += size;
                                 return Error::kNone;
                               },
                               this};
    const PixelMapHandle map = source.port->pixelMap;
    uint8_t* const data = &buffer[kGuardBytes];
    if (road == Road::kImage) {
      result = CompressImageDataFull(map, nullptr, depth, kQualityNormal, type, kFirstCodec, nullptr, 0, room, &flush,
                                     nullptr, description.Get(), data);
      return;
    }
    SequenceId sequence = nullptr;
    REQUIRE(OpenCompressionSequence(&sequence, map, nullptr, nullptr, nullptr, depth, type, kFirstCodec, kQualityNormal,
                                    0, 0, nullptr, 0, description.Get()) == Error::kNone);
    REQUIRE(SetCompressionFlushProc(sequence, &flush, room) == Error::kNone);
    int32_t size = 0;
    uint8_t similarity = 0;
    result = CompressNextFrame(sequence, map, nullptr, 0, data, &size, &similarity, nullptr);
    CloseSequence(sequence);
  }

  bool Untouched() const { return std::ranges::count(buffer, kGuard) == std::ssize(buffer); }
  bool GuardsHold() const {
    const auto isGuard = [](uint8_t byte) { return byte == kGuard; };
    return std::all_of(buffer.begin(), buffer.begin() + kGuardBytes, isGuard) &&
           std::all_of(buffer.end() - kGuardBytes, buffer.end(), isGuard);
  }

  const OwnedHandleTo<ImageDescription> description{AllocateHandle(0).As<ImageDescription>()};
  Bytes buffer;
  Bytes flushed;
  size_t position = 0;
  int calls = 0;
  Error result;
};

}  // namespace hvml
