/*
 * Builds plain and styled edit records out of several handles and frees them again. A record under
 * construction sits in an Owned, so a failed allocation can simply return null and the destroy
 * routine releases what exists so far. Take hands the finished record to the caller, who gives it
 * back through DestroyEditRecord. A styled record is a plain one with a style record added and its
 * size and height fields marked.
 */
#include "toolbox/text_editing/records.h"

#include "imaging/ports/current_port.h"
#include "toolbox/text_editing/editor.h"

namespace hvml::text_editing {
namespace {

constexpr int32_t kOffscreenStateBytes = 28;

using OwnedEdit = Owned<EditHandle, DestroyEditRecord>;

/// A record that was only partly made has null handles.
void ReleaseAll(std::initializer_list<Handle> handles) {
  for (const Handle handle : handles) {
    if (handle) ReleaseHandle(handle);
  }
}

// The scrap hangs below the null style, so it goes first. The second list copies the handles out
// of the record before any is released, `styles` itself among them.
void DestroyStyleRecord(EditStyleRecord** styles) {
  const EditStyleRecord& record = **styles;
  if (record.nullStyle) ReleaseAll({(*record.nullStyle)->scrap});
  ReleaseAll({record.nullStyle, record.lineHeights, record.styles, styles});
}

/// Null when there is no room.
EditStyleRecord** MakeStyleRecord(const MeasuredEditStyle& style) {
  // Room for one run and the end mark that follows it.
  Owned<EditStyleRecord**, DestroyStyleRecord> styles(AllocateRecordHandle<EditStyleRecord>(2 * sizeof(EditStyleRun)));
  if (!styles) return nullptr;
  EditStyleRecord& record = **styles.Get();
  record = {.runCount = 1,
            .styleCount = 1,
            .styles = AllocateRecordHandle<EditStyleEntry>(),
            .lineHeights = AllocateRecordHandle<EditLineHeight>(),
            .nullStyle = AllocateRecordHandle<EditNullStyle>()};
  if (!record.styles || !record.lineHeights || !record.nullStyle) return nullptr;

  // An empty text still has its one run, and its end mark starts at 1, one past the end.
  record.Runs()[1] = EndMark(0);
  **record.styles = {1, style};
  **record.lineHeights = {static_cast<uint16_t>(style.lineHeight), static_cast<uint16_t>(style.ascent)};
  (*record.nullStyle)->scrap = AllocateRecordHandle<EditStyleScrap>(sizeof(EditScrapEntry));
  return (*record.nullStyle)->scrap ? styles.Take() : nullptr;
}

MeasuredEditStyle StyleOfCurrentPort() { return Measured(PortStyleScope().Saved()); }

}  // namespace

EditHandle MakeEditRecord(const Rect* destination, const Rect* view) {
  DrawingPort* const port = imaging::CurrentPort();
  // The extra bytes hold the first line start, the one entry that a record without lines needs.
  // Without a current port there is no style to take, and the answer is null.
  OwnedEdit edit(port ? AllocateRecordHandle<EditRecord>(sizeof(int16_t)) : nullptr);
  if (!edit) return nullptr;

  const MeasuredEditStyle style = StyleOfCurrentPort();
  EditRecord& record = **edit.Get();
  record = {.destinationRect = *destination,
            .viewRect = *view,
            .lineHeight = style.lineHeight,
            .ascent = style.ascent,
            .text = AllocateHandle(0),
            .extension = AllocateRecordHandle<EditRecordExtension>(),
            .font = {style.text.font, style.text.face},
            .textMode = port->textMode,
            .textSize = std::max<int16_t>(style.text.size, 0),
            .port = port};
  if (!record.text || !record.extension) return nullptr;
  **record.extension = {.features = 1 << kEditInputSessionOption,
                        .pendingLeadByte = -1,
                        .offscreenState = AllocateClearedHandle(kOffscreenStateBytes)};
  return edit.Take();
}

EditHandle MakeStyledEditRecord(const Rect* destination, const Rect* view) {
  OwnedEdit edit(MakeEditRecord(destination, view));
  // Nothing between here and the store into the record can fail once `styles` is not null, so it
  // needs no Owned of its own.
  EditStyleRecord** const styles = edit ? MakeStyleRecord(StyleOfCurrentPort()) : nullptr;
  if (!styles) return nullptr;
  EditRecord& record = **edit.Get();
  record.styleRecord = styles;
  // These three fields no longer hold measurements after this; sizes and heights come from the
  // style tables.
  record.textSize = record.lineHeight = record.ascent = kStyledRecordMark;
  record.hitEdge = kLeadingEdge;
  return edit.Take();
}

// Accepts null and half-made records. The port is not the record's own and is left alone, while
// the text handle goes with the record.
void DestroyEditRecord(EditHandle edit) {
  if (!edit) return;
  const EditRecord& record = **edit;
  if (record.IsStyled()) DestroyStyleRecord(record.styleRecord);
  if (record.extension) ReleaseAll({(*record.extension)->offscreenState});
  ReleaseAll({record.extension, record.text, edit});
}

}  // namespace hvml::text_editing
