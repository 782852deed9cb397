/*
 * Keeps shadows in two forms that do not update one another: pairs sorted by sample, found by
 * binary search, and a list indexed by sample, which is scanned to get from a shadow back to its
 * sample.
 */
#include "components/sample_tables/shadows.h"

namespace hvml::samples {

Error SetShadowPair(SampleLayout& layout, ShadowPair pair) {
  Buffer<ShadowPair>& pairs = layout.shadowPairs;
  ShadowPair* place = std::ranges::lower_bound(pairs, pair.sample, {}, &ShadowPair::sample);
  if (place != pairs.end() && place->sample == pair.sample) {
    *place = pair;
    return Error::kNone;
  }
  return pairs.Insert(place - pairs.begin(), pair) ? Error::kNone : Error::kOutOfMemory;
}

Error SetListedShadow(SampleLayout& layout, int32_t sample, int32_t shadow) {
  if (!layout.HasSample(sample)) return Error::kBadSampleNumber;
  // Zero clears the entry and skips the search, which answers 0 with an error. A shadow that this
  // same sample already has is refused as well.
  if (shadow != 0 && TRY(FindListedShadow(layout, shadow)) != 0) return Error::kBadParameter;
  if (!layout.shadowList.Resize(std::max<size_t>(layout.shadowList.size(), sample))) return Error::kOutOfMemory;
  layout.shadowList[sample - 1] = shadow;
  return Error::kNone;
}

Result<int32_t> GetListedShadow(const SampleLayout& layout, int32_t sample) {
  if (!layout.HasSample(sample)) return Error::kBadSampleNumber;
  // A sample past the end of the list has no shadow.
  return std::cmp_less_equal(sample, layout.shadowList.size()) ? layout.shadowList[sample - 1] : 0;
}

Result<int32_t> FindListedShadow(const SampleLayout& layout, int32_t shadow) {
  if (shadow == 0) return Error::kBadParameter;
  const int32_t* found = std::ranges::find(layout.shadowList, shadow);
  return found != layout.shadowList.end() ? static_cast<int32_t>(found - layout.shadowList.begin() + 1) : 0;
}

}  // namespace hvml::samples
