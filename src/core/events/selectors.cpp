#include "core/dispatch/serve.h"
#include "core/events/calls.h"
#include "core/low_memory/low_memory.h"
#include "hvml/library.h"

namespace hvml {
namespace {

uint32_t CaretBlinkTicks() { return gLowMemory.caretBlinkTicks; }
uint32_t DoubleClickTicks() { return gLowMemory.doubleClickTicks; }
void YieldOnce() { YieldToSystem(); }

constexpr Wrapper kWaiting = Wrapper::kLockedAfterYield;

constexpr Row kRows[] = {
    Serve<GetMousePosition, events::GetMousePosition>,
    Serve<IsMouseButtonDown, events::IsMouseButtonDown>,
    Serve<IsButtonDownNow, events::IsButtonDownNow>,
    Answer<IsButtonStillDown>,
    Serve<ReadKeyboardMap, events::ReadKeyboardMap>,

    Serve<CurrentTicks, core::UpdateTickCount>,
    Serve<GetCaretBlinkInterval, CaretBlinkTicks>,
    Serve<GetDoubleClickInterval, DoubleClickTicks>,
    Serve<DoubleClickTicksEntry, DoubleClickTicks>,

    Serve<PostInputEvent, events::PostInputEvent>,
    Serve<PostInputEventNoResult, events::PostInputEventNoResult>,
    Serve<GetNextInputEvent, events::GetNextInputEvent>,
    Serve<GetNextInputEvent_Sel17, events::GetNextInputEvent>,
    Serve<PeekNextInputEvent, events::PeekNextInputEvent>,
    Serve<WaitForInputEvent, events::WaitForInputEvent, kWaiting>,
    Serve<IsInputEventAvailable, events::IsInputEventAvailable, kWaiting>,
    Serve<YieldFromEventManager, YieldOnce, kWaiting>,
    Serve<FlushInputEvents, events::FlushInputEvents>,
    Serve<GetEventQueueHeaderCopy, events::GetEventQueueHeaderCopy>,

    Answer<EventNoOpZero_Sel06>,
    Answer<SetEventManagerWord>,
    Answer<EventNoOp_Sel19>,
    Answer<EventNoOpFalse_Sel21>,

    Serve<NativeMessageToEvent, events::NativeMessageToEvent>,
    Serve<NativeMessagePartsToEvent, events::NativeMessagePartsToEvent>,
    Serve<PumpOneMessage, events::PumpOneMessage>,
};

}  // namespace

extern constexpr SelectorGroup kEventSelectors = kRows;

}  // namespace hvml
