#include "toolbox/controls/controls.h"

#include <map>
#include <string>

#include "core/windows/window_list.h"
#include "hvml/components.h"
#include "imaging/scopes.h"
#include "toolbox/controls/child_windows.h"

namespace hvml::controls {
namespace {

namespace component = control_component;

constexpr Flag kShown = 255;

std::map<uint16_t, ControlDefinition*> gDefinitions;

struct Implementation {
  FourCc subtype;
  ControlDefinition* definition = nullptr;
};

std::optional<Implementation> ButtonFor(int variation) {
  constexpr int kUseWindowFont = 8;
  switch (variation & ~kUseWindowFont) {
    case kPushButtonControl: return Implementation{"butn"_cc};
    case kCheckBoxControl: return Implementation{"chec"_cc};
    case kRadioButtonControl: return Implementation{"radi"_cc};
    default: return std::nullopt;
  }
}

std::optional<Implementation> ImplementationFor(int16_t procId) {
  const int family = procId & -kControlVariations;
  switch (family) {
    case kPushButtonControl: return ButtonFor(procId);
    case kScrollBarControl: return Implementation{"scro"_cc};
    case kStaticTextControl: return Implementation{"stx "_cc};
    case kEditTextControl: return Implementation{"edit"_cc};
    case kIconControl: return Implementation{"icon"_cc};
    case kUserItemControl: return Implementation{"user"_cc};
    case kPictureControl: return Implementation{"pict"_cc};
    case kPopupMenuControl:
    case kOtherPopupMenuControl: return Implementation{"popu"_cc};
  }
  const auto custom = gDefinitions.find(static_cast<uint16_t>(family / kControlVariations));
  return custom == gDefinitions.end() ? Implementation{kAnySubtype} : Implementation{"cdef"_cc, custom->second};
}

std::string TitleForHost(std::string_view title) {
  constexpr char kTradeMark = '\xAA', kEllipsis = '\xC9', kOpenQuote = '\xD2', kCloseQuote = '\xD3',
                 kApostrophe = '\xD5';
  std::string converted;
  for (const char character : title) {
    switch (character) {
      case '\r': converted += '\n'; break;
      case '&': converted += "&&"; break;
      case kEllipsis: converted += "..."; break;
      case kOpenQuote:
      case kCloseQuote: converted += '"'; break;
      case kApostrophe: converted += '\''; break;
      case kTradeMark: break;
      default: converted += character;
    }
  }
  return converted;
}

ControlHandle FirstControlOf(ToolboxWindow window) { return window ? window->firstControl : nullptr; }

template <typename Predicate>
ControlHandle FindControl(ToolboxWindow window, Predicate matches) {
  ControlHandle control = FirstControlOf(window);
  while (control && !matches(**control)) control = (*control)->next;
  return control;
}

/// Makes whatever link of the window's list leads to `from` lead to `to`. The last link leads to null.
void Relink(ToolboxWindow window, ControlHandle from, ControlHandle to) {
  if (window->firstControl == from) {
    window->firstControl = to;
  } else if (const ControlHandle before =
                 FindControl(window, [&](const auto& record) { return record.next == from; })) {
    (*before)->next = to;
  }
}

void Discard(ControlHandle control) {
  Relink((*control)->owner, control, (*control)->next);
  CloseInstance((*control)->component);
  ReleaseHandle(control);
}

void InvalidateAreaOf(const ControlDescription& record) {
  if ((record.componentFlags & kControlHasNativeWindow) || !record.visible || !record.owner->visible) return;
  const PortScope port(&record.owner->port);
  InvalidateWindowRect(&record.rect);
}

/// The maximum is tested first, so that a minimum above the maximum gives the maximum.
int16_t HeldWithinBounds(const ControlDescription& record, int16_t value) {
  return value > record.maximum ? record.maximum : std::max(value, record.minimum);
}

template <typename Notice>
void ChangeBound(ControlHandle control, int16_t ControlDescription::*bound, int16_t value, Notice notice) {
  if (!control) return;
  (*control)->*bound = value;
  notice((*control)->component, control);
  const int16_t held = HeldWithinBounds(**control, (*control)->value);
  if (held == (*control)->value) return;
  (*control)->value = held;
  component::ValueChanged((*control)->component, control);
}

template <typename Notice>
void ChangeRect(ControlHandle control, const Rect& rect, Notice notice) {
  const bool wasVisible = (*control)->visible;
  ConcealControl(control);
  (*control)->rect = rect;
  notice((*control)->component, control);
  if (wasVisible) RevealControl(control);
}

}  // namespace

void StopControlManager() {
  MessageHook::DetachAll();
  gDefinitions.clear();
}

ControlHandle MakeControl(ToolboxWindow window, const Rect* rect, const PString* title, Flag visible, int16_t value,
                          int16_t minimum, int16_t maximum, int16_t procId, int32_t reference) {
  if (!window || !rect || rect->Width() < 0 || rect->Height() < 0) return nullptr;
  const std::optional<Implementation> implementation = ImplementationFor(procId);
  if (!implementation) return nullptr;

  OwnedHandleTo<ControlDescription> record(AllocateRecordHandle<ControlDescription>());
  if (!record) return nullptr;
  const ComponentInstance instance = OpenFirstWorkingComponentOrZero(kControlComponentType, implementation->subtype);
  if (instance == ComponentId::kNone) return nullptr;
  uint32_t flags = 0;
  component::GetFlags(instance, &flags);

  const ControlHandle control = record.Take();
  **control = {.owner = window,
               .rect = *rect,
               .visible = visible,
               .value = value,
               .minimum = minimum,
               .maximum = maximum,
               .definition = reinterpret_cast<void*>(implementation->definition),
               .reference = reference,
               .title = PString::From(title ? TitleForHost(title->View()) : ""),
               .procId = procId,
               .component = instance,
               .componentFlags = flags};
  Relink(window, nullptr, control);
  if (!Failed(component::Create(instance, control))) return control;
  Discard(control);
  return nullptr;
}

void DestroyControl(ControlHandle control) {
  if (!control) return;
  component::Dispose((*control)->component, control);
  InvalidateAreaOf(**control);
  Discard(control);
}

void DestroyWindowControls(ToolboxWindow window) {
  for (ControlHandle control = FirstControlOf(window); control;)
    DestroyControl(std::exchange(control, (*control)->next));
}

ControlDefinition* RegisterControlDefinition(uint16_t number, ControlDefinition* definition) {
  if (definition) {
    gDefinitions[number] = definition;
  } else {
    gDefinitions.erase(number);
  }
  return definition;
}

void RevealControl(ControlHandle control) {
  if (!control || (*control)->visible) return;
  (*control)->visible = kShown;
  component::Show((*control)->component, control);
}

void ConcealControl(ControlHandle control) {
  if (!control || !(*control)->visible) return;
  InvalidateAreaOf(**control);
  (*control)->visible = 0;
  component::Hide((*control)->component, control);
}

void PaintOneControl(ControlHandle control) {
  if (control) component::Draw((*control)->component, control);
}

void PaintWindowControls(ToolboxWindow window) {
  for (ControlHandle control = FirstControlOf(window); control; control = (*control)->next) PaintOneControl(control);
}

void PaintControlsInRegion(ToolboxWindow window, RegionHandle region) {
  if (!region) return;
  const Rect bounds = (*region)->bounds;
  for (ControlHandle control = FirstControlOf(window); control; control = (*control)->next) {
    if (Overlap((*control)->rect, bounds)) PaintOneControl(control);
  }
}

void ChangeControlHighlight(ControlHandle control, uint8_t highlight) {
  if (!control || (*control)->highlight == highlight) return;
  (*control)->highlight = highlight;
  component::HighlightChanged((*control)->component, control);
}

void RelocateControl(ControlHandle control, int16_t left, int16_t top) {
  if (!control) return;
  const Rect old = (*control)->rect;
  ChangeRect(control, Offset(old, left - old.left, top - old.top), component::Moved);
}

void ResizeControl(ControlHandle control, int16_t width, int16_t height) {
  if (!control) return;
  const Rect old = (*control)->rect;
  const Rect resized = Offset(RectOfSize(width, height), old.left, old.top);
  if (resized != old) ChangeRect(control, resized, component::Resized);
}

void ChangeControlTitle(ControlHandle control, const PString* title) {
  if (!control || !title) return;
  (*control)->title.Assign(TitleForHost(title->View()));
  component::TitleChanged((*control)->component, control);
}

void ReadControlTitle(ControlHandle control, PString* title) {
  if (title) title->Assign(control ? (*control)->title.View() : "");
}

void ChangeControlValue(ControlHandle control, int16_t value) {
  if (!control) return;
  (*control)->value = HeldWithinBounds(**control, value);
  component::ValueChanged((*control)->component, control);
}

void ChangeControlMinimum(ControlHandle control, int16_t minimum) {
  ChangeBound(control, &ControlDescription::minimum, minimum, component::MinimumChanged);
}

void ChangeControlMaximum(ControlHandle control, int16_t maximum) {
  ChangeBound(control, &ControlDescription::maximum, maximum, component::MaximumChanged);
}

int16_t TrackClickInControl(ControlHandle control, Point point, void* action) {
  component::TrackClick((*control)->component, control, point, action);
  return 0;
}

int16_t FindControlAtPoint(Point point, ToolboxWindow window, ControlHandle* found) {
  const ControlHandle control = FindControl(window, [&](const auto& record) { return Contains(record.rect, point); });
  if (!control) return 0;
  if (found) *found = control;
  return kInControl;
}

ControlHandle FindControlForHostWindow(NativeWindow native) {
  const auto isShownByIt = [&](const ControlDescription& record) {
    NativeWindow own = nullptr;
    component::GetNativeWindow(record.component, &own);
    return own && own == native;
  };
  for (const ToolboxWindow window : windows::WindowChain()) {
    if (const ControlHandle control = FindControl(window, isShownByIt)) return control;
  }
  return nullptr;
}

}  // namespace hvml::controls
