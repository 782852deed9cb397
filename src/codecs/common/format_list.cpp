/*
 * Builds a list of pixel formats in order of preference, where the family methods put the caller's
 * choice first and AppendFamily adds its relatives without repeating it.
 */
#include "codecs/common/format_list.h"

#include <cassert>

namespace hvml::codecs {

using enum PixelFormat;

FormatList& FormatList::Append(std::initializer_list<PixelFormat> formats) {
  // The array has one element more than kCapacity, so the zero that ends the codes remains even
  // when the list is full.
  assert(count_ + formats.size() <= kCapacity);
  for (const PixelFormat format : formats) codes_[count_++] = format;
  return *this;
}

FormatList& FormatList::Append16Family(PixelFormat first) { return AppendFamily({kL555, kL565, kB555}, first); }
FormatList& FormatList::Append24Family(PixelFormat first) { return AppendFamily({kRgb, kBgr}, first); }
FormatList& FormatList::Append32Family(PixelFormat first) { return AppendFamily({kBgra, kArgb, kAbgr, kRgba}, first); }

FormatList& FormatList::AppendFamily(std::initializer_list<PixelFormat> family, PixelFormat first) {
  if (first == kNone) return Append(family);
  Append({first});
  if (std::ranges::find(family, first) == family.end()) return *this;
  for (const PixelFormat format : family) {
    if (format != first) Append({format});
  }
  return *this;
}

}  // namespace hvml::codecs
