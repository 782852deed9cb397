#include "core/dispatch/serve.h"
#include "toolbox/controls/controls.h"

namespace hvml {
namespace {

using Record = ControlDescription;

template <auto kField>
auto Read(ControlHandle control) {
  using Value = std::remove_cvref_t<decltype((*control)->*kField)>;
  return control ? Value{(*control)->*kField} : Value{};
}

template <auto kField, typename Value>
Value Store(ControlHandle control, Value value) {
  if (!control) return {};
  (*control)->*kField = value;
  return value;
}

constexpr Row kRows[] = {
    Serve<MakeControl, controls::MakeControl>,
    Serve<DestroyControl, controls::DestroyControl>,
    Serve<DestroyWindowControls, controls::DestroyWindowControls>,
    Serve<RegisterControlDefinition, controls::RegisterControlDefinition>,

    Serve<RevealControl, controls::RevealControl>,
    Serve<ConcealControl, controls::ConcealControl>,
    Serve<PaintWindowControls, controls::PaintWindowControls>,
    Serve<PaintOneControl, controls::PaintOneControl>,
    Serve<PaintControlsInRegion, controls::PaintControlsInRegion>,
    Serve<ChangeControlHighlight, controls::ChangeControlHighlight>,
    Serve<RelocateControl, controls::RelocateControl>,
    Serve<ResizeControl, controls::ResizeControl>,

    Serve<TrackClickInControl, controls::TrackClickInControl>,
    Serve<FindControlAtPoint, controls::FindControlAtPoint>,
    Serve<FindControlForHostWindow, controls::FindControlForHostWindow>,

    Serve<ChangeControlTitle, controls::ChangeControlTitle>,
    Serve<ReadControlTitle, controls::ReadControlTitle>,
    Serve<ChangeControlValue, controls::ChangeControlValue>,
    Serve<ReadControlValue, Read<&Record::value>>,
    Serve<ChangeControlMinimum, controls::ChangeControlMinimum>,
    Serve<ReadControlMinimum, Read<&Record::minimum>>,
    Serve<ChangeControlMaximum, controls::ChangeControlMaximum>,
    Serve<ReadControlMaximum, Read<&Record::maximum>>,
    Serve<StoreControlAction, Store<&Record::action, void*>>,
    Serve<ReadControlAction, Read<&Record::action>>,
    Serve<StoreControlRefValue, Store<&Record::reference, int32_t>>,
    Serve<ReadControlRefValue, Read<&Record::reference>>,
    Serve<ReadControlComponent, Read<&Record::component>>,
};

}  // namespace

extern constexpr SelectorGroup kControlSelectors = kRows;

}  // namespace hvml
