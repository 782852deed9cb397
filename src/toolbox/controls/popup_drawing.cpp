/*
 * Draws the rows of the pop-up's list and the face of its button. For a row, the item is read
 * afresh from the menu, then a separator line or the text is painted, and the focus frame comes
 * last. Nothing is kept between calls: fonts and pens are made for one drawing and freed after it.
 */
#include <initializer_list>

#include "hvml/text.h"
#include "toolbox/controls/child_windows.h"
#include "toolbox/controls/popup_control.h"
#include "toolbox/menus/menu_format.h"

namespace hvml::controls {
namespace {

int AverageCharacterWidth(HDC context) {
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  TEXTMETRICA metrics = {};
  GetTextMetricsA(context, &metrics);
  const bool isProportional = metrics.tmPitchAndFamily & TMPF_FIXED_PITCH;  // The flag means the opposite of its name.
  if (!isProportional) return metrics.tmAveCharWidth;

  SIZE extent = {};
  GetTextExtentPointA(context, kLetters.data(), kLetters.size(), &extent);
  // Doubling before the division and adding 1 rounds to the nearest whole number: 52 letters that
  // are 338 wide average 6.5, and (13 + 1) / 2 gives 7.
  return (2 * extent.cx / static_cast<int>(kLetters.size()) + 1) / 2;
}

/// Null for a plain item, and for one with more than one style.
HFONT CreateStyledFont(HWND list, uint8_t style) {
  const HFONT own = FontOf(list);
  LOGFONTA font = {};
  // A window that has been given no font draws with the system font, so that one is the model
  // then.
  GetObjectA(own ? own : GetStockObject(SYSTEM_FONT), sizeof font, &font);
  switch (style) {
    case kFaceBold: font.lfWeight = FW_BOLD; break;
    case kFaceItalic: font.lfItalic = true; break;
    case kFaceUnderline: font.lfUnderline = true; break;
    default: return nullptr;
  }
  return CreateFontIndirectA(&font);
}

void DrawSeparator(const DRAWITEMSTRUCT& row) {
  constexpr int kOverhang = 2;
  const int middle = (row.rcItem.top + row.rcItem.bottom) / 2;
  // One pixel high, so the frame that FrameRect draws is a plain line. A row from 16 to 32 gets it
  // from 24 to 25.
  const RECT line = {row.rcItem.left - kOverhang, middle, row.rcItem.right + kOverhang, middle + 1};
  FrameRect(row.hDC, &line, StockBrush(LTGRAY_BRUSH));
}

void DrawItemText(const DRAWITEMSTRUCT& row, const PopupItem& item) {
  // A disabled item keeps its grey text on the plain background even when it is selected.
  const bool highlighted = item.enabled && (row.itemState & ODS_SELECTED);
  const int plainColor = item.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT;
  FillRect(row.hDC, &row.rcItem, GetSysColorBrush(highlighted ? COLOR_HIGHLIGHT : COLOR_WINDOW));

  RECT indented = row.rcItem;
  indented.left += AverageCharacterWidth(row.hDC) / 2;
  const windows::GdiObject<HFONT> font(CreateStyledFont(row.hwndItem, item.style));
  DrawTextIn(row.hDC, item.text.View(), indented, DT_SINGLELINE | DT_VCENTER, font.Get(),
             GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : plainColor));
}

void DrawLines(HDC context, int systemColor, std::initializer_list<POINT> corners) {
  const windows::GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, GetSysColor(systemColor)));
  // Declared after the pen, so the context gets its old pen back before this one is deleted; a pen
  // that is still selected must not be deleted.
  const ContextScope restore(context);
  SelectObject(context, pen.Get());
  Polyline(context, corners.begin(), corners.size());
}

void DrawBevel(HDC context, const RECT& face, bool pressed) {
  const auto [left, top, right, bottom] = face;
  // Polyline leaves out its last point, so the line can end at `right`, which is already outside
  // the face.
  DrawLines(context, pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT, {{left, bottom - 1}, {left, top}, {right, top}});
  // A pressed button has only the dark line on its upper left; the shadow at right and bottom
  // belongs to the raised look.
  if (pressed) return;
  DrawLines(context, COLOR_BTNSHADOW, {{right - 1, top + 1}, {right - 1, bottom - 1}, {left, bottom - 1}});
  DrawLines(context, COLOR_BTNSHADOW, {{right - 2, top + 1}, {right - 2, bottom - 1}});
}

}  // namespace

PopupItem PopupItem::Of(MenuHandle menu, int number) {
  // Without a menu the item counts as disabled.
  PopupItem item = {.enabled = menu && menus::IsEnabledIn((*menu)->enableFlags, number)};
  FetchMenuEntryText(menu, static_cast<int16_t>(number), &item.text);
  ReadMenuItemStyle(menu, static_cast<int16_t>(number), &item.style);
  return item;
}

void DrawPopupItem(const DRAWITEMSTRUCT& row, MenuHandle menu) {
  // A list without a selection passes an itemID of all ones, which becomes -1 here and item number
  // 0 below.
  const int index = static_cast<int>(row.itemID);
  const PopupItem item = PopupItem::Of(menu, index + 1);
  // A change of focus alone leaves the row's content as it is.
  if (index >= 0 && row.itemAction != ODA_FOCUS) item.IsSeparator() ? DrawSeparator(row) : DrawItemText(row, item);

  const bool showsFocus = row.itemAction != ODA_SELECT && (row.itemState & ODS_FOCUS);
  // The frame is also drawn when no item is selected, but not around a separator or a disabled
  // item.
  if (showsFocus && (index < 0 || item.IsUsable())) DrawFocusRect(row.hDC, &row.rcItem);
}

void DrawTriangleButton(HDC context, const RECT& client, bool pressed) {
  constexpr int kTriangleWidth = 5;
  RECT face = client;
  // Leaves a border one pixel wide for the black frame.
  InflateRect(&face, -1, -1);
  FrameRect(context, &client, StockBrush(BLACK_BRUSH));
  FillRect(context, &face, GetSysColorBrush(COLOR_BTNFACE));
  DrawBevel(context, face, pressed);

  // Adding `pressed` shifts the triangle by one pixel to the right and down. In a client area of
  // 15 by 15 the raised button has its corners at (5, 2), (5, 12) and (10, 7), and the pressed one
  // at (6, 3), (6, 13) and (11, 8).
  const int x = client.right / 2 - kTriangleWidth / 2 + pressed;
  const int y = client.bottom / 2 - kTriangleWidth + pressed;
  const POINT corners[] = {{x, y}, {x, y + 2 * kTriangleWidth}, {x + kTriangleWidth, y + kTriangleWidth}};
  const ContextScope restore(context);
  SelectObject(context, StockBrush(BLACK_BRUSH));
  Polygon(context, corners, std::size(corners));
}

}  // namespace hvml::controls
