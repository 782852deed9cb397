/*
 * Gives hosts access to fields of gLowMemory by selector. Four small templates read, write or copy
 * whichever field is their template argument, and the table pairs selectors with instances of
 * them. The accessors neither check nor convert a value, and take no lock themselves.
 */
#include "core/dispatch/serve.h"
#include "core/low_memory/low_memory.h"

namespace hvml {
namespace {

using Block = LowMemoryBlock;

// Applying a pointer to member to an object yields an lvalue, so decltype gives a reference type.
// Without the reference stripped, Read would return a reference into the block and not a value.
template <auto kField>
using FieldType = std::remove_reference_t<decltype(gLowMemory.*kField)>;

// The field is a template argument, so each instance is a plain function without parameters that a
// row can name. Its return type follows the field's declaration: changing a field's type in
// LowMemoryBlock changes the signature here too.
template <auto kField>
FieldType<kField> Read() {
  return gLowMemory.*kField;
}

// The store takes effect at once for library code that reads the same field.
template <auto kField>
void Write(FieldType<kField> value) {
  gLowMemory.*kField = value;
}

// For records such as colours and rectangles, which go to the caller's storage and not into a
// return value. The pointer must be valid, as it is written through unconditionally.
template <auto kField>
void CopyOut(FieldType<kField>* record) {
  *record = gLowMemory.*kField;
}

// The counterpart for records coming in; the block keeps its own copy, so the caller's record may
// go away afterwards.
template <auto kField>
void CopyIn(const FieldType<kField>* record) {
  gLowMemory.*kField = *record;
}

// UpdateTickCount is the one row that computes its answer and does not name a field. Some fields
// have only a Write row here, such as imagingError, so this table offers no way to read them back.
constexpr Row kRows[] = {
    Serve<GetExtensionGlobals, Read<&Block::extensionGlobals>>,
    Serve<GetSystemVersionWord, Read<&Block::systemVersion>>,
    Serve<UpdateTickCount, core::UpdateTickCount>,
    Serve<GetDoubleClickTicks, Read<&Block::doubleClickTicks>>,

    Serve<GetZoneGlobal, Read<&Block::zone>>,
    Serve<GetDefaultZoneToken, Read<&Block::defaultZoneToken>>,
    Serve<SetAlternateZoneToken, Write<&Block::alternateZoneToken>>,

    Serve<GetSystemResourceFile, Read<&Block::systemResourceFile>>,
    Serve<GetResourceLoadFlag, Read<&Block::resourceLoadFlag>>,
    Serve<GetResourceError, Read<&Block::resourceError>>,

    Serve<GetScreenBaseAddress, Read<&Block::screenBaseAddress>>,
    Serve<GetMainDeviceGlobal, Read<&Block::mainDevice>>,
    Serve<GetDisplayDeviceList, Read<&Block::displayDeviceList>>,
    Serve<GetCurrentDeviceHandle, Read<&Block::currentDevice>>,
    Serve<SetImagingErrorGlobal, Write<&Block::imagingError>>,
    Serve<GetBlackColor, CopyOut<&Block::blackColor>>,
    Serve<GetWhiteColor, CopyOut<&Block::whiteColor>>,

    Serve<GetCursorBusyFlag, Read<&Block::cursorBusy>>,
    Serve<GetCursorDevice, Read<&Block::cursorDevice>>,
    Serve<GetCursorRect, CopyOut<&Block::cursorRect>>,
    Serve<GetCursorStateByte, Read<&Block::cursorState>>,
    Serve<GetCursorShieldCount, Read<&Block::cursorShieldCount>>,
    Serve<SetCursorShieldRect, CopyIn<&Block::cursorShieldRect>>,

    Serve<GetWindowList, Read<&Block::windowList>>,
    Serve<GetDesktopRegion, Read<&Block::desktopRegion>>,
    Serve<GetLowMemWord_09FA, Read<&Block::windowWord09FA>>,
    Serve<SetLowMemWord_09FA, Write<&Block::windowWord09FA>>,
    Serve<GetMenuList, Read<&Block::menuList>>,
    Serve<GetMenuBarHeight, Read<&Block::menuBarHeight>>,
    Serve<SetMenuBarHeight, Write<&Block::menuBarHeight>>,

    Serve<SetSoundChannelMode, Write<&Block::soundChannelMode>>,
    Serve<GetCompressionManagerGlobals, Read<&Block::compressionManagerGlobals>>,
    Serve<SetCompressionManagerGlobals, Write<&Block::compressionManagerGlobals>>,

    Serve<SetLowMemLong_0130, Write<&Block::hostLong0130>>,
    Serve<GetLowMemWord_022C, Read<&Block::hostWord022C>>,
    Serve<SetLowMemWord_022C, Write<&Block::hostWord022C>>,
};

}  // namespace

extern constexpr SelectorGroup kLowMemorySelectors = kRows;

}  // namespace hvml
