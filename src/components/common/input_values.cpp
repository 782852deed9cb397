/*
 * Checks the region at the front of a run of bytes and answers a view of just that region, without
 * copying. ReadRegion tests the size field, then AreScanLines walks the rows, using CountRising
 * both for the rows and for the columns within each.
 */
#include "components/common/input_values.h"

#include "hvml/regions.h"
#include "support/byte_reader.h"

namespace hvml::inputs {
namespace {

/// Reads coordinates up to the end mark, and `readRest` after each. Answers their number, or nothing unless they rise.
template <typename ReadRest>
std::optional<int> CountRising(ByteReader& words, ReadRest readRest) {
  int count = 0;
  // Starting one below the lowest int16_t lets INT16_MIN itself pass as a first coordinate.
  for (int previous = INT16_MIN - 1;; ++count) {
    const int coordinate = words.Little<int16_t>();
    if (!words.Ok() || coordinate <= previous) return std::nullopt;
    if (coordinate == kRegionEndMark) return count;
    if (!readRest()) return std::nullopt;
    previous = coordinate;
  }
}

bool AreScanLines(ByteReader words) {
  const auto readColumns = [&] {
    const std::optional<int> columns = CountRising(words, [] { return true; });
    // Columns come in pairs: 10, 20 and the end mark pass, 10, 20, 30 and the end mark do not.
    return columns && *columns % 2 == 0;
  };
  return CountRising(words, readColumns) && words.AtEnd();
}

}  // namespace

Result<ByteView> ReadRegion(ByteView data) {
  const RegionRecord header = TRY(ReadValue<RegionRecord>(data));
  if (header.size < sizeof header || header.size > data.size()) return Error::kBadParameter;

  const ByteView region = data.first(header.size);
  const ByteView lines = region.subspan(sizeof header);
  if (!lines.empty() && !AreScanLines(lines)) return Error::kBadParameter;
  return region;
}

}  // namespace hvml::inputs
