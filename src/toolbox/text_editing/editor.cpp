/*
 * Opens an edit record for one call by making its port and device current, clipping to the view
 * and remembering the port's text state, which the members' destructors put back. Opening also
 * brings the record's length and selection into line with its text handle. Text then gives plain
 * and styled records the same form, so that other code can work on runs and styles without telling
 * them apart. The scopes for clip and port style can also be used alone.
 */
#include "toolbox/text_editing/editor.h"

#include "core/low_memory/low_memory.h"
#include "hvml/color.h"
#include "imaging/ports/current_port.h"

namespace hvml::text_editing {
namespace {

constexpr size_t kSpareBytes = 256;

int MeasureInPort(std::string_view text) { return MeasureTextWidth(text.data(), 0, static_cast<int16_t>(text.size())); }

DeviceHandle DeviceOf(const DrawingPort* port) {
  const DeviceHandle current = gLowMemory.currentDevice;
  return IsColorPort(port) ? imaging::DeviceForPort(AsColorPort(port), nullptr) : current;
}

}  // namespace

ClipScope::ClipScope(const Rect& rect) : saved_(AllocEmptyRegion()) {
  // Without a region to hold the old clip, neither the constructor nor the destructor changes the
  // clip.
  if (!saved_) return;
  GetPortClipRegion(saved_.Get());
  // This replaces the old clip, so the intersection below is needed to keep drawing inside what
  // the caller had allowed.
  ClipPortToRect(&rect);
  const RegionHandle clip = imaging::CurrentPort()->clipRegion;
  IntersectRegions(saved_.Get(), clip, clip);
}

ClipScope::~ClipScope() {
  if (saved_) SetPortClipRegion(saved_.Get());
}

PortStyleScope::PortStyleScope()
    : port_(*imaging::CurrentPort()),
      style_{.font = port_.textFont, .face = port_.textFace, .size = port_.textSize},
      mode_(port_.textMode),
      foreColor_(port_.foreColor) {
  GetForeRgb(&style_.color);
  if (IsColorPort(&port_)) GetForeColorSpec(&foreSpec_);
}

PortStyleScope::~PortStyleScope() {
  // SelectFont writes to the current port, so the port that was current at the start must be
  // current again here.
  SelectFont(style_);
  if (IsColorPort(&port_)) SetForeColorSpec(&foreSpec_);
  port_.textMode = mode_;
  // Set after the colour calls, so that the remembered value is the one that stays.
  port_.foreColor = foreColor_;
}

void SelectFont(const EditTextStyle& style) {
  DrawingPort& port = *imaging::CurrentPort();
  port.textFont = style.font;
  port.textFace = style.face;
  port.textSize = style.size;
}

MeasuredEditStyle Measured(const EditTextStyle& style) {
  SelectFont(style);
  FontMetricsRecord metrics;
  GetPortFontMetrics(&metrics);
  return {metrics.LineHeight(), metrics.ascent, style};
}

Error Reserve(Handle handle, size_t size) {
  // A request for 100 bytes makes a smaller handle 356 bytes long and leaves one of 100 or more
  // alone.
  if (BytesOf(handle).size() >= size) return Error::kNone;
  const HandleLock restoreState(handle);
  // A locked block could not move to grow. The handle's former state comes back at the end of the
  // scope.
  UnlockHandle(handle);
  return TryResizeHandle(handle, size + kSpareBytes);
}

// The port becomes current before its clip and style are saved, and members are destroyed in
// reverse, so both are put back while it is still current. The view rectangle is copied because
// ClipScope allocates memory before it uses it, and the record's block may move then.
Editor::Editor(EditHandle edit)
    : edit_(edit), port_((*edit)->port), device_(DeviceOf((*edit)->port)), clip_(Rect((*edit)->viewRect)) {
  EditRecord& record = **edit_;
  record.port->textMode = record.textMode;
  // The handle's size decides the length, up to the limit. The selection is then cut to fit: 8 to
  // 12 in a text of 10 bytes becomes 8 to 10.
  record.textLength = static_cast<int16_t>(std::min<size_t>(BytesOf(record.text).size(), kMaxEditTextLength));
  StoreSelection(Clamped(record.selectionStart, record.selectionEnd));
  if (record.IsStyled()) return;
  // A plain record has no style table, so one entry is put together from its own fields and the
  // colour the caller left in the port.
  const EditTextStyle style = {
      .font = record.font.number, .face = record.font.face, .size = record.textSize, .color = PortStyle().color};
  plainStyle_.style = {record.lineHeight, record.ascent, style};
}

StyledText Editor::Text() const {
  const EditRecord& record = **edit_;
  const std::string_view text(record.text.Data<char>(), record.textLength);
  if (!record.IsStyled()) {
    // The end mark is written at each call, since the text may have changed length while the
    // record is open.
    plainRuns_[1] = EndMark(record.textLength);
    return {text, plainRuns_, {&plainStyle_, 1}, SelectFont, MeasureInPort};
  }
  EditStyleRecord& styles = Styles();
  // One run more than the count is passed on, which takes in the end mark.
  return {text,
          {styles.Runs(), styles.runCount + size_t{1}},
          {*styles.styles, static_cast<size_t>(styles.styleCount)},
          SelectFont,
          MeasureInPort};
}

TextRange Editor::Clamped(int32_t start, int32_t end) const {
  const int32_t length = (*edit_)->textLength;
  // In a text of 10 bytes, 7 and 2 become 2 to 7, -5 and 3 become 0 to 3, and 4 and -1 become 4 to
  // 10.
  start = std::clamp(start, 0, length);
  end = end < 0 ? length : std::min(end, length);
  return {std::min(start, end), std::max(start, end)};
}

void Editor::StoreSelection(TextRange selection) const {
  (*edit_)->selectionStart = static_cast<int16_t>(selection.start);
  (*edit_)->selectionEnd = static_cast<int16_t>(selection.end);
}

}  // namespace hvml::text_editing
