// The controls whose windows are blank, and drawn on by the toolbox or the host: icons, pictures, user items and
// controls with a definition routine.
#include "hvml/pictures.h"
#include "hvml/resources.h"
#include "imaging/scopes.h"
#include "toolbox/controls/native_control.h"

namespace hvml::controls {
namespace {

using namespace control_component;

constexpr ChildStyle kBlankStatic = {"STATIC", SS_SIMPLE};

/// A `Control` has Paint, and Click if it takes clicks.
template <typename Control>
struct DrawnControl : NativeControl {
  // The window is still hidden when the hook goes on, and HandOver shows it only later, so its
  // first WM_PAINT already reaches Paint.
  Error MakeBlankWindow(ControlHandle handle, const ChildStyle& style) {
    TRY(MakeWindow(handle, {style}));
    hook.Attach<&DrawnControl::OnMessage>(window, this);
    return Error::kNone;
  }

  // An empty answer leaves the message to the window's own procedure.
  Answer OnMessage(const Message& message) const {
    const Control& kind = static_cast<const Control&>(*this);
    // Claims that the background is erased without touching it, so what lies under the control
    // stays until Paint draws over it.
    if (message.kind == WM_ERASEBKGND) return true;
    if (message.kind == WM_PAINT) {
      // Needed even for the kinds that ignore the context and draw through the current port: a
      // window whose paint area is not validated gets WM_PAINT again and again.
      const PaintScope paint(window);
      const PortScope port(OwnerPort());
      kind.Paint(paint.Context());
      return 0;
    }
    // Compiled only for a kind that has Click. Icon has none, so its mouse messages go the usual
    // way of a static window.
    if constexpr (requires { kind.Click(message); }) {
      // A plain static window calls itself transparent to the mouse, and the click would go to the
      // window beneath. This answer brings WM_LBUTTONDOWN here.
      if (message.kind == WM_NCHITTEST) return HTCLIENT;
      if (message.kind == WM_LBUTTONDOWN) {
        if (MayActOnClick(message)) kind.Click(message);
        return 0;
      }
    }
    return std::nullopt;
  }

  /// As a button would.
  void ReportClick() const {
    // Outside a modal loop the dialog's event routine hears of the click, and may close the dialog.
    const OwnerPortScope port(Record().owner);
    // A wParam of 0 reads as BN_CLICKED from a control with id 0, so the receiver has to tell the
    // control by its window in lParam. Sending, not posting, keeps the port scope open until the
    // host's routine is done.
    SendMessageA(GetParent(window), WM_COMMAND, 0, reinterpret_cast<LPARAM>(window));
  }
};

struct Icon : DrawnControl<Icon> {
  Error Create(ControlHandle handle) {
    // The record's maximum carries the icon's number, not the end of a range.
    number = (*handle)->maximum;
    TRY(MakeBlankWindow(handle, kBlankStatic));
    return HandOver();
  }

  void Paint(HDC context) const {
    // Also bounds the index into `names`, whose order must match the icon constants. Another
    // number leaves the control blank.
    if (number < kStopIcon || number > kCautionIcon) return;
    const LPCSTR names[] = {IDI_HAND, IDI_ASTERISK, IDI_EXCLAMATION};
    DrawIcon(context, 0, 0, LoadIconA(nullptr, names[number]));
  }

  int16_t number = 0;
};

struct Picture : DrawnControl<Picture> {
  Error Create(ControlHandle handle) {
    id = (*handle)->maximum;
    TRY(MakeBlankWindow(handle, kBlankStatic));
    return HandOver();
  }

  void Paint(HDC) const {
    // Loaded for each painting and released at its end; between paintings only the id is kept.
    const Owned<PictureHandle, FreeResourceHandle> picture(LoadPictureResource(id));
    // Frame() reads from the record, so a handle with too few bytes for one is not drawn.
    if (BytesOf(picture.Get()).size() < sizeof(PictureRecord)) return;
    const Rect frame = (*picture.Get())->Frame();
    // Moves the picture to the control's corner and keeps its own size; the control's width and
    // height play no part. A frame at left 10, top 20 in a control at left 100, top 50 moves by 90
    // and 30.
    const Rect placed = Offset(frame, Record().rect.left - frame.left, Record().rect.top - frame.top);
    PlayPicture(picture.Get(), &placed);
  }

  void Click(const Message&) const { ReportClick(); }

  int16_t id = 0;
};

struct UserItem : DrawnControl<UserItem> {
  Error Create(ControlHandle handle) {
    // The extended style has the siblings beneath painted before this window, so the item's
    // drawing comes out on top of them.
    constexpr ChildStyle kStyle = {.className = "USERITEM", .extendedStyle = WS_EX_TRANSPARENT};
    RegisterPlainClass(kStyle.className, StockBrush(LTGRAY_BRUSH));
    TRY(MakeBlankWindow(handle, kStyle));
    return HandOver();
  }

  // Only stores the two; nothing is repainted. Until a routine is set, Paint draws nothing.
  Error StoreRoutine(int16_t number, UserItemRoutine* routine) {
    item = number;
    draw = routine;
    return Error::kNone;
  }

  void Paint(HDC) const {
    if (draw) draw(Record().owner, item);
  }

  void Click(const Message&) const { ReportClick(); }

  UserItemRoutine* draw = nullptr;
  int16_t item = 0;
};

struct DefinedControl : DrawnControl<DefinedControl> {
  Error Create(ControlHandle handle) {
    constexpr ChildStyle kStyle = {"CDEF"};
    RegisterPlainClass(kStyle.className, StockBrush(LTGRAY_BRUSH));
    TRY(MakeBlankWindow(handle, kStyle));
    // Copied once, so a change of the record's definition after this does not reach the control.
    definition = reinterpret_cast<ControlDefinition*>(Record().definition);
    // The mask yields a remainder only if the count of variations is a power of two. With 16 of
    // them, a procId of 35 would give variation 3.
    variation = Record().procId & (kControlVariations - 1);
    // Comes after the two fields that Tell passes on, and before HandOver, so that the routine can
    // set itself up before it is asked to draw.
    Tell(kInitControlMessage, 0);
    return HandOver();
  }

  Error ShowValue(ControlHandle) const {
    // Asks for the indicator alone, where Paint passes 0. A hidden control needs no drawing now,
    // as it is painted when it is shown.
    if (IsWindowVisible(window)) Tell(kDrawControlMessage, kControlIndicator);
    return Error::kNone;
  }

  // Has the routine describe its body and its indicator as regions, and lets it track only if the
  // point lies in one of them. Without room for both regions the click is dropped, and that is not
  // reported as an error.
  Error Track(ControlHandle, Point local, void*) const {
    const OwnedRegion body(AllocEmptyRegion());
    const OwnedRegion indicator(AllocEmptyRegion());
    if (!body || !indicator) return Error::kNone;
    Tell(kControlRegionMessage, ToWords(body.Get()));
    Tell(kIndicatorRegionMessage, ToWords(indicator.Get()));
    if (IsPointInRegion(local, body.Get()) || IsPointInRegion(local, indicator.Get())) Tell(kTrackControlMessage, 1);
    return Error::kNone;
  }

  void Paint(HDC) const { Tell(kDrawControlMessage, 0); }

  void Click(const Message& click) const {
    // Must come before the conversion below, which works with the current port.
    const PortScope port(OwnerPort());
    Point where = click.WhereOnScreen();
    GlobalPointToPort(&where);
    Track(control, where, nullptr);
  }

  void Tell(ControlMessage message, Word parameter) const {
    const PortScope port(OwnerPort());
    if (definition) definition(variation, control, message, parameter);
  }

  ControlDefinition* definition = nullptr;
  int16_t variation = 0;
};

constexpr auto kIconRows = ControlRows<Icon>();
constexpr auto kPictureRows = ControlRows<Picture>();
// SetUserRoutine is an optional call, so without this row DispatchControl would refuse it.
constexpr auto kUserItemRows = ControlRows<UserItem>(Serves<SetUserRoutine, &UserItem::StoreRoutine>);
constexpr auto kDefinedRows = ControlRows<DefinedControl>(Serves<ValueChanged, &DefinedControl::ShowValue>,
                                                          Serves<TrackClick, &DefinedControl::Track>);

}  // namespace

// Icons and pictures name no inherited calls, so an optional selector without a row ends in
// kBadSelector and does not reach the base. User items and defined controls let the two filter
// calls through.
extern "C" int32_t Icon_ComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return DispatchControl<kIconRows>(block, storage);
}

extern "C" int32_t PICTControl_ComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return DispatchControl<kPictureRows>(block, storage);
}

extern "C" int32_t UserItem_ComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return DispatchControl<kUserItemRows, SetFilter, GetFilter>(block, storage);
}

extern "C" int32_t CDEF_ComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return DispatchControl<kDefinedRows, SetFilter, GetFilter>(block, storage);
}

}  // namespace hvml::controls
