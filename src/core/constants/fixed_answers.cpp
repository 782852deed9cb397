// The calls whose answers are fixed, but not simply zero.
#include "hvml/fixed_answers.h"
#include "core/dispatch/serve.h"
#include "hvml/drag_and_drop.h"
#include "hvml/text_fitting.h"

namespace hvml {
namespace {

struct ScriptValue {
  int16_t selector;
  int32_t value;
};

constexpr int32_t kScriptFontAndSize = 0x30009;

constexpr ScriptValue kSystemScriptValues[] = {{0, 0x0750}, {4, 1}, {34, 0x199}};
constexpr ScriptValue kScriptValues[] = {
    {12, 3},
    {14, 3},
    {40, "ZSYS"_cc},
    {80, kScriptFontAndSize},
    {82, kScriptFontAndSize},
    {84, kScriptFontAndSize},
    {86, kScriptFontAndSize},
    {88, kScriptFontAndSize},
    {90, 7},
};

// A selector that is not in the table gives 0, so a caller cannot tell it from a stored zero: 4 in
// the system table gives 1, and 5 gives 0.
int32_t LookUp(std::span<const ScriptValue> values, int16_t selector) {
  const auto found = std::ranges::find(values, selector, &ScriptValue::selector);
  return found == values.end() ? 0 : found->value;
}

int32_t ValueOfSystem(int16_t selector) { return LookUp(kSystemScriptValues, selector); }
// The first argument, the script, is ignored, so each script answers alike.
int32_t ValueOfScript(int16_t, int16_t selector) { return LookUp(kScriptValues, selector); }

// The shift keeps the sign: 0xFFFE0003 gives -2 here and 3 from LowHalf.
int16_t HighHalf(int32_t word) { return static_cast<int16_t>(word >> 16); }
int16_t LowHalf(int32_t word) { return static_cast<int16_t>(word); }
void StoreZero(Word, int16_t* result) { *result = 0; }

// Serve rows run the function named second; Answer rows need none, as the answer stands in the
// row.
constexpr Row kRows[] = {
    Serve<GetSystemScriptValue, ValueOfSystem>,
    Serve<GetScriptValue, ValueOfScript>,
    Serve<HighHalfOfWord, HighHalf>,
    Serve<LowHalfOfWord, LowHalf>,
    Serve<StoreZeroResult, StoreZero>,
    Answer<IsBindingModeZero, true>,
    Answer<HasMouseMovedFrom, false>,
};

}  // namespace

extern constexpr SelectorGroup kFixedAnswerSelectors = kRows;

}  // namespace hvml
