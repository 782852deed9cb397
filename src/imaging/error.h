// The imaging error: where every imaging call leaves its failure.
#pragma once

#include "hvml/errors.h"

namespace hvml::imaging {

Error ImagingError();
void SetImagingError(Error error);

/// Makes a failure the imaging error, and passes any outcome on. Success leaves an earlier failure standing.
inline Error Report(Error outcome) {
  if (Failed(outcome)) SetImagingError(outcome);
  return outcome;
}

}  // namespace hvml::imaging
