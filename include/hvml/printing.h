// Printing, and the colour picker.
//
// A job: OpenPrinting, RunPrintJobDialog, OpenPrintDocument; for each page OpenPrintPage, drawing, ClosePrintPage; then
// ClosePrintDocument and ClosePrinting. The outcome of a call is left for ReadPrintError.
#pragma once

#include "hvml/dialogs.h"
#include "hvml/ports.h"

namespace hvml {

enum PrintControlKind : int16_t { kGetPrintResolutions = 4, kGetPrintRotation = 8 };
inline constexpr int16_t kUnknownPrintControl = 2;

#pragma pack(push, 2)

struct PrinterDescription {
  int16_t device;
  int16_t verticalResolution;
  int16_t horizontalResolution;
  Rect page;
};

struct PrintSettingsRecord {
  int16_t version;
  PrinterDescription printer;
  Rect paper;
  uint16_t deviceWord;
  int16_t pageHeight;  ///< In 120ths of an inch.
  int16_t pageWidth;
  uint8_t portNumber;
  uint8_t feed;
  PrinterDescription printerCopy;
  int16_t reserved46[8];
  int16_t firstPage;
  int16_t lastPage;
  int16_t copies;
  uint8_t jobFlags[2];
  uint32_t dialogRoutine;
  uint32_t dialogValue;
  int16_t reserved78[21];
};
static_assert(sizeof(PrintSettingsRecord) == 120 && offsetof(PrintSettingsRecord, firstPage) == 62 &&
              offsetof(PrintSettingsRecord, dialogRoutine) == 70);
using PrintSettingsHandle = PrintSettingsRecord**;

struct PrintingPort {
  ColorDrawingPort port;
  DrawingRoutineTable routines;
  PrintSettingsHandle settings;
  PictureHandle page;
  int16_t reserved[5];
};
static_assert(OnTarget(sizeof(PrintingPort) == 178));

struct PrintDialogState {
  DialogWindowRecord dialog;  ///< Never filled: the dialogs are Windows' own.
  void* filterRoutine;
  void* itemRoutine;
  PrintSettingsHandle settings;
  Flag flags[2];
  uint32_t userWords[4];
  Flag isPageSetup;
};

struct PrintControlBlock {
  int16_t kind;  ///< A PrintControlKind, which says which of the records below this begins.
  int16_t result;
  uint32_t reserved;
};

struct PrintResolutionsBlock : PrintControlBlock {
  int16_t rangeType;
  int16_t ranges[4];
  int16_t count;
  int16_t resolution[2];
};

struct PrintRotationBlock : PrintControlBlock {
  PrintSettingsHandle settings;
  Flag isLandscape;
};

#pragma pack(pop)

using PrintDialogPreparation = PrintDialogState*(PrintSettingsHandle settings);

/// Starts a printing session afresh, letting go of any printer that an earlier one chose.
inline constexpr Call<27, 3, void()> OpenPrinting;
/// Ends the session, releasing the chosen printer's device context.
inline constexpr Call<27, 4, void()> ClosePrinting;
/// The result of the last printing call.
inline constexpr Call<27, 18, Error()> ReadPrintError;
/// Sets what ReadPrintError answers.
inline constexpr Call<27, 19, void(Error error)> StorePrintError;
/// Answers kGetPrintResolutions and kGetPrintRotation; any other kind gets kUnknownPrintControl in its result.
inline constexpr Call<27, 20, void(PrintControlBlock* block)> PrintControlByKind;

// Settings.
inline constexpr Call<27, 5, void(PrintSettingsHandle settings)> DefaultPrintRecord;
/// True when the record was not ours, and now holds the defaults.
inline constexpr Call<27, 6, bool(PrintSettingsHandle settings)> ValidatePrintRecord;
/// Validates the second record only.
inline constexpr Call<27, 11, void(PrintSettingsHandle ignored, PrintSettingsHandle settings)> ValidatePrintRecordPair;

// Dialogs answer whether the user confirmed. The job's dialog chooses the printer; neither changes the settings.
inline constexpr Call<27, 7, bool(PrintSettingsHandle settings)> RunPageSetupDialog;
/// Validates the settings first.
inline constexpr Call<27, 8, bool(PrintSettingsHandle settings)> RunPrintJobDialog;
/// Readies the one dialog state for the page setup dialog and answers it; it is reused by every dialog.
inline constexpr Call<27, 9, PrintDialogPreparation> PreparePageSetupDialog;
/// The same for the job's dialog, after validating the settings.
inline constexpr Call<27, 10, PrintDialogPreparation> PreparePrintJobDialog;
/// Runs the dialog that `prepare` readies; false when `prepare` is null.
inline constexpr Call<27, 12, bool(PrintSettingsHandle settings, PrintDialogPreparation* prepare)> RunPrintDialog;

// Documents. Each of these calls but the closing of the document makes the printing port current.
inline constexpr Call<27, 13, PrintingPort*(PrintSettingsHandle settings)> OpenPrintDocument;
/// Ends the document on the printer, closes the port and frees it; the port stops being current.
inline constexpr Call<27, 14, void(PrintingPort* port)> ClosePrintDocument;
/// A `page` that is not null replaces that of the settings.
inline constexpr Call<27, 15, void(PrintingPort* port, const Rect* page)> OpenPrintPage;
/// Fails with kBadParameter when the document has no printer.
inline constexpr Call<27, 16, void(PrintingPort* port)> ClosePrintPage;

/// Does nothing and answers 0.
inline constexpr Call<27, 24, int32_t()> PrintSelector24Zero;
/// Does nothing and answers -1.
inline constexpr Call<27, 25, int32_t()> PrintSelector25Stub;
/// Does nothing and answers -3.
inline constexpr Call<27, 26, int32_t()> PrintSelector26Stub;

/// False, and `chosen` is left alone, when the user cancels.
inline constexpr Call<23, 35, bool(Point unused, const PString* prompt, const RgbColor* initial, RgbColor* chosen)>
    PickColorEntry;

}  // namespace hvml
