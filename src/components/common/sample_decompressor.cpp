/*
 * Opens a decompressor for a subtype and expands samples into new handles with it. Open has to
 * come before Decompress for any sample that is not empty.
 */
#include "components/common/sample_decompressor.h"

#include "components/common/atom_samples.h"
#include "hvml/data_codecs.h"

namespace hvml::atom_samples {

Error SampleDecompressor::Open(FourCc subtype) {
  // Matching subtype_ alone would not do, because it is set before the open is known to have
  // worked.
  if (instance_ && subtype == subtype_) return Error::kNone;
  subtype_ = subtype;
  return OpenFirstWorkingComponentOfType(kDataDecompressorType, subtype, instance_.Out());
}

Result<OwnedHandle> SampleDecompressor::Decompress(ByteView sample) const {
  CompressedSample compressed = {};
  // An empty sample has no header to read; wholeSize stays 0.
  if (!sample.empty()) compressed = TRY(ReadCompressed(sample));
  OwnedHandle whole(AllocateClearedHandle(compressed.wholeSize));
  if (!whole) return Error::kOutOfMemory;
  if (sample.empty()) return whole;

  const HandleLock lock(whole.Get());
  const Error error = data_codec::Decompress(instance_.Get(), compressed.bytes.data(), compressed.bytes.size(),
                                             whole.Get().Data(), compressed.wholeSize);
  if (Failed(error)) return error;
  return whole;
}

}  // namespace hvml::atom_samples
