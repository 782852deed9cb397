#include "core/dispatch/serve.h"
#include "toolbox/printing/printing.h"

namespace hvml {
namespace {

template <PrintDialogPreparation* kPrepare>
bool Run(PrintSettingsHandle settings) {
  return printing::RunPrintDialog(settings, kPrepare);
}

void ValidateSecond(PrintSettingsHandle, PrintSettingsHandle settings) { printing::ValidatePrintRecord(settings); }

/// A call that has no work where Windows drives the printer.
template <int kNumber>
constexpr Row kIdle = Answer<Call<27, kNumber, void()>{}>;

constexpr Row kRows[] = {
    Serve<OpenPrinting, printing::OpenPrinting>,
    Serve<ClosePrinting, printing::ClosePrinting>,
    Serve<ReadPrintError, printing::ReadPrintError>,
    Serve<StorePrintError, printing::StorePrintError>,
    Serve<PrintControlByKind, printing::PrintControlByKind>,
    Serve<DefaultPrintRecord, printing::DefaultPrintRecord>,
    Serve<ValidatePrintRecord, printing::ValidatePrintRecord>,
    Serve<ValidatePrintRecordPair, ValidateSecond>,
    Serve<RunPageSetupDialog, Run<printing::PreparePageSetupDialog>>,
    Serve<RunPrintJobDialog, Run<printing::PreparePrintJobDialog>>,
    Serve<PreparePageSetupDialog, printing::PreparePageSetupDialog>,
    Serve<PreparePrintJobDialog, printing::PreparePrintJobDialog>,
    Serve<RunPrintDialog, printing::RunPrintDialog>,
    Serve<OpenPrintDocument, printing::OpenPrintDocument>,
    Serve<ClosePrintDocument, printing::ClosePrintDocument>,
    Serve<OpenPrintPage, printing::OpenPrintPage>,
    Serve<ClosePrintPage, printing::ClosePrintPage>,
    Serve<PickColorEntry, printing::PickColor>,

    Answer<PrintSelector24Zero>,
    Answer<PrintSelector25Stub, -1>,
    Answer<PrintSelector26Stub, -3>,
    kIdle<1>,
    kIdle<2>,
    kIdle<17>,
    kIdle<21>,
    kIdle<22>,
    kIdle<23>,
};

}  // namespace

extern constexpr SelectorGroup kPrintingSelectors = kRows;

}  // namespace hvml
