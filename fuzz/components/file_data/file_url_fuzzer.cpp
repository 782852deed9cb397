/*
 * Converts any text to a path, read both as a URL and as a platform path, and traps on an embedded
 * zero byte.
 */
#include "components/file_data/file_url.h"
#include "support/bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(hvml::AsText({data, size}));
  for (const std::string& url : {text, hvml::file_data::UrlOfPlatformPath(text)}) {
    const auto path = hvml::file_data::ConvertURLToPath(url);
    if (path && path->find('\0') != path->npos) __builtin_trap();
  }
  return 0;
}
