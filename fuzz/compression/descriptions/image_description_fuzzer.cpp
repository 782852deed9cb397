// The input is an image description. All that is found in it must lie inside it, and the ways of finding must agree.
#include <cstdlib>
#include <set>

#include "compression/descriptions/description_view.h"

namespace hvml::compression {
namespace {

void Expect(bool holds) {
  if (!holds) std::abort();
}

void Survey(const DescriptionView& view, size_t blockBytes) {
  Expect(view.Size() <= blockBytes && view.ExtensionsEnd() <= view.Size());
  Expect(HaveSameEncoding(view, view));

  std::set<FourCc> types;
  size_t end = view.ExtensionsStart();
  const int32_t count = view.Count(kAnyExtension);
  for (int32_t index = 1; index <= count; ++index) {
    const Extension extension = view.Find(kAnyExtension, index).value();
    Expect(extension.offset == end && extension.data.size() + 8 == extension.end - extension.offset);
    end = extension.end;
    types.insert(extension.type);
  }
  Expect(end == view.ExtensionsEnd() && !view.Find(kAnyExtension, count + 1));

  // An extension of type 0 cannot be told from the end of the list.
  const bool isCutShort = types.contains(kAnyExtension);
  for (FourCc type = kAnyExtension; (type = view.TypeAfter(type)) != kAnyExtension;) Expect(types.erase(type) == 1);
  Expect(isCutShort || types.empty());
}

}  // namespace
}  // namespace hvml::compression

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (const auto view = hvml::compression::DescriptionView::Of({data, size})) hvml::compression::Survey(*view, size);
  return 0;
}
