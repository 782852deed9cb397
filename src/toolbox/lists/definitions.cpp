// The two built-in ways to draw a cell.
#include "hvml/bit_transfer.h"
#include "hvml/color.h"
#include "hvml/shapes.h"
#include "hvml/text.h"
#include "support/byte_reader.h"
#include "toolbox/controls/child_windows.h"
#include "toolbox/lists/lists.h"

namespace hvml::lists {
namespace {

constexpr int kIconSize = 32;
constexpr int kIconRowBytes = kIconSize / 8;

// All cells share one block, so the slice is what stops a reader at the end of this cell.
ByteReader CellReader(ListHandle list, int16_t offset, int16_t length) {
  ByteReader all(BytesOf((*list)->cells));
  all.Skip(offset);
  return all.Slice(length);
}

void UseCellColors(bool selected) {
  if (selected) {
    const RgbColor back = windows::RgbFromNative(GetSysColor(COLOR_HIGHLIGHT));
    const RgbColor fore = windows::RgbFromNative(GetSysColor(COLOR_HIGHLIGHTTEXT));
    SetBackRgb(&back);
    SetForeRgb(&fore);
  } else {
    SetBackColorValue(kWhiteColor);
    SetForeColorValue(kBlackColor);
  }
}

void DrawIconImage(Handle image, const Rect& place, const ColorDrawingPort& port) {
  // The transfer reads 32 rows of 4 bytes, so an image under 128 bytes is not drawn; the cell's
  // name still is.
  if (BytesOf(image).size() < kIconSize * kIconRowBytes) return;
  // `bits` holds a raw pointer into the handle's block, which must stay put until the transfer is
  // done.
  const HandleLock lock(image);
  const BitMapRecord bits = {image.Data(), kIconRowBytes, RectOfSize(kIconSize, kIconSize)};
  TransferPixelsBetweenMaps(&bits, PortBits(&port), &bits.bounds, &place, kModeCopy, nullptr);
}

void DrawIconName(std::string_view name, const Rect& icon, ColorDrawingPort& port) {
  constexpr int16_t kFont = 1;
  constexpr int16_t kSize = 9;
  constexpr int kBaselineDrop = 12;
  const ScopedValue font(port.textFont, kFont);
  const ScopedValue size(port.textSize, kSize);
  const PString text = PString::From(name);
  // For an icon from 40 to 72 and a name 20 wide, the pen starts at (112 - 20) / 2 = 46, and the
  // name is centred on 56 like the icon.
  PlacePenAt((icon.left + icon.right - MeasureStringWidth(&text)) / 2, icon.bottom + kBaselineDrop);
  DrawPascalStringHost(&text);
}

void DrawIconCell(ByteReader data, bool selected, const Rect& rect, ColorDrawingPort& port) {
  constexpr int kIconRise = 5;
  // The colours are set first, because the erase and the drawing after it use them. They are not
  // put back here; IconDefinition does that.
  UseCellColors(selected);
  EraseRectShape(&rect);

  // In a cell 80 wide and 60 high at the origin, the icon's left is 24 and its top is 14 - 5 = 9,
  // which leaves more room below for the name.
  const Rect icon = Offset(RectOfSize(kIconSize, kIconSize), (rect.left + rect.right - kIconSize) / 2,
                           (rect.top + rect.bottom - kIconSize) / 2 - kIconRise);
  DrawIconImage(FromWords<Handle>(data.Little<Word>()), icon, port);
  data.Seek(sizeof(IconCellHeader));
  const size_t length = data.U8();
  // If the length byte claims more than the cell holds, substr stops at the cell's end.
  DrawIconName(AsText(data.Rest()).substr(0, length), icon, port);
}

}  // namespace

void TextDefinition(int16_t message, bool selected, const Rect* rect, Cell, int16_t offset, int16_t length,
                    ListHandle list) {
  if (message == kInitListMessage) (*list)->indent = PointAt(4, 0);
  if (message != kDrawCellMessage) return;

  // While a row is drawn, ListBox::DrawRow lends this field to the address of the item being
  // drawn. The cast holds only for kDrawCellMessage, so the return above must stay ahead of it.
  const auto& row = *reinterpret_cast<const DRAWITEMSTRUCT*>((*list)->definition);
  RECT area = controls::RectInWindow(windows::NativeRect(*rect), NativeHandleFromWindow((*list)->owner), row.hwndItem);
  FillRect(row.hDC, &area, selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : controls::StockBrush(WHITE_BRUSH));
  // The indent is applied after the fill, so the background covers the whole cell and only the
  // text moves in.
  area.left += (*list)->indent.h;
  controls::DrawTextIn(row.hDC, AsText(CellReader(list, offset, length).Rest()), area, DT_SINGLELINE | DT_VCENTER,
                       controls::FontOf(row.hwndItem), GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
}

void IconDefinition(int16_t message, bool selected, const Rect* rect, Cell, int16_t offset, int16_t length,
                    ListHandle list) {
  if (message == kInitListMessage) (*list)->indent = PointAt(1, 0);
  if (message != kDrawCellMessage) return;

  ColorDrawingPort& port = (*list)->owner->port;
  // These are copies, since drawing the cell changes the port's colours.
  const RgbColor fore = port.foreRgb;
  const RgbColor back = port.backRgb;
  DrawIconCell(CellReader(list, offset, length), selected, Inset(*rect, (*list)->indent.h, (*list)->indent.v), port);
  SetForeRgb(&fore);
  SetBackRgb(&back);
}

}  // namespace hvml::lists
