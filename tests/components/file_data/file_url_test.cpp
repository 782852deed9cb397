/*
 * Tests the conversion of file URLs to Windows paths, including its refusals and length limit, and
 * the way from a platform path to a URL and back.
 */
#include "components/file_data/file_url.h"

#include "harness/test.h"

namespace hvml::file_data {
namespace {

std::string PathOf(std::string_view url) {
  const Result<std::string> path = ConvertURLToPath(url);
  return path ? *path : "refused";
}

TEST_CASE("file URLs become host paths") {
  const std::pair<const char*, const char*> cases[] = {
      {"file:///C/Movies/a.mov", R"(C:\Movies\a.mov)"},
      {"<url:FILE://LocalHost/c:/My%20Movies/a%2emov>", R"(c:\My Movies\a.mov)"},
      {"file:///D|/x;type=i/100%.mov;v=2", R"(D:\x\100%.mov)"},
      {"file:///*/server/share/a%4", R"(\\server\share\a%4)"},
      {"file://elsewhere/C/a.mov", "refused"},
      {"http:///C/a.mov", "refused"},
      {"file:///Movies/a.mov", "refused"},
      {"file:///C/a.mov%00.txt", "refused"},
      {"file:///C/a%5Cb", "refused"},
      {"<", "refused"},
  };
  // Parameters after a semicolon are dropped, and an incomplete escape such as %4 stays as it is.
  for (const auto& [url, path] : cases) CHECK(PathOf(url) == path);
}

TEST_CASE("a path longer than a host path can be is refused") {
  // Three characters of drive and 252 of name make 255, the longest path accepted.
  const std::string longest = "C:\\" + std::string(252, 'a');
  CHECK(PathOf("file:///C/" + std::string(252, 'a')) == longest);
  CHECK(PathOf("file:///C/" + std::string(253, 'a')) == "refused");
  CHECK(PathOf("file:///C/" + std::string(126, 'a') + "/" + std::string(126, 'b')) == "refused");
}

TEST_CASE("a path's URL leads back to it") {
  CHECK(UrlOfPlatformPath("C:Movies:a.mov") == "file:///C/Movies/a.mov");
  // The semicolon and the percent sign must be escaped in the URL, or the way back would drop ";b"
  // and turn %41 into "A".
  CHECK(PathOf(UrlOfPlatformPath("C:a;b:%41.mov")) == R"(C:\a;b\%41.mov)");
}

}  // namespace
}  // namespace hvml::file_data
