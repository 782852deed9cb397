/*
 * Shows a menu as a pop-up in one of two forms, chosen at creation by the control's width: a combo
 * box in a container that also holds the title, or a small button that opens a native menu. The
 * menu is the source of the items' text, style and state; the combo box has only blank rows, and
 * message hooks answer its questions from the menu. A choice goes into the record's value as an
 * item number counted from 1, and the owner window hears of it through a posted WM_COMMAND.
 */
#include "toolbox/controls/popup_control.h"

#include <string>

#include "toolbox/controls/native_control.h"

namespace hvml::controls {
namespace {

namespace component = control_component;

constexpr int kWidestButtonForm = 20;
constexpr int kButtonSize = 15;
constexpr int kContainerHeight = 22;
constexpr int kRowHeight = 16;
constexpr int kGap = 4;

constexpr ChildStyle kButton = {"POPUPTRIANGLE"};
constexpr ChildStyle kContainer = {"PopUpShadow", WS_VISIBLE | WS_TABSTOP, WS_EX_TRANSPARENT};
constexpr ChildStyle kList = {
    "COMBOBOX", WS_BORDER | WS_GROUP | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS};

/// The menu that a pop-up shows; null when there is no room. Closing leaves it as it was: the pop-up puts no menu into
/// the menu list, so it takes none out; a 'MENU' resource belongs to its file, which hands the same handle to whoever
/// asks for it and frees it when it closes; and the empty menu that stands in for a missing one may have been taken
/// from the control's data word.
MenuHandle FindMenu(int16_t id) {
  constexpr int16_t kEmptyMenuId = 666;
  constexpr PString kNoTitle = {};
  if (id != 0) {
    // A resource wins over a listed menu with the same id. An id of 0 is looked up in the menu
    // list only.
    if (const MenuHandle resource = LoadMenuResource(id)) return resource;
  }
  if (const MenuHandle listed = FindMenuInMenuList(id)) return listed;
  return NewMenuRecord(kEmptyMenuId, &kNoTitle);
}

// Centres the button on the control and ignores the control's size. Between 100 and 118 the button
// starts at 109 - 7 = 102 and ends at 117.
Rect ButtonRect(const Rect& control) {
  return Offset(RectOfSize(kButtonSize, kButtonSize), (control.left + control.right) / 2 - kButtonSize / 2,
                (control.top + control.bottom) / 2 - kButtonSize / 2);
}

// Places the title in the container's coordinates, where `area` is the row that the list shares.
// The text is measured with the label's own context, so the label must exist first.
Rect TitleBox(HWND label, std::string_view title, uint8_t place, int leastWidth, const Rect& area) {
  SIZE extent = {};
  GetTextExtentPointA(windows::WindowContext(label).Get(), title.data(), title.size(), &extent);
  const int width = std::max<int>(extent.cx, leastWidth);
  const int top = area.top + (area.Height() - extent.cy) / 2;
  switch (place) {
    // Takes the band just over the area: with an area from 20 to 40 the title lies from 0 to 20.
    case kTitleAbove: return RectOf(area.top - area.Height(), area.left, area.top, area.left + width);
    // With the area's right edge at 196 and a title 60 wide, the box runs from 140 to 204.
    case kTitleOnRight: return RectOf(top, area.right - width + kGap, area.bottom, area.right + 2 * kGap);
    // On the left the width that the host gave is binding, and the measured text does not widen
    // it.
    default: return RectOf(top, area.left, area.bottom, area.left + leastWidth);
  }
}

// Gives each entry its item number as command id, so the later WM_COMMAND names the item directly.
// The caller must destroy the menu.
HMENU CreateNativeMenu(MenuHandle menu, int checkedItem) {
  const HMENU native = CreatePopupMenu();
  for (int number = 1, count = CountMenuEntries(menu); number <= count; ++number) {
    const PopupItem item = PopupItem::Of(menu, number);
    // A separator is never usable, so it gets the grey flag as well.
    const UINT flags = (item.IsSeparator() ? MF_SEPARATOR : 0) | (item.IsUsable() ? 0 : MF_GRAYED) |
                       (number == checkedItem ? MF_CHECKED : 0);
    // The copy supplies the terminator that AppendMenuA needs and a Pascal string lacks.
    AppendMenuA(native, flags, number, std::string(item.text.View()).c_str());
  }
  return native;
}

/// `window` is the list or the button; only the list has a container and a label.
class Popup : public NativeControl {
 public:
  ~Popup() { hook.Detach(); }  // The list hears of its end after the pop-up's record has gone.

  Error Create(ControlHandle handle) {
    control = handle;
    data_.Reset(AllocateRecordHandle<PopupMenuData>());
    if (!data_) return Error::kOutOfMemory;
    shownMenu_ = (*data_.Get())->menu = FindMenu(Record().minimum);
    // The record shares this handle, while `data_` goes on owning it. The menu in it can thus be
    // exchanged from outside, which OnListMessage watches for.
    Record().data = data_.Get();

    // A width of 20 or less gives the button, 21 or more the list.
    TRY(Record().rect.Width() > kWidestButtonForm ? MakeListForm() : MakeButtonForm());
    // Must wait until the form is made: up to here the minimum holds the menu's id, the value the
    // title's place and the maximum the title's width. From here on they are an ordinary range of
    // item numbers.
    Record().value = Record().minimum = 1;
    Record().maximum = CountMenuEntries(Menu());
    // HandOver shows only `window`, and the label was created hidden.
    if (label_ && Record().visible) ShowWindow(label_, SW_SHOW);
    return HandOver();
  }

  Error ShowTitle(ControlHandle) const {
    if (label_) SetTextOf(label_, Record().title.View());
    return Error::kNone;
  }

  // The base knows of `window` alone, so the label has to follow here.
  template <auto kNotice, int kCommand>
  Error ShowOrHide(ControlHandle handle) const {
    kNotice(delegate, handle);
    if (label_) ShowWindow(label_, kCommand);
    return Error::kNone;
  }

  Error Draw(ControlHandle handle) const {
    component::Draw(delegate, handle);
    RepaintNow(label_);
    return Error::kNone;
  }

  Error ShowHighlight(ControlHandle handle) const {
    component::HighlightChanged(delegate, handle);
    // Only the two states that concern the whole control reach the label; another highlight leaves
    // it as it is.
    const uint8_t highlight = Record().highlight;
    if (label_ && (highlight == kControlActive || highlight == kControlInactive))
      EnableWindow(label_, highlight == kControlActive);
    return Error::kNone;
  }

  Error Move(ControlHandle) const {
    // The container carries label and list along with it. The button has no container and is
    // centred anew.
    if (!container_) return CenterButton();
    MoveChild(container_.Get(), Record().rect.TopLeft());
    return Error::kNone;
  }

  Error Resize(ControlHandle) const {
    if (!container_) return CenterButton();
    // With the title above, the container must keep room for the title and one list row: a title
    // 20 high needs at least 42. Otherwise the record's height is taken as it is.
    const int leastHeight = listTop_ > 0 ? listTop_ + kContainerHeight : 0;
    SizeChild(container_.Get(), Record().rect.Width(), std::max(Record().rect.Height(), leastHeight));
    return Error::kNone;
  }

  Error ShowValue(ControlHandle) const {
    // A value outside the menu leaves the selection alone. The button shows no value and reads it
    // when its menu opens.
    if (container_ && HasItem(Record().value)) Select(Record().value);
    return Error::kNone;
  }

  Error ShowMaximum(ControlHandle) const {
    // The number of rows follows the menu, not the record's maximum.
    if (container_) MatchRowsToMenu();
    return Error::kNone;
  }

 private:
  MenuHandle Menu() const { return (*data_.Get())->menu; }
  bool HasItem(int number) const { return number >= 1 && number <= CountMenuEntries(Menu()); }
  bool IsUnusable(int number) const { return HasItem(number) && !PopupItem::Of(Menu(), number).IsUsable(); }

  // The list form. Its rows are placeholders: what they show comes from the menu.

  Error MakeListForm() {
    constexpr DWORD kContainerId = 1;
    const Rect rect = Record().rect;
    const std::string_view title = Record().title.View();
    const auto place = static_cast<uint8_t>(Record().value);
    const int titleWidth = title.empty() ? 0 : Record().maximum;
    listTop_ = place == kTitleAbove && !title.empty() ? rect.Height() : 0;
    // In a control 20 high and 200 wide with its title above, the list starts at 20 and the area
    // runs from 20 to 40 and is 196 wide. Without a title above, it is one row high and starts at
    // 0.
    const Rect area = RectOf(listTop_, 0, listTop_ > 0 ? 2 * listTop_ : kRowHeight, rect.Width() - kGap);

    // Centres the list row on the control's middle: a control from 100 to 120 gets a container
    // that starts at 99. A title above makes it longer downwards only.
    const int top = (rect.top + rect.bottom) / 2 - kContainerHeight / 2;
    RegisterPlainClass(kContainer.className, WindowColorBackground());
    container_.Reset(CreateChild(kContainer, "shadow",
                                 RectOf(top, rect.left, top + listTop_ + kContainerHeight, rect.right), OwnerWindow(),
                                 kContainerId));
    if (!container_) return Error::kOutOfMemory;
    // Attached before the children are made, because an owner-drawn combo box asks its parent for
    // the row height while it is being created.
    containerHook_.Attach<&Popup::OnContainerMessage>(container_.Get(), this);

    label_ = CreateChild({"STATIC", DWORD(place == kTitleOnLeft ? SS_RIGHT : SS_LEFT)}, title, {}, container_.Get());
    const Rect box = TitleBox(label_, title, place, titleWidth, area);
    MoveWindow(label_, box.left, box.top, box.Width(), box.Height(), false);

    const int left = place == kTitleAbove || place == kTitleOnRight ? 0 : titleWidth + kGap;
    // In a control 200 wide with a title of 60 on the left, the list is 196 - 60 = 136 wide and
    // starts at 64, so it ends at the control's right edge.
    listWidth_ = area.Width() - box.Width();
    return MakeList(Offset(RectOfSize(listWidth_, kContainerHeight), left, listTop_));
  }

  Error MakeList(const Rect& rect) {
    window = CreateChild(kList, Record().title.View(), rect, container_.Get());
    if (!window) return Error::kOutOfMemory;
    // The rows must exist before one can be selected.
    MatchRowsToMenu();
    Select(1);
    hook.Attach<&Popup::OnListMessage>(window, this);
    return Error::kNone;
  }

  // With no selection the list answers -1, which gives 0, a number that HasItem rejects.
  int Selection() const { return SendMessageA(window, CB_GETCURSEL, 0, 0) + 1; }
  // CB_SETCURSEL sends no CBN_SELCHANGE, so neither the record nor the owner hears of this; a
  // caller that wants the record changed must do it itself.
  void Select(int number) const { SendMessageA(window, CB_SETCURSEL, number - 1, 0); }

  void MatchRowsToMenu() const {
    constexpr int kSpareLines = 2;
    const int items = CountMenuEntries(Menu());
    int rows = SendMessageA(window, CB_GETCOUNT, 0, 0);
    if (rows == items) return;
    // Row 0 will do each time, as the rows are alike.
    for (; rows > items; --rows) SendMessageA(window, CB_DELETESTRING, 0, 0);
    for (; rows < items; ++rows) SendMessageA(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(" "));

    TEXTMETRICA font = {};
    GetTextMetricsA(windows::WindowContext(window).Get(), &font);
    // A combo box's height includes its opened list. Five items with lines of 16 give 16 * (5 + 2)
    // = 112.
    SizeChild(window, listWidth_,
              (font.tmHeight + font.tmInternalLeading + font.tmExternalLeading) * (items + kSpareLines));
  }

  Answer OnListMessage(const Message& message) {
    // The new menu is stored before the rows are changed, because the calls below send messages to
    // this same list and come back through here. If the old menu were still stored, that would
    // never end.
    if (std::exchange(shownMenu_, Menu()) != Menu()) {
      MatchRowsToMenu();
      Select(Record().value);
    }
    switch (message.kind) {
      // The stored rows are blank, so the list's questions about text are answered from the menu.
      // Rows count from 0 and items from 1.
      case CB_GETLBTEXTLEN: return CopyItemText(message.wParam + 1, nullptr);
      case CB_GETLBTEXT: return CopyItemText(message.wParam + 1, reinterpret_cast<char*>(message.lParam));
      // An answer of 0 keeps a refused click from the list, so it does not open.
      case WM_LBUTTONDOWN: return MayActOnClick(message) ? Answer() : 0;
      case WM_KEYDOWN: StepOntoUnusableNeighbour(message.wParam); break;
    }
    return std::nullopt;
  }

  /// Counts the terminator.
  int CopyItemText(int number, char* buffer) const {
    const PopupItem item = PopupItem::Of(Menu(), number);
    if (item.text.length == 0) return 0;
    // The text in the item has no terminator, so one is added. A null buffer means that only the
    // length is wanted.
    if (buffer) *std::ranges::copy(item.text.View(), buffer).out = '\0';
    return item.text.length + 1;
  }

  /// So that the list's own move goes past it.
  void StepOntoUnusableNeighbour(WPARAM key) const {
    const bool up = key == VK_PRIOR || key == VK_HOME || key == VK_LEFT || key == VK_UP;
    const bool down = key == VK_NEXT || key == VK_END || key == VK_RIGHT || key == VK_DOWN;
    // With item 1 selected and a separator as item 2, the down key makes 2 the neighbour. It is
    // selected here, and the list's own move then ends on 3.
    const int neighbour = Selection() + down - up;
    if ((up || down) && IsUnusable(neighbour)) Select(neighbour);
  }

  Answer OnContainerMessage(const Message& message) {
    // Passed on to the owner window, which thus hears of the label and the list although they are
    // not its direct children.
    if (message.ReportsNewChild()) return message.SendTo(GetParent(message.window));
    switch (message.kind) {
      case WM_DRAWITEM: DrawPopupItem(message.As<DRAWITEMSTRUCT>(), Menu()); return true;
      case WM_MEASUREITEM: message.As<MEASUREITEMSTRUCT>().itemHeight = kRowHeight; return true;
      case WM_ERASEBKGND: return true;
      case WM_SETFONT:
        message.SendTo(window);
        message.SendTo(label_);
        return 0;
      case WM_COMMAND:
        // Until MakeList has stored the list, `window` is null, and a command with an lParam of 0
        // would otherwise match it.
        if (window && reinterpret_cast<HWND>(message.lParam) == window) OnListNotification(message);
        return 0;
    }
    return std::nullopt;
  }

  void OnListNotification(const Message& message) {
    switch (HIWORD(message.wParam)) {
      case CBN_SELCHANGE:
        Record().value = static_cast<int16_t>(Selection());
        // Repeats the list's own words to the owner, as the list reports only to its parent, the
        // container. Posted, so that the host acts after the list has finished with the choice.
        PostMessageA(OwnerWindow(), WM_COMMAND, message.wParam, message.lParam);
        break;
      case CBN_DROPDOWN:
        // A menu that has grown or shrunk under the same handle escapes the comparison in
        // OnListMessage, so the rows are counted again at each opening.
        MatchRowsToMenu();
        selectionAtDrop_ = Selection();
        break;
      case CBN_CLOSEUP:
        // The list lets the user pick a separator or a disabled item, so the choice is judged when
        // it closes. If item 2 was selected at opening and separator 3 was picked, the selection
        // returns to 2.
        if (!IsUnusable(Selection())) break;
        Select(selectionAtDrop_);
        // Put back by hand, since CBN_SELCHANGE may already have stored the unusable item and
        // Select tells nobody.
        Record().value = static_cast<int16_t>(selectionAtDrop_);
        break;
    }
  }

  // The button form.

  Error MakeButtonForm() {
    RegisterPlainClass(kButton.className, StockBrush(LTGRAY_BRUSH));
    window = CreateChild(kButton, "", ButtonRect(Record().rect), OwnerWindow());
    if (!window) return Error::kOutOfMemory;
    hook.Attach<&Popup::OnButtonMessage>(window, this);
    return Error::kNone;
  }

  Error CenterButton() const {
    MoveChild(window, ButtonRect(Record().rect).TopLeft());
    return Error::kNone;
  }

  Answer OnButtonMessage(const Message& message) const {
    switch (message.kind) {
      // Painted as not pressed here; only TrackMenu draws the pressed look, while the menu is
      // open.
      case WM_PAINT: DrawTriangleButton(PaintScope(window).Context(), ClientRectOf(window), false); return 0;
      case WM_LBUTTONDOWN:
        // Built anew for each click, so it shows the menu's present items and checks the current
        // value.
        if (MayActOnClick(message)) TrackMenu(window, CreateNativeMenu(Menu(), Record().value));
        break;
      case WM_COMMAND:
        // The command id is the item number that CreateNativeMenu gave the entry.
        ChangeControlValue(control, LOWORD(message.wParam));
        PostMessageA(OwnerWindow(), WM_COMMAND, 1, reinterpret_cast<LPARAM>(window));
        break;
    }
    return std::nullopt;
  }

  /// Destroys the menu. A choice arrives later, as a WM_COMMAND.
  static void TrackMenu(HWND button, HMENU menu) {
    const RECT onScreen = windows::ClientRectOnScreen(button);
    DrawTriangleButton(windows::WindowContext(button).Get(), ClientRectOf(button), true);
    TrackPopupMenu(menu, 0, onScreen.right, onScreen.top, 0, button, &onScreen);
    // The choice still to come carries only an item number, so it does not need the menu any more.
    DestroyMenu(menu);
    RepaintNow(button);
  }

  OwnedHandleTo<PopupMenuData> data_;
  // The menu that the rows were last matched to, kept only to notice an exchange.
  MenuHandle shownMenu_ = nullptr;
  OwnedChild container_;
  // Declared after the container, so it is destroyed before it.
  MessageHook containerHook_;
  // A child of the container, which takes it along when it is destroyed. Null in the button form.
  HWND label_ = nullptr;
  // Height of the title above the list, or 0 when there is none there.
  int listTop_ = 0;
  int listWidth_ = 0;
  // The item to return to if the list closes on an unusable one.
  int selectionAtDrop_ = 0;
};

constexpr auto kRows = ControlRows<Popup>(
    Serves<component::TitleChanged, &Popup::ShowTitle>,
    Serves<component::Hide, &Popup::ShowOrHide<component::Hide, SW_HIDE>>,
    Serves<component::Show, &Popup::ShowOrHide<component::Show, SW_SHOW>>, Serves<component::Draw, &Popup::Draw>,
    Serves<component::HighlightChanged, &Popup::ShowHighlight>, Serves<component::Moved, &Popup::Move>,
    Serves<component::Resized, &Popup::Resize>, Serves<component::ValueChanged, &Popup::ShowValue>,
    Serves<component::MaximumChanged, &Popup::ShowMaximum>);

}  // namespace

extern "C" int32_t PopupMenu_ComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return DispatchControl<kRows, component::SetFilter, component::GetFilter>(block, storage);
}

}  // namespace hvml::controls
