// Each page is recorded as a picture, played into an offscreen world, and sent to the printer as an image.
#pragma once

#include "hvml/printing.h"

namespace hvml::printing {

void OpenPrinting();
void ClosePrinting();
Error ReadPrintError();
void StorePrintError(Error error);
void PrintControlByKind(PrintControlBlock* block);

void DefaultPrintRecord(PrintSettingsHandle settings);
bool ValidatePrintRecord(PrintSettingsHandle settings);

PrintDialogState* PreparePageSetupDialog(PrintSettingsHandle settings);
PrintDialogState* PreparePrintJobDialog(PrintSettingsHandle settings);
bool RunPrintDialog(PrintSettingsHandle settings, PrintDialogPreparation* prepare);

PrintingPort* OpenPrintDocument(PrintSettingsHandle settings);
void ClosePrintDocument(PrintingPort* port);
void OpenPrintPage(PrintingPort* port, const Rect* page);
void ClosePrintPage(PrintingPort* port);

bool PickColor(Point unused, const PString* prompt, const RgbColor* initial, RgbColor* chosen);

}  // namespace hvml::printing
