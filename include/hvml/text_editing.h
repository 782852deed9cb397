// Text editing: up to 32,767 bytes of editable text, wrapped inside a rectangle of a port.
//
// A plain record has one font; a styled one has runs of styles. Offsets lie between bytes. A change that would make
// the text too long, or for which there is no room, changes nothing.
#pragma once

#include "hvml/text.h"

namespace hvml {

inline constexpr int32_t kMaxEditTextLength = INT16_MAX;
/// The text size, line height and ascent of a styled record.
inline constexpr int16_t kStyledRecordMark = -1;

enum EditJustification : int16_t { kJustifyDefault = 0, kJustifyCenter = 1, kJustifyRight = -1, kJustifyLeft = -2 };

enum EditKey : uint8_t {
  kBackspaceKey = 8,
  kLineEndKey = 13,
  kLeftArrowKey = 28,
  kRightArrowKey = 29,
  kUpArrowKey = 30,
  kDownArrowKey = 31,
};

/// Which attributes of a style a call concerns.
enum EditStyleMode : int16_t {
  kStyleFont = 1 << 0,
  kStyleFace = 1 << 1,
  kStyleSize = 1 << 2,
  kStyleColor = 1 << 3,
  kStyleAll = kStyleFont | kStyleFace | kStyleSize | kStyleColor,
  kStyleToggleFace = 1 << 5,  ///< With kStyleFace: removes the face bits that the whole selection has, adds the others.
};

/// Bit numbers.
enum EditFeature : int16_t {
  kEditAutoView = 0,         ///< Scroll to follow the caret and the mouse.
  kEditOutlineInactive = 2,  ///< Outline the selection while inactive.
  kEditTightHighlight = 3,   ///< Highlight only the text, not out to the view's edges.
  kEditInlineInput = 5,
  kEditInputSessionOption = 6,
};

enum EditFeatureAction : int16_t { kClearEditFeature = 0, kSetEditFeature = 1, kTestEditFeature = -1 };

/// In a record's hit edge: an offset where a line wraps belongs to the line that it starts.
inline constexpr uint16_t kLeadingEdge = 0xFF00;

#pragma pack(push, 2)

struct EditTextStyle {
  int16_t font;
  uint8_t face;
  uint8_t direction;  ///< Always 0, for left to right; not looked at.
  int16_t size;
  RgbColor color;

  friend constexpr bool operator==(const EditTextStyle& a, const EditTextStyle& b) {
    return a.font == b.font && a.face == b.face && a.size == b.size && a.color == b.color;
  }
};

/// A style and the room that it needs on a line.
struct MeasuredEditStyle {
  int16_t lineHeight;
  int16_t ascent;
  EditTextStyle text;

  friend constexpr bool operator==(const MeasuredEditStyle&, const MeasuredEditStyle&) = default;
};

struct EditStyleEntry {
  int16_t useCount;  ///< Only ever raised.
  MeasuredEditStyle style;
};
static_assert(sizeof(EditStyleEntry) == 18);

struct EditScrapEntry {
  uint32_t start;
  MeasuredEditStyle style;
};
static_assert(sizeof(EditScrapEntry) == 20);

/// How styles travel, also on the clipboard: in host byte order.
struct EditStyleScrap {
  int16_t count;

  EditScrapEntry* Entries() { return reinterpret_cast<EditScrapEntry*>(this + 1); }
};

struct EditLineHeight {
  uint16_t height;  ///< Bit 15 is reserved.
  uint16_t ascent;
};

struct EditStyleRun {
  int16_t start;
  int16_t styleIndex;

  friend constexpr bool operator==(EditStyleRun, EditStyleRun) = default;
};

struct EditNullStyle {
  uint32_t reserved;
  EditStyleScrap** scrap;  ///< With a count of 1, the style that typing takes.
};

struct EditStyleRecord {
  int16_t runCount;
  int16_t styleCount;
  EditStyleEntry** styles;
  EditLineHeight** lineHeights;
  uint32_t hostValue;
  EditNullStyle** nullStyle;

  /// One more than `runCount`: the last starts one past the text's end and has style -1.
  EditStyleRun* Runs() { return reinterpret_cast<EditStyleRun*>(this + 1); }
};
static_assert(OnTarget(sizeof(EditStyleRecord) == 20));

struct EditRecordExtension {
  void* hooks[8];     ///< Kept, never called.
  uint32_t features;  ///< By EditFeature.
  int16_t pendingLeadByte;
  int16_t reserved38;
  Flag wantsOffscreen;
  Flag hasOffscreen;
  Flag anchorIsWord;
  uint8_t reserved43;
  Handle offscreenState;
  Rect secondCaretRect;
  uint32_t reserved56;
  uint32_t inputSession;
  uint32_t inputSessionValue;
  uint32_t reserved68[3];
  int16_t caretH;  ///< Where the up and down arrows aim.
  /// What stays selected when the selection is extended.
  int16_t anchorStart;
  int16_t anchorEnd;
  uint32_t reserved86[3];
};
static_assert(OnTarget(sizeof(EditRecordExtension) == 98 && offsetof(EditRecordExtension, caretH) == 80));

struct PlainEditFont {
  int16_t number;
  uint8_t face;
  uint8_t direction;
};

struct EditRecord {
  Rect destinationRect;  ///< What the text is laid out in. Scrolling moves it.
  Rect viewRect;
  Rect caretRect;
  int16_t lineHeight;
  int16_t ascent;
  Point hitPoint;
  int16_t selectionStart;
  int16_t selectionEnd;
  int16_t active;
  void* wordBreakRoutine;  ///< These two are never called.
  void* clickLoopRoutine;
  uint32_t clickTime;
  int16_t clickOffset;
  uint32_t caretTime;
  Flag caretShown;
  uint8_t reserved57;
  int16_t justification;
  int16_t textLength;
  Handle text;
  EditRecordExtension** extension;
  uint16_t hitEdge;
  union {
    PlainEditFont font;
    EditStyleRecord** styleRecord;
  };
  int16_t textMode;
  int16_t textSize;
  DrawingPort* port;
  uint32_t reserved84[2];
  int16_t lineCount;  ///< Without the empty line that follows a final line end.

  bool IsStyled() const { return textSize == kStyledRecordMark; }
  /// One more than `lineCount`: the last is the text's length.
  int16_t* LineStarts() { return reinterpret_cast<int16_t*>(this + 1); }
};
static_assert(OnTarget(sizeof(EditRecord) == 94 && offsetof(EditRecord, text) == 62));

#pragma pack(pop)

using EditHandle = EditRecord**;
using StyleScrapHandle = EditStyleScrap**;

// Records. A new one is empty and inactive, draws in the current port and takes its font; null when there is no room.

/// A plain record: one font, size and face for all its text. Text wraps in `destination` and shows in `view`.
inline constexpr Call<39, 2, EditHandle(const Rect* destination, const Rect* view)> MakeEditRecord;
/// A record whose text carries style runs, starting with the current port's style.
inline constexpr Call<39, 27, EditHandle(const Rect* destination, const Rect* view)> MakeStyledEditRecord;
/// Frees the record with its text, style tables and extension. A null record is ignored, as by every call here.
inline constexpr Call<39, 3, void(EditHandle edit)> DestroyEditRecord;

/// Does not redraw. Any value but an EditJustification is ignored.
inline constexpr Call<39, 16, void(int16_t justification, EditHandle edit)> ChangeEditJustification;
/// Turns kEditAutoView on or off: whether the view follows the selection.
inline constexpr Call<39, 22, void(bool on, EditHandle edit)> ChangeEditAutoView;
/// Answers the feature's state before the action.
inline constexpr Call<39, 41, int16_t(int16_t feature, int16_t action, EditHandle edit)> EditFeatureFlag;
/// Exchanges `*routine` with hook 0 to 3, 6 or 7.
inline constexpr Call<39, 39, void(int16_t hook, void** routine, EditHandle edit)> SwapEditHookRoutine;

// The text.

/// Puts the caret at the end and gives a styled record the port's style. Does not redraw.
inline constexpr Call<39, 4, void(const void* text, int32_t length, EditHandle edit)> ReplaceEditText;
/// The record's own handle, which the caller must not resize.
inline constexpr Call<39, 5, Handle(EditHandle edit)> ReadEditTextHandle;
/// Inserts after the selection, which stays as it is.
inline constexpr Call<39, 15, void(const void* text, int32_t length, EditHandle edit)> InsertEditText;
/// The same with a style scrap for the new text, and draws the lines that change.
inline constexpr Call<39, 35, void(const void* text, int32_t length, StyleScrapHandle styles, EditHandle edit)>
    InsertStyledEditText;
/// Deletes the selection, leaving the clipboard alone, and redraws.
inline constexpr Call<39, 14, void(EditHandle edit)> ClearEditSelection;

// Cutting and copying fill both the clipboard's 'TEXT' and a private scrap of up to 32,000 bytes that all records
// share.

/// Copies the selection, then deletes it.
inline constexpr Call<39, 11, void(EditHandle edit)> CutEditSelection;
/// An empty selection copies nothing, and leaves both scraps as they were.
inline constexpr Call<39, 12, void(EditHandle edit)> CopyEditSelection;
/// From the private scrap.
inline constexpr Call<39, 13, void(EditHandle edit)> PasteIntoEdit;
/// From the clipboard's 'TEXT', with its 'styl' if it has one.
inline constexpr Call<39, 31, void(EditHandle edit)> PasteStyledScrap;

// The user.

/// Shows the selection's highlight or the caret.
inline constexpr Call<39, 8, void(EditHandle edit)> ActivateEditRecord;
/// Takes the highlight or caret away.
inline constexpr Call<39, 9, void(EditHandle edit)> DeactivateEditRecord;
/// Blinks the caret.
inline constexpr Call<39, 6, void(EditHandle edit)> EditRecordIdle;
/// An EditKey, or a character to type. The arrows heed the shift and option keys.
inline constexpr Call<39, 10, void(uint8_t key, EditHandle edit)> EditRecordKey;
/// Follows the mouse until its button is released.
inline constexpr Call<39, 26, void(Point point, bool extend, EditHandle edit)> EditRecordClick;
/// A negative end is the text's end.
inline constexpr Call<39, 7, void(int32_t start, int32_t end, EditHandle edit)> SelectEditRange;

// Layout and drawing.

/// Draws the part of the text, selection and caret within `rect`, clipped to it.
inline constexpr Call<39, 17, void(const Rect* rect, EditHandle edit)> DrawEditRecord;
/// Erases the box and draws wrapped text in it, in the current port.
inline constexpr Call<39, 18, void(const void* text, int32_t length, const Rect* box, int16_t justification)>
    DrawTextInBox;
/// Works out the line breaks again for the whole text, after the rects or the text were changed by hand.
inline constexpr Call<39, 23, void(EditHandle edit)> RecalculateEditLines;
/// The offset of the character edge nearest a point in the port.
inline constexpr Call<39, 24, int16_t(Point point, EditHandle edit)> EditOffsetAtPoint;
/// At the bottom of the offset's line.
inline constexpr Call<39, 25, Point(int16_t offset, EditHandle edit)> EditPointOfOffset;
/// Both lines included, counting from 0.
inline constexpr Call<39, 36, int32_t(int32_t lastLine, int32_t firstLine, EditHandle edit)> EditHeightBetweenLines;

/// Moves the text by `dh` and `dv` pixels within the view, and draws what comes into it.
inline constexpr Call<39, 19, void(int16_t dh, int16_t dv, EditHandle edit)> ScrollEditRecord;
/// Stops at the ends of the text.
inline constexpr Call<39, 21, void(int16_t dh, int16_t dv, EditHandle edit)> ScrollEditRecordPinned;
/// Only with kEditAutoView.
inline constexpr Call<39, 20, void(EditHandle edit)> ScrollSelectionIntoEditView;

// Styles. A plain record ignores the calls that set them.

/// The style of the character at `offset`, and the height and ascent of its line; a plain record's colour is black.
inline constexpr Call<39, 30,
                      void(int16_t offset, EditTextStyle* style, int16_t* lineHeight, int16_t* ascent, EditHandle edit)>
    ReadEditStyleAt;
/// Clears the bits of `*mode` whose attributes vary over the selection, and answers whether none did.
inline constexpr Call<39, 37, bool(int16_t* mode, EditTextStyle* style, EditHandle edit)> ReadContinuousEditStyle;
/// The style runs that the range, cut to the text, touches; at least 1.
inline constexpr Call<39, 40, int32_t(int32_t start, int32_t end, EditHandle edit)> CountEditStyleRuns;
/// Styles the selection; with none, what is typed next.
inline constexpr Call<39, 32, void(int16_t mode, const EditTextStyle* style, bool redraw, EditHandle edit)>
    PutEditStyle;
/// The same, changing each attribute only where it is that of `only`, unless that is null.
inline constexpr Call<
    39, 33, void(int16_t mode, const EditTextStyle* only, const EditTextStyle* style, bool redraw, EditHandle edit)>
    PutEditStyleEx;
/// A new handle; null for a plain record.
inline constexpr Call<39, 34, StyleScrapHandle(EditHandle edit)> CopySelectionStyles;
/// Gives the range, cut to the text, the styles of a scrap. A plain record, or an empty scrap, changes nothing.
inline constexpr Call<39, 38, void(int32_t start, int32_t end, StyleScrapHandle styles, bool redraw, EditHandle edit)>
    UseStyleScrapOnRange;
/// Null for a plain record.
inline constexpr Call<39, 29, EditStyleRecord**(EditHandle edit)> ReadEditStyleHandle;
/// Frees the old handle, but not the tables that it names.
inline constexpr Call<39, 28, void(EditStyleRecord** styles, EditHandle edit)> ReplaceEditStyleHandle;

// No inline-input session ever starts on this platform.

/// Keeps the value in the record's extension, for no one.
inline constexpr Call<39, 43, void(uint32_t value, EditHandle edit)> StoreEditInputSessionValue;
/// Does nothing.
inline constexpr Call<39, 44, void(EditHandle edit)> ReleaseEditInputSession;
/// Does nothing.
inline constexpr Call<39, 1, void()> EditSelector1NoOp;
/// Does nothing and answers 0.
inline constexpr Call<39, 42, int32_t()> EditSelector42Zero;

}  // namespace hvml
