// The imaging error: where every imaging call leaves its failure.
#pragma once

#include "support/result.h"

namespace hvml::imaging {

Error ImagingError();
void SetImagingError(Error error);

/// Makes a failure the imaging error, and passes any outcome on. Success leaves an earlier failure standing.
inline Error Report(Error outcome) {
  if (Failed(outcome)) SetImagingError(outcome);
  return outcome;
}

/// The value; or else a null one, with the failure as the imaging error.
template <typename T>
T ValueOrReport(const Result<T>& result) {
  return Failed(Report(result.error())) ? T{} : *result;
}

}  // namespace hvml::imaging
