/*
 * Connects the string and text calls to the functions that serve them. Most rows lead straight to
 * the core; the truncation, line-break, word and cancel-key calls pass through small adapters
 * first. These supply the measuring function, turn pointer and length pairs into views, and write
 * results back through the caller's pointers.
 */
#include "core/dispatch/serve.h"
#include "core/text/strings.h"
#include "core/text/text_fitting.h"
#include "core/text/text_handles.h"
#include "hvml/dialogs.h"
#include "hvml/text.h"
#include "support/checked.h"
#include "support/fixed_point.h"

namespace hvml {
namespace {

// The measuring call takes a 16-bit count, so a text longer than 32767 characters is measured by
// its first 32767.
int MeasureInPort(std::string_view text) { return MeasureTextWidth(text.data(), 0, Saturate<int16_t>(text.size())); }

// A negative length means an empty text; cast as it is, it would become a huge size.
std::string_view Counted(const char* text, int32_t length) { return {text, static_cast<size_t>(std::max(length, 0))}; }

// The type of the length sets the limit: an unsigned byte allows 255 characters, an int16_t 32767.
// Answers 1 when the core gives a new length; otherwise answers 0 and leaves the length as it was.
template <typename Length>
int16_t Truncate(int16_t width, char* text, Length* length, int16_t mode) {
  // The caller vouches for the room that the dots need, as far as its length can count.
  const std::span room(text, std::numeric_limits<Length>::max());
  const auto shortened = core::TruncateWithDots(MeasureInPort, width, room, std::max<int>(*length, 0), mode);
  if (shortened) *length = static_cast<Length>(*shortened);
  return shortened.has_value();
}

int16_t TruncateString(int16_t width, PString* string, int16_t mode) {
  return Truncate(width, string->text, &string->length, mode);
}

// Both width and offset go in as well as out: the search reads them before they are overwritten.
// On return, width is what the line has left: 100 units with 60 used become 40, and an overfull
// line leaves 0.
TextBreak BreakText(const char* text, int32_t length, int32_t start, int32_t end, int32_t, Fixed* width,
                    int32_t* offset) {
  const std::string_view all = Counted(text, length);
  const core::LineBreak found = core::FindLineBreak(MeasureInPort, all, start, end, *width, *offset);
  *offset = found.offset;
  // A negative width, or any width with an empty text, goes back unchanged.
  if (*width >= 0 && !all.empty()) {
    // substr throws when its start lies beyond the text, so the start is clamped first.
    const int32_t from = std::clamp<int32_t>(start, 0, all.size());
    // A break before the start gives a count of 0; a negative count would turn into a huge one and
    // measure the whole rest.
    const int32_t used = MeasureInPort(all.substr(from, std::max(found.offset - from, 0)));
    *width = std::max(*width - math::LongToFixed(used), 0);
  }
  return found.kind;
}

// The core needs just the text and the offset; the three unnamed arguments are ignored.
void FindWord(const char* text, int16_t length, int16_t offset, Word, Word, WordBounds* bounds, Word) {
  *bounds = core::WordAround(Counted(text, length), offset);
}

bool IsCancelKey(const InputEvent* event) { return IsCancelKeyEvent(event); }
bool FindCancelKey(InputEvent* event) { return FindQueuedCancelKey(event); }

// Names without core:: on the right are the adapters above.
constexpr Row kRows[] = {
    Serve<CToPStringInPlace, core::CToPStringInPlace>,
    Serve<PStringToCInPlace, core::PStringToCInPlace>,
    Serve<FixPStringLiteral, core::FixPStringLiteral>,
    Serve<LowercaseAsciiText, core::LowercaseAsciiText>,
    Serve<NumberToPString, core::NumberToPString>,
    Serve<PStringToNumber, core::PStringToNumber>,
    Serve<ExtendedToDecimalString, core::ExtendedToDecimalString>,

    Serve<EqualPStringsWithCaseFlag, core::EqualPStringsWithCaseFlag>,
    Serve<EqualPStrings, core::EqualPStrings>,
    Serve<EqualBytesIgnoringCase, core::EqualBytesIgnoringCase>,
    Serve<ComparePStrings, core::ComparePStrings>,
    Serve<ComparePStringsExact, core::ComparePStringsExact>,
    Serve<ComparePStringText, core::ComparePStringText>,
    Serve<ComparePackedLengthText, core::ComparePackedLengthText>,

    Serve<NewHandleFromString, core::NewHandleFromString>,
    Serve<GetStringResource, core::GetStringResource>,
    Serve<GetIndexedString, core::GetIndexedString>,
    Serve<ReplaceBytesInHandle, core::ReplaceBytesInHandle>,

    Serve<TruncateTextWithDots, Truncate>,
    Serve<TruncatePStringWithDots, TruncateString>,
    Serve<FindTextBreak, BreakText>,
    Serve<FindWordBounds, FindWord>,

    Serve<CancelKeyEventEntry, IsCancelKey>,
    Serve<FindQueuedCancelKeyEntry, FindCancelKey>,
};

}  // namespace

extern constexpr SelectorGroup kStringSelectors = kRows;

}  // namespace hvml
