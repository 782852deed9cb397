/*
 * Draws and measures text in the current port's font through GDI. Drawing goes through
 * DrawTextThroughHost, which sets up a HostTextContext on the port's window or bitmap, draws wide
 * or narrow characters and moves the port's pen by their width. Measuring uses one shared memory
 * context, which OpenMeasuringContext must have created, with a Ruler lending it the font. Both
 * take their font from CreatePortFont, which finds its face in the table of font families.
 */
#include "imaging/text/host_text.h"

#include <cstring>

#include "core/text/strings.h"
#include "core/windows/window_list.h"
#include "imaging/color/port_colors.h"
#include "imaging/host/host_record.h"
#include "imaging/ports/current_port.h"
#include "imaging/scopes.h"
#include "imaging/text/font_families.h"
#include "support/buffer.h"
#include "support/checked.h"
#include "support/geometry.h"
#include "support/roman_text.h"

namespace hvml::imaging {
namespace {

HDC gMeasuringContext = nullptr;

// A negative font number marks text made of wchar_t units; lengths and offsets still count bytes.
bool HasWideText(const DrawingPort& port) { return port.textFont < 0; }

COLORREF HostColorOf(const DrawingPort& port, void (*getColor)(RgbColor*)) {
  // The colour getters answer for the current port, so `port` is made current for the call. The
  // shifts below keep the high byte of each 16-bit component.
  const PortScope current(const_cast<DrawingPort*>(&port));
  RgbColor color;
  getColor(&color);
  return RGB(color.red >> 8, color.green >> 8, color.blue >> 8);
}

/// The measuring context, with the current port's font until the end of the scope.
class Ruler : Pinned {
 public:
  // Runs before `font_` is destroyed, since GDI does not delete a font that is still selected.
  // `font_` must also stay declared ahead of `replaced_`, whose initializer selects it.
  ~Ruler() { SelectObject(gMeasuringContext, replaced_); }
  HDC Get() const { return gMeasuringContext; }

 private:
  const windows::GdiObject<HFONT> font_ = CreatePortFont(*CurrentPort());
  const HGDIOBJ replaced_ = SelectObject(gMeasuringContext, font_.Get());
};

int16_t NarrowWidth(HDC context, std::string_view text) {
  SIZE extent;
  return GetTextExtentPoint32A(context, text.data(), text.size(), &extent) ? Saturate<int16_t>(extent.cx) : 0;
}

/// A copy, since the bytes need not be aligned. Empty when there is no room.
Buffer<wchar_t> WideCharactersOf(std::string_view text) {
  Buffer<wchar_t> wide;
  // An odd last byte is dropped: 7 bytes make 3 characters.
  if (wide.Resize(text.size() / sizeof(wchar_t)) && !wide.empty()) {
    std::memcpy(wide.data(), text.data(), wide.size() * sizeof(wchar_t));
  }
  return wide;
}

int16_t WideWidth(HDC context, const Buffer<wchar_t>& text) {
  SIZE extent;
  return GetTextExtentPoint32W(context, text.data(), text.size(), &extent) ? Saturate<int16_t>(extent.cx) : 0;
}

// These two answer how far the pen moves.

int16_t DrawWide(HDC context, POINT at, std::string_view text) {
  const Buffer<wchar_t> wide = WideCharactersOf(text);
  TextOutW(context, at.x, at.y, wide.data(), wide.size());
  return WideWidth(context, wide);
}

int16_t DrawNarrow(HDC context, POINT at, std::string_view text) {
  if (text.ends_with('\r')) text.remove_suffix(1);
  Buffer<uint8_t> ansi;
  if (text.empty() || !ansi.Assign(AsBytes(text))) return 0;
  // Converts in place, hence the copy of the caller's text.
  ConvertPlatformTextToAnsi(ansi);
  TextOutA(context, at.x, at.y, AsText(ansi).data(), ansi.size());
  return NarrowWidth(context, text);
}

void DrawTextThroughHost(std::string_view text) {
  if (text.empty()) return;
  DrawingPort& port = *CurrentPort();
  // kModeOr leaves the background between the strokes alone; the other modes fill it with the
  // port's background colour.
  const HostTextContext context(port, port.textMode == kModeOr ? TRANSPARENT : OPAQUE);
  // Without a context nothing is drawn, and the pen stays where it is.
  if (!context.Get()) return;
  SetTextAlign(context.Get(), TA_LEFT | TA_BASELINE | TA_NOUPDATECP);
  const auto draw = HasWideText(port) ? DrawWide : DrawNarrow;
  port.penLocation = port.penLocation + PointAt(draw(context.Get(), context.ToDevice(port.penLocation), text), 0);
}

std::string_view RunOf(const void* text, int16_t first, int16_t count) {
  return count > 0 ? std::string_view(static_cast<const char*>(text) + first, count) : std::string_view();
}

}  // namespace

void OpenMeasuringContext() {
  if (!gMeasuringContext) gMeasuringContext = CreateCompatibleDC(nullptr);
}

void CloseMeasuringContext() {
  // Clearing the variable makes a second close harmless and lets OpenMeasuringContext create a new
  // context later.
  if (gMeasuringContext) DeleteDC(std::exchange(gMeasuringContext, nullptr));
}

windows::GdiObject<HFONT> CreatePortFont(const DrawingPort& port) {
  // A negative height asks GDI for the height of the characters, without the internal leading that
  // a positive one would include.
  LOGFONTA wanted = {.lfHeight = -port.textSize,
                     .lfWeight = port.textFace & kFaceBold ? FW_BOLD : FW_DONTCARE,
                     .lfItalic = (port.textFace & kFaceItalic) != 0,
                     .lfUnderline = (port.textFace & kFaceUnderline) != 0};
  // Leaves the last byte of the zeroed field as the terminator. With no families the name stays
  // empty, and GDI chooses a face by the other fields.
  FaceNameOfNumber(port.textFont).copy(wanted.lfFaceName, LF_FACESIZE - 1);
  const HFONT font = CreateFontIndirectA(&wanted);
  // Deleting a stock object does no harm.
  return windows::GdiObject<HFONT>(font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
}

HostTextContext::HostTextContext(const DrawingPort& port, int backgroundMode) : corner_(port.portRect.TopLeft()) {
  // A listed window comes first, then the bitmap of a device with a host record. For any other
  // port the context stays null, and the rest of the setup and the cleanup are skipped.
  if (const ToolboxWindow window = windows::ListedWindow(&port)) {
    context_ = window_.emplace(window, corner_).Context();
  } else if (const DeviceHostRecord* host = HostRecordOf(AsPixelMap(&port.bits)); host && host->bitmap) {
    context_ = static_cast<HDC>(host->context);
  }
  if (!context_) return;

  SaveDC(context_);
  font_ = CreatePortFont(port);
  SelectObject(context_, font_.Get());
  SetBkMode(context_, backgroundMode);
  SetBkColor(context_, HostColorOf(port, GetBackRgb));
  SetTextColor(context_, port.textMode == kModeGrayText ? GetSysColor(COLOR_GRAYTEXT) : HostColorOf(port, GetForeRgb));

  // Text is clipped to the bounding box of the clip region, not to its exact shape. SelectClipRgn
  // keeps a copy, so the region can be deleted at the end of this scope.
  const RECT bounds = ToDevice((*port.clipRegion)->bounds);
  const windows::GdiObject<HRGN> clip(CreateRectRgnIndirect(&bounds));
  SelectClipRgn(context_, clip.Get());
}

HostTextContext::~HostTextContext() {
  if (!context_) return;
  // Brings back the state from SaveDC, which also deselects `font_` before that member is
  // destroyed.
  RestoreDC(context_, -1);
  // GDI may hold drawing calls back in a batch; this completes them before the bitmap's pixels are
  // accessed directly.
  GdiFlush();
}

// Device coordinates start at the port's top left corner: with that at -10, a local 5 becomes 15.
POINT HostTextContext::ToDevice(Point local) const { return {local.h - corner_.h, local.v - corner_.v}; }

RECT HostTextContext::ToDevice(const Rect& local) const {
  return {local.left - corner_.h, local.top - corner_.v, local.right - corner_.h, local.bottom - corner_.v};
}

void DrawPascalStringHost(const PString* string) {
  // A leading 'p' without a terminator inside the string is an ordinary length.
  DrawTextThroughHost(core::TextOfStringOrLiteral(*string));
}

void DrawTextRunHost(const void* text, int16_t first, int16_t count) { DrawTextThroughHost(RunOf(text, first, count)); }

// The temporary Ruler lives until the end of the full expression, so the font is still selected
// while the text is measured.
int16_t MeasureStringWidth(const PString* string) { return NarrowWidth(Ruler().Get(), string->View()); }

int16_t MeasureTextWidth(const void* text, int16_t first, int16_t count) {
  const std::string_view run = RunOf(text, first, count);
  // Comes before the Ruler, which would create a font for nothing.
  if (run.empty()) return 0;
  const Ruler ruler;
  return HasWideText(*CurrentPort()) ? WideWidth(ruler.Get(), WideCharactersOf(run)) : NarrowWidth(ruler.Get(), run);
}

void GetPortFontMetrics(FontMetricsRecord* metrics) {
  TEXTMETRICA host;
  // If the host gives no metrics, the record is filled with zeros.
  if (!GetTextMetricsA(Ruler().Get(), &host)) host = {};
  *metrics = {Saturate<int16_t>(host.tmAscent), Saturate<int16_t>(host.tmDescent),
              Saturate<int16_t>(host.tmMaxCharWidth), Saturate<int16_t>(host.tmExternalLeading)};
}

}  // namespace hvml::imaging
