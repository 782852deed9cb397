// The resources that describe dialogs, as the resource manager delivers them: in the host's byte order.
//
// A title is cut to the bytes that are there. A resource that is too short for its fixed fields gives nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hvml/types.h"
#include "support/bytes.h"

namespace hvml::dialogs {

/// Any other code leaves a dialog where its bounds say.
enum Placement : uint16_t {
  kPlaceAsStored = 0,
  kCenterOnMainScreen = 0x280A,
  kAlertOnMainScreen = 0x300A,
  kAlertOnParentScreen = 0x700A,
  kAlertOnFrontWindow = 0xB00A,
};

/// A 'DLOG' or an 'ALRT'.
struct DialogTemplate {
  Rect bounds;
  int16_t definition;
  bool visible;
  bool closeBox;
  /// The host's word for the window; an 'ALRT' has none.
  int32_t reference;
  int16_t itemListId;
  std::string title;
  uint16_t placement;
};

/// One item of a 'DITL'.
struct ItemTemplate {
  Rect rect;
  int16_t type;
  bool enabled;
  std::string data;

  /// The data as a resource's id or an icon's number; 0 if it is too short.
  int16_t Number() const;
};

/// A 'CNTL'.
struct ControlTemplate {
  Rect rect;
  int16_t value = 0;
  Flag visible = 1;
  int16_t maximum = 1;
  int16_t minimum = 0;
  int16_t procId = 0;
  std::string title;
};

std::optional<DialogTemplate> ReadDialogTemplate(ByteView bytes);
std::optional<DialogTemplate> ReadAlertTemplate(ByteView bytes);
std::optional<ControlTemplate> ReadControlTemplate(ByteView bytes);
/// Those that lie wholly inside the resource.
std::vector<ItemTemplate> ReadItemTemplates(ByteView bytes);

}  // namespace hvml::dialogs
