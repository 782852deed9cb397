/*
 * Looks up a handler's name and language in one list of the component's strings; either output may
 * be null and is then skipped.
 */
#include "components/common/media_type_names.h"

#include "hvml/components.h"
#include "hvml/strings.h"
#include "support/result.h"

namespace hvml {

Error ReadMediaTypeName(ComponentInstance self, MediaTypeName which, PString* name, int32_t* language) {
  constexpr int16_t kNameList = -19179;
  constexpr int16_t kLanguageOfList = 1;

  if (language) {
    PString number;
    // The language is kept as text in the list's first entry, hence the conversion.
    TRY(ComponentPublicIndexedString(self, &number, kNameList, kLanguageOfList));
    PStringToNumber(&number, language);
  }
  return name ? ComponentPublicIndexedString(self, name, kNameList, static_cast<int16_t>(which)) : Error::kNone;
}

}  // namespace hvml
