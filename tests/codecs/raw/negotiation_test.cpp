#include "codecs/raw/negotiation.h"

#include "harness/test.h"

namespace hvml::codecs {
namespace {

using enum PixelFormat;

TEST_CASE("the raw decompressor offers what its blitters can do") {
  const struct {
    RawTask task;
    std::vector<PixelFormat> formats;
    uint32_t capabilities;
    int wantedDepth;
  } cases[] = {
      {{kArgb, kL565},
       {kL565, kL555, kB555, kBgra, kArgb, kAbgr, kRgba, kIndexed8, kIndexed4, kIndexed2, kIndexed1, kRgb, kBgr},
       0x0203AA13},
      {{kArgb, kGray2},
       {kGray2, kIndexed2, kIndexed4, kGray2, kBgra, kArgb, kAbgr, kRgba, kL555, kL565, kB555, kRgb, kBgr, kIndexed1},
       0x0203AA13},
      {{kArgb, kRgba, false, kModeAlphaWhite},
       {kRgba, kBgra, kArgb, kAbgr, kL555, kL565, kB555, kIndexed8, kIndexed4, kIndexed2, kIndexed1, kRgb, kBgr},
       0x00400A10,
       8},
      {{kAbgr, kL565, false, kModeAlphaOpColor | kModeDitherFlag}, {kAbgr}, 0x00400A10, 32},
      // The imaging layer cannot blend, so a destination without alpha blitters takes a buffer that has them.
      {{kArgb, kRgb, false, kModeAlphaStraight}, {kBgra, kArgb, kAbgr, kRgba}, 0x00400A10, 8},
      {{kRgb, kIndexed8, false, kModeCopy, true, true},
       {kIndexed8, kBgra, kArgb, kAbgr, kRgba, kL555, kL565, kB555, kIndexed8},
       0x0203AA0B},
      {{kRgb, kIndexed8, true, kModeAlphaStraight, true, false},
       {kBgra, kArgb, kAbgr, kRgba, kL555, kL565, kB555},
       0x0203AA09},
      {{kL555, kBgra, false, kModeCopy, true, true}, {kBgra, kL555, kL565, kB555}, 0x0203AA0B},
      {{kIndexed4, kIndexed8, false, kModeCopy, true, true}, {kBgra, kArgb, kAbgr, kRgba}, 0x0203AA13},
  };
  for (const auto& c : cases) {
    CAPTURE(&c - cases);
    const RawOffer offer = NegotiateRaw(c.task, 0);
    CHECK(std::ranges::equal(offer.formats.Formats(), c.formats));
    CHECK(offer.capabilities == c.capabilities);
    CHECK(offer.wantedDepth == c.wantedDepth);
  }
}

}  // namespace
}  // namespace hvml::codecs
