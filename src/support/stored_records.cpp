#include "support/stored_records.h"

#include <algorithm>

#include "hvml/image_description.h"
#include "support/byte_order.h"

namespace hvml {
namespace {

enum class Order { kToHost, kToFile };

/// Reverses one field after another. A field that passes the end, and all after it, are left alone and read as zero.
class Fields {
 public:
  Fields(ByteSpan bytes, Order order) : rest_(bytes), order_(order) {}

  void Skip(size_t count) { rest_ = rest_.subspan(std::min(count, rest_.size())); }

  /// Answers the value of the field.
  template <std::integral T>
  T Swap() {
    if (rest_.size() < sizeof(T)) {
      rest_ = {};
      return 0;
    }
    const T before = LoadLittle<T>(rest_.data());
    StoreBig<T>(rest_.data(), before);
    Skip(sizeof(T));
    return order_ == Order::kToHost ? ByteSwapped(before) : before;
  }

  void Shorts(int count) {
    for (; count > 0 && !rest_.empty(); --count) Swap<int16_t>();
  }

  void Longs(int count) {
    for (; count > 0 && !rest_.empty(); --count) Swap<int32_t>();
  }

 private:
  ByteSpan rest_;
  Order order_;
};

void SwapRegion(Fields fields) { fields.Shorts(fields.Swap<uint16_t>() / 2 - 1); }

void SwapColorTable(Fields fields) {
  constexpr int kShortsPerEntry = 4;
  fields.Longs(1);   // Seed.
  fields.Shorts(1);  // Flags.
  const int16_t lastIndex = fields.Swap<int16_t>();
  fields.Shorts((lastIndex + 1) * kShortsPerEntry);
}

void SwapImageDescription(Fields fields) {
  fields.Longs(3);   // Size, codec type, reserved.
  fields.Shorts(4);  // Reserved, data reference, version, revision.
  fields.Longs(3);   // Vendor and the two qualities.
  fields.Shorts(2);  // Width and height.
  fields.Longs(3);   // The two resolutions and the data size.
  fields.Shorts(1);  // Frame count.
  fields.Skip(sizeof(ImageDescription::name));
  fields.Shorts(1);  // Depth.
  if (fields.Swap<int16_t>() == kColorTableFollows) SwapColorTable(fields);
}

}  // namespace

void SwapRegionToHost(ByteSpan region) { SwapRegion({region, Order::kToHost}); }
void SwapRegionToFile(ByteSpan region) { SwapRegion({region, Order::kToFile}); }

void SwapColorTableToHost(ByteSpan table) { SwapColorTable({table, Order::kToHost}); }
void SwapColorTableToFile(ByteSpan table) { SwapColorTable({table, Order::kToFile}); }

void SwapImageDescriptionToHost(ByteSpan description) { SwapImageDescription({description, Order::kToHost}); }
void SwapImageDescriptionToFile(ByteSpan description) { SwapImageDescription({description, Order::kToFile}); }

void SwapStoredPixMap(ByteSpan map) {
  Fields fields(map, Order::kToHost);
  fields.Skip(sizeof(uint32_t));  // Base address.
  fields.Shorts(7);               // Row bytes, bounds, version, pack type.
  fields.Longs(3);                // Pack size and the two resolutions.
  fields.Shorts(4);               // Pixel type and size, component count and size.
  fields.Longs(1);                // Plane bytes.
}

}  // namespace hvml
