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

}  // namespace hvml::printing
