#pragma once

namespace hvml::imaging {

void StartText();
void StopText();

}  // namespace hvml::imaging
