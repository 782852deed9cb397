// What all controls that are derived from the base control share.
#pragma once

#include "hvml/component_storage.h"
#include "hvml/component_table.h"
#include "hvml/controls.h"
#include "support/result.h"
#include "toolbox/controls/child_windows.h"

namespace hvml::controls {

inline constexpr int32_t kControlComponentVersion = 0x10000;

/// The native window of one kind of control.
struct ControlLook {
  ChildStyle child;
  bool showsTitle = false;
  /// A lower control grows about its middle, in its record too.
  int minimumHeight = 0;
};

/// Makes a window's port current for a scope in which a host's routine may close that window. The port that was
/// current is put back, unless it was that window's and the window has gone, so that a closed port never comes back.
class OwnerPortScope : Pinned {
 public:
  explicit OwnerPortScope(ToolboxWindow owner);
  ~OwnerPortScope();

 private:
  ToolboxWindow owner_;
  DrawingPort* saved_;
};

struct NativeControl : DerivedStorage {
  static constexpr FourCc kBase = "ctrl"_cc;

  /// Makes `window`, hidden.
  Error MakeWindow(ControlHandle handle, const ControlLook& look);
  /// Shows the window if the control is visible, and gives it to the base.
  Error HandOver() const;
  Error Dispose(ControlHandle handle);

  /// Whether the control's filter lets it act.
  bool MayAct(EventKind kind, uint32_t message, Point global) const;
  bool MayActOnClick(const Message& click) const;

  ControlDescription& Record() const { return **control; }
  HWND OwnerWindow() const { return NativeHandleFromWindow(Record().owner); }
  ColorDrawingPort* OwnerPort() const { return &Record().owner->port; }

  ControlHandle control = nullptr;
  HWND window = nullptr;
  MessageHook hook;
};

template <typename Control>
Error OpenControl(ComponentInstance self) {
  Control* control = NewStorage<Control>(self);
  if (!control) return Error::kOutOfMemory;
  return Failed(control->OpenDelegate(kControlComponentType, Control::kBase)) ? Error::kComponentNotCaptured
                                                                              : Error::kNone;
}

/// The rows that every kind has, and its own.
template <typename Control>
constexpr auto ControlRows(auto... own) {
  return std::array<ComponentRow<Control>, 5 + sizeof...(own)>{
      Serves<ComponentOpen, OpenControl<Control>>,           Serves<ComponentClose, CloseStorage<Control>>,
      Answers<ComponentVersion, kControlComponentVersion>,   Serves<control_component::Create, &Control::Create>,
      Serves<control_component::Dispose, &Control::Dispose>, own...,
  };
}

/// Whether a selector concerns only some kinds, so that the others keep it from their base.
constexpr bool IsOptional(int16_t selector) {
  using namespace control_component;
  return selector == ComponentSetTarget.kSelector || selector == SetNativeWindow.kSelector ||
         (selector >= HasFocus.kSelector && selector <= SetUserRoutine.kSelector);
}

/// `kInherited` are the optional calls that this kind leaves to its base.
template <const auto& kRows, auto... kInherited>
int32_t DispatchControl(const ComponentCallBlock* block, void* storage) {
  const int16_t selector = block->selector;
  const bool isOwn = std::ranges::any_of(kRows, [&](const auto& row) { return row.selector == selector; });
  const bool isInherited = (false || ... || (selector == kInherited.kSelector));
  if (IsOptional(selector) && !isOwn && !isInherited) return Widen(Error::kBadSelector);
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml::controls
