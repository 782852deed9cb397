#include "core/features/features.h"

#include "core/critical_section.h"
#include "core/low_memory/low_memory.h"
#include "support/buffer.h"
#include "support/result.h"

namespace hvml::core {
namespace {

struct Feature {
  FourCc selector;
  int32_t value;
};

constexpr Feature kBuiltInFeatures[] = {
    {"os  "_cc, 0x30},   {"hvrs"_cc, 0}, {"hvim"_cc, 0x03000000}, {"evnt"_cc, 0}, {"help"_cc, 0},      {"fold"_cc, 0},
    {"sysv"_cc, 0x0750}, {"rsrw"_cc, 1}, {"rs  "_cc, 0x200},      {"addr"_cc, 1}, {"snd "_cc, 0x1DBF}, {"ditl"_cc, 1},
    {"xlat"_cc, 0},      {"stdf"_cc, 1}, {"snhw"_cc, "wavo"_cc},  {"sysa"_cc, 4}, {"scri"_cc, 0x0750},
};

/// Sorted by selector.
Buffer<Feature> gFeatures;
/// Task routines ask for, make and change features without the API lock.
CriticalSection gFeaturesGuard;
using Guard = CriticalSection::Guard;

Feature* PlaceOf(FourCc selector) { return std::ranges::lower_bound(gFeatures, selector, {}, &Feature::selector); }

Feature* Find(FourCc selector) {
  Feature* place = PlaceOf(selector);
  return place != gFeatures.end() && place->selector == selector ? place : nullptr;
}

}  // namespace

Error RegisterBuiltInSelectors() {
  Guard guard(gFeaturesGuard);
  gFeatures.Clear();
  gLowMemory.extensionGlobals->featureRegistry = &gFeatures;
  for (const auto [selector, value] : kBuiltInFeatures) TRY(NewSelectorValue(selector, value));
  return Error::kNone;
}

void DisposeSelectorRegistry() {
  Guard guard(gFeaturesGuard);
  gFeatures = {};
  gLowMemory.extensionGlobals->featureRegistry = nullptr;
}

Error GetSelectorValue(FourCc selector, int32_t* value) {
  Guard guard(gFeaturesGuard);
  const Feature* feature = Find(selector);
  *value = feature ? feature->value : 0;
  return feature ? Error::kNone : Error::kUnknownFeature;
}

Error NewSelectorValue(FourCc selector, int32_t value) {
  Guard guard(gFeaturesGuard);
  if (Find(selector)) return Error::kDuplicateFeature;
  const size_t index = PlaceOf(selector) - gFeatures.begin();
  return gFeatures.Insert(index, {selector, value}) ? Error::kNone : Error::kOutOfMemory;
}

Error ReplaceSelectorValue(FourCc selector, int32_t value) {
  Guard guard(gFeaturesGuard);
  Feature* feature = Find(selector);
  if (!feature) return Error::kUnknownFeature;
  feature->value = value;
  return Error::kNone;
}

Error SetSelectorValue(FourCc selector, int32_t value) {
  Guard guard(gFeaturesGuard);
  return Find(selector) ? ReplaceSelectorValue(selector, value) : NewSelectorValue(selector, value);
}

Error DeleteSelectorValue(FourCc selector) {
  Guard guard(gFeaturesGuard);
  const Feature* feature = Find(selector);
  if (!feature) return Error::kUnknownFeature;
  gFeatures.Erase(feature - gFeatures.begin());
  return Error::kNone;
}

}  // namespace hvml::core
