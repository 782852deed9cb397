// The calls of Windows that need a user or a printer. Tests put their own in.
#pragma once

#include <windows.h>

#include <commdlg.h>

namespace hvml::printing {

struct PrintHost {
  decltype(&PrintDlgA) askForJob = PrintDlgA;
  decltype(&PageSetupDlgA) askForPageSetup = PageSetupDlgA;
  decltype(&ChooseColorA) askForColor = ChooseColorA;
  decltype(&StartDocA) startDocument = StartDocA;
  decltype(&EndDoc) endDocument = EndDoc;
  decltype(&StartPage) startPage = StartPage;
  decltype(&EndPage) endPage = EndPage;
};

inline PrintHost gHost;

/// Puts a dialog in the middle of the desktop's width, and one `verticalDivisor`th of the way down the room it leaves.
inline void PlaceOnDesktop(HWND dialog, int verticalDivisor) {
  RECT desktop;
  RECT own;
  GetWindowRect(GetDesktopWindow(), &desktop);
  GetWindowRect(dialog, &own);
  SetWindowPos(dialog, nullptr, (desktop.left + desktop.right) / 2 - (own.right - own.left) / 2,
               (desktop.top + desktop.bottom) / verticalDivisor - (own.bottom - own.top) / verticalDivisor, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace hvml::printing
