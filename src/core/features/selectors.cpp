#include "core/dispatch/serve.h"
#include "core/features/features.h"

namespace hvml {
namespace {

constexpr Row kRows[] = {
    Serve<GetSelectorValue, core::GetSelectorValue>,         Serve<NewSelectorValue, core::NewSelectorValue>,
    Serve<ReplaceSelectorValue, core::ReplaceSelectorValue>, Serve<SetSelectorValue, core::SetSelectorValue>,
    Serve<DeleteSelectorValue, core::DeleteSelectorValue>,
};

}  // namespace

extern constexpr SelectorGroup kFeatureSelectors = kRows;

}  // namespace hvml
