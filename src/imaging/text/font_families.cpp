/*
 * Keeps a table of the host's font families and converts between their numbers, face names and
 * platform names. BuildFontTable has GDI call AddFamily for the families it knows, and a family's
 * position in gFamilies becomes its number. While the table is empty, before it is built or after
 * FreeFontFamilies, lookups give an empty name or 0.
 */
#include "imaging/text/font_families.h"

#include <ranges>

#include "core/windows/native_objects.h"
#include "support/buffer.h"
#include "support/text.h"

namespace hvml::imaging {
namespace {

/// The host's faces that stand for a family of the platform.
constexpr struct {
  std::string_view platformName;
  std::string_view faceName;
} kFontMap[] = {
    {"System", "System"},
    {"Sans", "MS Sans Serif"},
    {"Serif", "MS Serif"},
    {"Mono", "Terminal"},
    {"Times", "Times New Roman"},
    {"Helvetica", "Arial"},
    {"Courier", "Courier New"},
    {"Symbol", "Symbol"},
    {"Unicode", "Lucida Sans Unicode"},
    {"Cyberbit", "Bitstream Cyberbit"},
};

using FaceName = BoundedPString<LF_FACESIZE - 1>;

struct FontFamilyRecord {
  std::string_view platformName;  ///< Empty for most.
  FaceName faceName;
};

Buffer<FontFamilyRecord> gFamilies;

std::string_view PlatformNameOf(std::string_view faceName) {
  for (const auto& row : kFontMap) {
    if (EqualIgnoringCase(row.faceName, faceName)) return row.platformName;
  }
  return {};
}

// Looks at the last entry alone, so a repeat is dropped only when it directly follows its twin. A
// zero result makes GDI stop, with the families found so far kept.
int CALLBACK AddFamily(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM) {
  const std::string_view name = UpToTerminator({font->lfFaceName, LF_FACESIZE});
  // Some hosts report a family once for each of its character sets.
  if (!gFamilies.empty() && gFamilies.back().faceName.View() == name) return TRUE;
  return gFamilies.Push({PlatformNameOf(name), FaceName::From(name)});
}

bool HasFamily(int16_t font) { return font >= 0 && font < std::ssize(gFamilies); }

}  // namespace

void BuildFontTable() {
  gFamilies.Clear();
  const windows::WindowContext screen(nullptr);
  EnumFontFamiliesA(screen.Get(), nullptr, AddFamily, 0);
}

void FreeFontFamilies() { gFamilies = {}; }

// The view points into the table, so it lasts only until the table is next built or freed.
std::string_view FaceNameOfNumber(int16_t font) {
  return gFamilies.empty() ? std::string_view() : gFamilies[HasFamily(font) ? font : 0].faceName.View();
}

void GetFontNameOfNumber(int16_t font, PString* name) {
  name->Assign(HasFamily(font) ? gFamilies[font].platformName : std::string_view());
}

int16_t GetFontNumberOfName(std::string_view name) {
  // Most families have an empty platform name, which an empty `name` would match below.
  if (name.empty()) return 0;
  // Of several matches, the one with the highest number wins.
  for (const FontFamilyRecord& family : std::views::reverse(gFamilies)) {
    if (EqualIgnoringCase(name, family.faceName.View()) || EqualIgnoringCase(name, family.platformName)) {
      return static_cast<int16_t>(&family - gFamilies.begin());
    }
  }
  return 0;
}

void ListFontFaceNames(Handle names) {
  for (const FontFamilyRecord& family : gFamilies) {
    // The length byte and the characters are copied in one piece, as they lie in the record.
    if (Failed(AppendBytesToHandle(&family.faceName, names, 1 + family.faceName.length))) return;
  }
}

}  // namespace hvml::imaging
