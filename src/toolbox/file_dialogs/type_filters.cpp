#include "toolbox/file_dialogs/type_filters.h"

namespace hvml::file_dialogs {
namespace {

struct TypeFilter {
  FourCc type;
  std::string_view text;
};

constexpr TypeFilter kFilters[] = {
    {"MooV"_cc, "Halvorine Movies Files (*.mov)|*.mov|"},
    {"WAVE"_cc, "WAVE Sound Files (*.wav)|*.wav|"},
    {"PICT"_cc, "Tovarin Picture Files (*.pct)|*.pct;*.pic|"},
    {"PICS"_cc, "Picture Sequence Files (*.pcs)|*.pcs|"},
    {"scbk"_cc, "Tovarin Scrapbook Files (*.scb)|*.scb|"},
    {"AVI "_cc, "Video for Windows Files (*.avi)|*.avi|"},
    {"AU  "_cc, "AU Sound Files (*.au)|*.au|"},
    {"OMF "_cc, "OMF Files (*.omf)|*.omf|"},
    {"AIFF"_cc, "AIFF Audio Files (*.aif)|*.aif|"},
    {"HVR "_cc, "HVML Resource Files (*.hvr)|*.hvr|"},
    {"DVC "_cc, "DVC Files (*.dif)|*.dif|"},
    {"MPG "_cc, "MPEG Files (*.mpg)|*.mpg|"},
    {"FLC "_cc, "Flick Files (*.flc)|*.flc|"},
    {"AHVW"_cc, "Movie Files|*.mov;*.avi;*.au;*.aiff;*.dif;*.flc;*.fli;*.mpg;*.omf;*.wav;|"},
    {"ASND"_cc, "Audio Files(*.aiff,*.au,*.wav)|*.aiff;*.au;*.wav|"},
    {"ABMP"_cc, "Image Files(*.bmp,*.pic,*.pct)|*.bmp;*.pic;*.pct|"},
};

}  // namespace

std::string HostFilterFor(std::span<const FourCc> types) {
  std::string text;
  for (const FourCc type : types) {
    if (const auto known = std::ranges::find(kFilters, type, &TypeFilter::type); known != std::end(kFilters))
      text += known->text;
  }
  text += "All Files (*.*)|*.*|";
  std::ranges::replace(text, '|', '\0');
  return text;
}

}  // namespace hvml::file_dialogs
