#include "hvml/printing.h"

#include "core/handles.h"
#include "harness/worlds.h"
#include "hvml/shapes.h"
#include "toolbox/printing/print_host.h"

#include <colordlg.h>

namespace hvml {
namespace {

using printing::gHost;

/// A bitmap stands in for the paper, and the user confirms every dialog.
struct Printer : Started {
  Printer() {
    calls.clear();
    gHost = {};
    gHost.askForJob = [](PRINTDLGA* request) WINAPI -> BOOL {
      if (request->Flags & PD_RETURNDC) request->hDC = paper = MakePaper();
      return true;
    };
    gHost.startDocument = [](HDC, const DOCINFOA* document) WINAPI { return Note(document->lpszDocName); };
    gHost.startPage = [](HDC) WINAPI { return Note("("); };
    gHost.endPage = [](HDC) WINAPI { return Note(")"); };
    gHost.endDocument = [](HDC) WINAPI { return Note("."); };
    DefaultPrintRecord(settings);
    OpenPrinting();
  }
  ~Printer() { ClosePrinting(); }

  static HDC MakePaper() {
    const BITMAPINFO format = {{sizeof(BITMAPINFOHEADER), 400, -400, 1, 32}};
    void* bits;
    const HDC context = CreateCompatibleDC(nullptr);
    SelectObject(context, CreateDIBSection(context, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    return context;
  }

  static int Note(const char* call) {
    calls += call;
    return 1;
  }

  /// A page of two inches by two, whose second inch across is red for the first inch down.
  Error PrintOnePage() const {
    const Rect page = {0, 0, 144, 144};
    const Rect square = {0, 72, 72, 144};
    PrintingPort* port = OpenPrintDocument(settings);
    OpenPrintPage(port, &page);
    SetForeColorValue(kRedColor);
    PaintRectShape(&square);
    ClosePrintPage(port);
    const Error outcome = ReadPrintError();
    ClosePrintDocument(port);
    return outcome;
  }

  static inline std::string calls;
  static inline HDC paper;
  PrintSettingsHandle settings = AllocateRecordHandle<PrintSettingsRecord>();
};

TEST_CASE_FIXTURE(Printer, "a page reaches the printer at the printer's resolution") {
  CHECK(RunPrintJobDialog(settings));
  CHECK(RunPrintJobDialog(settings));
  CHECK(PrintOnePage() == Error::kNone);
  CHECK(calls == "Halvorine().");

  const int inch = GetDeviceCaps(paper, LOGPIXELSX);
  CHECK(GetPixel(paper, inch - 3, 3) == RGB(255, 255, 255));
  CHECK(GetRValue(GetPixel(paper, 2 * inch - 3, inch - 3)) > 200);
  CHECK(GetGValue(GetPixel(paper, 2 * inch - 3, inch - 3)) < 50);
  CHECK(GetPixel(paper, 2 * inch - 3, inch + 3) == RGB(255, 255, 255));
}

TEST_CASE_FIXTURE(Printer, "a page without a started document fails") {
  SUBCASE("no printer was chosen") {}
  SUBCASE("the session was closed") {
    RunPrintJobDialog(settings);
    ClosePrinting();
  }
  SUBCASE("the printer refuses") {
    RunPrintJobDialog(settings);
    gHost.startDocument = [](HDC, const DOCINFOA*) WINAPI { return 0; };
  }
  CHECK(PrintOnePage() == Error::kBadParameter);
  CHECK(calls == "");
}

TEST_CASE_FIXTURE(Printer, "settings are refilled only when they are not ours") {
  (*settings)->copies = 5;
  CHECK_FALSE(ValidatePrintRecord(settings));
  CHECK((*settings)->copies == 5);
  (*settings)->version = 2;
  CHECK(ValidatePrintRecord(settings));
  CHECK(((*settings)->copies == 1 && (*settings)->pageHeight == 1200 && (*settings)->pageWidth == 960));

  int16_t block[12] = {kGetPrintResolutions, 9, 9, 9, 9, 9};
  PrintControlByKind(reinterpret_cast<PrintControlBlock*>(block));
  CHECK(std::ranges::equal(block, std::array{4, 0, 9, 9, 1, 0, 0, 0, 0, 1, 72, 72}));
}

TEST_CASE_FIXTURE(Printer, "the colour picker") {
  static constexpr PString kPrompt = PString::From("Tint");
  const RgbColor initial = {0x12AB, 0x3400, 0x56FF};
  RgbColor chosen = {};
  gHost.askForColor = [](CHOOSECOLORA* request) WINAPI -> BOOL {
    CHECK(std::exchange(request->rgbResult, RGB(0xFF, 0x80, 1)) == RGB(0x12, 0x34, 0x56));
    return request->lCustData != 0;
  };
  CHECK_FALSE(PickColorEntry({}, nullptr, &initial, &chosen));
  CHECK(chosen == RgbColor{});
  CHECK(PickColorEntry({}, &kPrompt, &initial, &chosen));
  CHECK(chosen == RgbColor{0xFFFF, 0x8080, 0x0101});
}

/// Plays the user of Windows' own dialogs: notes each one that shows, and answers it.
struct DialogUser {
  using Answer = void (*)(HWND dialog);

  explicit DialogUser(Answer answer) {
    current = this;
    answer_ = answer;
    timer_ = SetTimer(nullptr, 0, 50, Act);
  }
  ~DialogUser() {
    KillTimer(nullptr, timer_);
    current = nullptr;
  }

  static void CALLBACK Act(HWND, UINT, UINT_PTR, DWORD) {
    const HWND dialog = FindWindowA("#32770", nullptr);
    if (!current || !IsWindowVisible(dialog) || dialog == current->last) return;
    current->last = dialog;
    char text[128];
    current->titles.append(text, GetWindowTextA(dialog, text, sizeof text)).append("|");
    GetWindowRect(dialog, &current->frame);
    current->answer_(dialog);
  }

  static inline DialogUser* current;
  Answer answer_;
  UINT_PTR timer_;
  HWND last = nullptr;
  std::string titles;
  RECT frame = {};
};

/// Where the colour and file dialogs put themselves: across the middle, a third of the way down.
bool IsInUpperThird(const RECT& frame) {
  RECT desktop;
  GetWindowRect(GetDesktopWindow(), &desktop);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  return frame.left == (desktop.left + desktop.right) / 2 - width / 2 &&
         frame.top == (desktop.top + desktop.bottom) / 3 - height / 3;
}

TEST_CASE_FIXTURE(Printer, "the colour picker in Windows' own dialog") {
  gHost.askForColor = ChooseColorA;
  static constexpr PString kPrompt = PString::From("Tint");
  const RgbColor initial = {0x12AB, 0x3400, 0x56FF};
  RgbColor chosen = {};

  const DialogUser typing([](HWND dialog) {
    CHECK(GetDlgItemInt(dialog, COLOR_RED, nullptr, false) == 0x12);
    CHECK(GetDlgItemInt(dialog, COLOR_BLUE, nullptr, false) == 0x56);
    SetDlgItemInt(dialog, COLOR_RED, 0xFF, false);
    SetDlgItemInt(dialog, COLOR_GREEN, 0x80, false);
    SetDlgItemInt(dialog, COLOR_BLUE, 1, false);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  });
  CHECK(PickColorEntry({}, &kPrompt, &initial, &chosen));
  CHECK(typing.titles == "Tint|");
  CHECK(IsInUpperThird(typing.frame));
  CHECK(chosen == RgbColor{0xFFFF, 0x8080, 0x0101});

  // Without a prompt the dialog keeps its own title, and cancelling changes nothing.
  const DialogUser cancelling([](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
  CHECK_FALSE(PickColorEntry({}, nullptr, &initial, &chosen));
  CHECK((cancelling.titles != "Tint|" && cancelling.titles.size() > 1));
  CHECK(chosen == RgbColor{0xFFFF, 0x8080, 0x0101});
}

TEST_CASE_FIXTURE(Printer, "Windows' own print dialogs, on a system without a printer") {
  gHost.askForJob = PrintDlgA;
  gHost.askForPageSetup = PageSetupDlgA;
  const DialogUser user([](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
  CHECK_FALSE(RunPrintJobDialog(settings));
  CHECK(user.titles == "Print|");
  // Windows tells the user that there is no printer to set up.
  CHECK_FALSE(RunPageSetupDialog(settings));
  CHECK(user.titles.starts_with("Print|"));
  CHECK(user.titles.size() > std::string_view("Print|").size());
  // Without a chosen printer a page cannot be printed.
  CHECK(PrintOnePage() == Error::kBadParameter);
  CHECK(calls == "");
}

}  // namespace
}  // namespace hvml
