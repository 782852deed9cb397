#pragma once

namespace hvml::scrap {

void ForgetScrapInfo();

}  // namespace hvml::scrap
