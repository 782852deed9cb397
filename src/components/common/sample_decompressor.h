#pragma once

#include "core/handles.h"
#include "hvml/components.h"
#include "support/result.h"

namespace hvml::atom_samples {

/// A data decompressor, kept open for as long as samples need the same one.
class SampleDecompressor {
 public:
  Error Open(FourCc subtype);

  /// A new handle with what a compressed sample holds. An empty sample stays empty.
  Result<OwnedHandle> Decompress(ByteView sample) const;

 private:
  FourCc subtype_ = 0;
  Owned<ComponentInstance, CloseInstance> instance_;
};

}  // namespace hvml::atom_samples
