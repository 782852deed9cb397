#include "toolbox/printing/printing.h"

#include "core/handles.h"
#include "hvml/imaging.h"
#include "hvml/offscreen.h"
#include "hvml/pictures.h"
#include "hvml/shapes.h"
#include "support/geometry.h"
#include "support/result.h"
#include "toolbox/common_dialogs.h"
#include "toolbox/printing/print_host.h"

namespace hvml::printing {
namespace {

constexpr int kDotsPerInch = 72;
constexpr int kPageUnitsPerInch = 120;
constexpr PrinterDescription kPrinter = {
    .verticalResolution = kDotsPerInch, .horizontalResolution = kDotsPerInch, .page = {0, 0, 720, 576}};
constexpr PrintSettingsRecord kDefaultSettings = {
    .version = 1,
    .printer = kPrinter,
    .paper = kPrinter.page,
    .deviceWord = 0xA900,
    .pageHeight = kPrinter.page.Height() * kPageUnitsPerInch / kDotsPerInch,
    .pageWidth = kPrinter.page.Width() * kPageUnitsPerInch / kDotsPerInch,
    .printerCopy = kPrinter,
    .firstPage = 1,
    .lastPage = 9999,
    .copies = 1,
    .jobFlags = {0, 1}};

struct PrintGlobals {
  Error error = Error::kNone;
  bool sessionIsOpen = false;
  /// The session's printer, once the user has chosen one.
  HDC printer = nullptr;
  bool documentIsStarted = false;
  PrintDialogState dialog = {};
};
PrintGlobals gPrint;

bool HoldsSettings(PrintSettingsHandle settings) { return BytesOf(settings).size() >= sizeof **settings; }

PrintDialogState* PrepareDialog(PrintSettingsHandle settings, bool isPageSetup) {
  PrintDialogState& state = gPrint.dialog;
  state.filterRoutine = state.itemRoutine = nullptr;
  state.settings = settings;
  state.flags[0] = state.flags[1] = false;
  state.isPageSetup = isPageSetup;
  if (HoldsSettings(settings)) (*settings)->dialogRoutine = (*settings)->dialogValue = 0;
  return &state;
}

/// Both dialogs hand back blocks that describe the printer, which are the caller's to free.
template <typename Request>
void FreeDeviceBlocks(const Request& request) {
  for (const HGLOBAL block : {request.hDevMode, request.hDevNames}) {
    if (block) GlobalFree(block);
  }
}

UINT_PTR CALLBACK CenterDialog(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) toolbox::PlaceOnDesktop(dialog, toolbox::kMiddle);
  return message == WM_INITDIALOG;
}

bool AskForPageSetup() {
  PAGESETUPDLGA request = {
      .lStructSize = sizeof request, .Flags = PSD_ENABLEPAGESETUPHOOK, .lpfnPageSetupHook = CenterDialog};
  const bool confirmed = gHost.askForPageSetup(&request);
  FreeDeviceBlocks(request);
  return confirmed;
}

bool AskForJob() {
  const DWORD flags = gPrint.sessionIsOpen && !gPrint.printer ? PD_RETURNDC : 0;
  PRINTDLGA request = {.lStructSize = sizeof request, .Flags = flags, .nFromPage = 1, .nToPage = 1, .nCopies = 1};
  const bool confirmed = gHost.askForJob(&request);
  if (confirmed && request.hDC) gPrint.printer = request.hDC;
  FreeDeviceBlocks(request);
  return confirmed;
}

Error RenderPage(PictureHandle picture, const Rect& frame, OffscreenWorld* world) {
  const auto make = [&](uint32_t flags) {
    return MakeOffscreenWorld(world, PixelFormat::kBgra, &frame, nullptr, nullptr, flags);
  };
  if (make(kWorldInTemporaryMemory) != Error::kNone) TRY(make(0));
  SetCurrentWorld(*world, nullptr);
  EraseRectShape(&frame);
  PlayPicture(picture, &frame);
  return GetImagingError();
}

Error SendToPrinter(OffscreenWorld world) {
  if (!gPrint.documentIsStarted) return Error::kBadParameter;
  const HDC printer = gPrint.printer;
  const PixelMapRecord& map = **world->pixelMap;
  const int width = map.bounds.Width();
  const int height = map.bounds.Height();
  const BITMAPINFO format = {{sizeof(BITMAPINFOHEADER), map.RowBytes() / 4, -height, 1, 32}};

  if (gHost.startPage(printer) <= 0) return Error::kInputOutput;
  const int rows = StretchDIBits(printer, 0, 0, MulDiv(width, GetDeviceCaps(printer, LOGPIXELSX), kDotsPerInch),
                                 MulDiv(height, GetDeviceCaps(printer, LOGPIXELSY), kDotsPerInch), 0, 0, width, height,
                                 GetWorldPixelsAddress(world->pixelMap), &format, DIB_RGB_COLORS, SRCCOPY);
  const bool ended = gHost.endPage(printer) > 0;
  return ended && rows != 0 && rows != static_cast<int>(GDI_ERROR) ? Error::kNone : Error::kInputOutput;
}

Error PrintPage(PrintingPort& port) {
  const Owned<PictureHandle, DisposePictureHandle> picture(std::exchange(port.page, nullptr));
  if (!picture) return Error::kBadParameter;
  const Rect frame = (*picture.Get())->Frame();
  FinishPictureRecording();

  const DeviceHandle device = GetCurrentDisplayDevice();
  Owned<OffscreenWorld, DestroyOffscreenWorld> world;
  const ScopeExit restore([&] { SetCurrentWorld(&port.port, device); });
  TRY(RenderPage(picture.Get(), frame, world.Out()));
  return SendToPrinter(world.Get());
}

}  // namespace

void OpenPrinting() {
  ClosePrinting();
  gPrint.sessionIsOpen = true;
}

void ClosePrinting() {
  if (gPrint.printer) DeleteDC(gPrint.printer);
  gPrint = {.dialog = gPrint.dialog};
}

Error ReadPrintError() { return gPrint.error; }
void StorePrintError(Error error) { gPrint.error = error; }

void PrintControlByKind(PrintControlBlock* block) {
  gPrint.error = Error::kNone;
  if (!block) return;
  block->result = 0;
  if (block->kind == kGetPrintResolutions) {
    *static_cast<PrintResolutionsBlock*>(block) = {*block, 1, {}, 1, {kDotsPerInch, kDotsPerInch}};
  } else if (block->kind == kGetPrintRotation) {
    static_cast<PrintRotationBlock*>(block)->isLandscape = false;
  } else {
    block->result = kUnknownPrintControl;
  }
}

void DefaultPrintRecord(PrintSettingsHandle settings) {
  gPrint.error = HoldsSettings(settings) ? Error::kNone : Error::kBadParameter;
  if (gPrint.error == Error::kNone) **settings = kDefaultSettings;
}

bool ValidatePrintRecord(PrintSettingsHandle settings) {
  gPrint.error = HoldsSettings(settings) ? Error::kNone : Error::kBadParameter;
  if (gPrint.error != Error::kNone) return false;
  PrintSettingsRecord& record = **settings;
  const bool isForeign =
      record.version != kDefaultSettings.version || HIBYTE(record.deviceWord) != HIBYTE(kDefaultSettings.deviceWord);
  if (isForeign) record = kDefaultSettings;
  record.dialogRoutine = 0;
  return isForeign;
}

PrintDialogState* PreparePageSetupDialog(PrintSettingsHandle settings) { return PrepareDialog(settings, true); }

PrintDialogState* PreparePrintJobDialog(PrintSettingsHandle settings) {
  ValidatePrintRecord(settings);
  return PrepareDialog(settings, false);
}

bool RunPrintDialog(PrintSettingsHandle settings, PrintDialogPreparation* prepare) {
  if (!prepare) return false;
  prepare(settings);
  return gPrint.dialog.isPageSetup ? AskForPageSetup() : AskForJob();
}

PrintingPort* OpenPrintDocument(PrintSettingsHandle settings) {
  PrintingPort* port = NewObject<PrintingPort>();
  gPrint.error = port ? Error::kNone : GetMemoryError();
  if (!port) return nullptr;

  const DOCINFOA document = {.cbSize = sizeof document, .lpszDocName = "Halvorine"};
  gPrint.documentIsStarted = gPrint.printer && gHost.startDocument(gPrint.printer, &document) > 0;
  OpenColorDrawingPort(&port->port);
  port->settings = settings;
  return port;
}

void ClosePrintDocument(PrintingPort* port) {
  if (std::exchange(gPrint.documentIsStarted, false)) gHost.endDocument(gPrint.printer);
  gPrint.error = Error::kNone;
  if (!port) return;
  if (GetCurrentPort(nullptr) == AsPort(&port->port)) SetCurrentPort(nullptr);
  CloseColorDrawingPort(&port->port);
  DisposeObject(port);
}

void OpenPrintPage(PrintingPort* port, const Rect* page) {
  if (!port || port->page || !HoldsSettings(port->settings)) return StorePrintError(Error::kBadParameter);
  ColorDrawingPort& drawing = port->port;
  SetCurrentPort(AsPort(&drawing));
  Rect& storedPage = (*port->settings)->printer.page;
  if (page) storedPage = *page;

  const Rect area = Offset(storedPage, drawing.portRect.left, drawing.portRect.top);
  ClipPortToRect(&area);
  SetRegionToRect(drawing.visibleRegion, &area);
  drawing.portRect = area;
  (*drawing.pixelMap)->bounds = {};
  (*drawing.pixelMap)->baseAddress = nullptr;
  port->page = StartPictureV1(&area);
  gPrint.error = GetImagingError();
}

void ClosePrintPage(PrintingPort* port) {
  if (!port) return StorePrintError(Error::kBadParameter);
  SetCurrentPort(AsPort(&port->port));
  gPrint.error = PrintPage(*port);
}

}  // namespace hvml::printing
