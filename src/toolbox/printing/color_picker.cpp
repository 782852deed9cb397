#include <string>

#include "toolbox/common_dialogs.h"
#include "toolbox/printing/print_host.h"
#include "toolbox/printing/printing.h"

namespace hvml::printing {
namespace {

UINT_PTR CALLBACK TitleAndPlace(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return false;
  if (const LPARAM title = reinterpret_cast<CHOOSECOLORA*>(lParam)->lCustData)
    SetWindowTextA(dialog, reinterpret_cast<const char*>(title));
  toolbox::PlaceOnDesktop(dialog, toolbox::kUpperThird);
  return true;
}

}  // namespace

bool PickColor(Point, const PString* prompt, const RgbColor* initial, RgbColor* chosen) {
  if (!initial || !chosen) return false;
  const std::string title(prompt ? prompt->View() : "");
  COLORREF customColors[16] = {};
  CHOOSECOLORA request = {.lStructSize = sizeof request,
                          .hwndOwner = GetActiveWindow(),
                          .rgbResult = RGB(initial->red >> 8, initial->green >> 8, initial->blue >> 8),
                          .lpCustColors = customColors,
                          .Flags = CC_FULLOPEN | CC_RGBINIT | CC_ENABLEHOOK,
                          .lCustData = prompt ? reinterpret_cast<LPARAM>(title.c_str()) : 0,
                          .lpfnHook = TitleAndPlace};
  if (!gHost.askForColor(&request)) return false;
  *chosen = toolbox::RgbOfHostColor(request.rgbResult);
  return true;
}

}  // namespace hvml::printing
