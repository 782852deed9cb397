// The host's objects that the imaging layer keeps while it runs.
#pragma once

namespace hvml::imaging {

void StartGdiBackEnd();
void StopGdiBackEnd();

}  // namespace hvml::imaging
