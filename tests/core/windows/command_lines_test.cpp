/*
 * Checks how a command line is split into arguments and how a link and a registered command make
 * the line that opens it.
 */
#include "core/host/command_lines.h"

#include "harness/test.h"

namespace hvml::host {
namespace {

TEST_CASE("arguments are parted by spaces alone") {
  CHECK(ArgumentsOf("player").empty());
  CHECK(ArgumentsOf("player  ").empty());
  // Quotes do not join words here, so "b c" gives two arguments that keep their quotes.
  CHECK(ArgumentsOf("player  a \"b c\"") == std::vector<std::string_view>{"a", "\"b", "c\""});
}

TEST_CASE("a link becomes one quoted argument, or nothing") {
  constexpr std::string_view kCommand = R"("C:\Web Tools\View.EXE" -new "%1")";
  // The program is put in lower case, its own arguments are dropped, and the target is quoted
  // whole.
  CHECK(CommandLineForLink(kCommand, "http://a/b c") == R"("c:\web tools\view.exe" "http://a/b c")");
  // The last backslash is doubled, or it would escape the closing quote.
  CHECK(CommandLineForLink(kCommand, R"(d:\)") == R"("c:\web tools\view.exe" "d:\\")");

  for (const std::string_view target : {"", "-x", "/x", "a\" -x", "a\nb"}) CHECK(!CommandLineForLink(kCommand, target));
  // The length is given because the text would otherwise end at the zero.
  CHECK(!CommandLineForLink(kCommand, std::string_view("a\0b", 3)));
  CHECK(!CommandLineForLink(kCommand, std::string(1000, 'a')));
  CHECK(!CommandLineForLink("RunDLL32.exe url.dll,Open %1", "a"));
  CHECK(!CommandLineForLink("view.bat %1", "a"));
}

}  // namespace
}  // namespace hvml::host
