// The components and exports that the library carries: every registration in its resources becomes a component that
// opens, and every entry that its resources or headers name is exported.
#include <set>
#include <string>

#include "core/handles.h"
#include "harness/host.h"
#include "hvml/components.h"
#include "hvml/resources.h"
#include "support/bytes.h"
#include "support/text.h"

namespace hvml {
namespace {

std::string Describe(Component component) {
  ComponentKey key = {};
  DescribeComponent(component, &key, nullptr, nullptr, nullptr);
  std::string text;
  for (const FourCc code : {key.type, key.subtype, key.manufacturer}) {
    text += " '";
    for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>(code >> shift);
    text += "'";
  }
  return text;
}

TEST_CASE_FIXTURE(Started, "every component registered from the library's resources opens and closes") {
  // Start-up leaves the library's own resources current.
  const ComponentKey anything = {};
  const int32_t count = CountMatchingComponents(&anything);
  CHECK(count == CountResourcesOfTypeInCurrentFile("thng"_cc) + CountResourcesOfTypeInCurrentFile("thga"_cc));

  int32_t opened = 0;
  for (Component next = {}; (next = NextMatchingComponent(next, &anything)) != Component::kNone; ++opened) {
    CAPTURE(Describe(next));
    ComponentInstance instance = {};
    CHECK(OpenInstanceOfComponent(next, &instance) == Error::kNone);
    CHECK(CloseInstance(instance) == Error::kNone);
    CHECK(OpenInstanceCount(next) == 0);
  }
  CHECK(opened == count);
}

/// The names in a module's table of exports.
std::set<std::string> ExportsOf(HMODULE module) {
  const auto* base = reinterpret_cast<const char*>(module);
  const auto* headers =
      reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
  const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  std::set<std::string> found;
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) found.insert(base + names[i]);
  return found;
}

TEST_CASE_FIXTURE(Started, "the library exports its dispatcher, its component calls and every component entry") {
  // Declared in hvml/call.h and hvml/components.h.
  std::set<std::string> expected = {"theHVMLDispatcher", "_CallComponent", "_CallComponentFunctionWithStorage"};
  const int16_t entries = CountResourcesOfTypeInCurrentFile("dlle"_cc);
  CHECK(entries > 0);
  for (int16_t index = 1; index <= entries; ++index) {
    const Handle entry = ResourceAtIndexInCurrentFile("dlle"_cc, index);
    REQUIRE(entry);
    expected.insert(std::string(UpToTerminator(AsText(BytesOf(entry)))));
  }

  const HMODULE library = GetModuleHandleA("hvml.dll");
  REQUIRE(library);
  const std::set<std::string> exported = ExportsOf(library);
  for (const std::string& name : expected) {
    CAPTURE(name);
    CHECK(exported.contains(name));
  }
  CHECK(exported.size() == expected.size());
}

}  // namespace
}  // namespace hvml
