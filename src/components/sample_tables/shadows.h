// Changes to the shadow pairs, and the shadow list. Sample 0 stands for none.
#pragma once

#include "components/sample_tables/sample_layout.h"
#include "support/result.h"

namespace hvml::samples {

Error SetShadowPair(SampleLayout& layout, ShadowPair pair);

/// Refuses a shadow that the list has already.
Error SetListedShadow(SampleLayout& layout, int32_t sample, int32_t shadow);
Result<int32_t> GetListedShadow(const SampleLayout& layout, int32_t sample);
/// The first sample that has this shadow.
Result<int32_t> FindListedShadow(const SampleLayout& layout, int32_t shadow);

}  // namespace hvml::samples
