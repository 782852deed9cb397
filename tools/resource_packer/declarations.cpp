// The top level of a source file.
#include <functional>

#include "fields.h"
#include "hvml/resources.h"
#include "package.h"

namespace hvml::packer {
namespace {

void ReadResource(Source& source, const Gallery& gallery, Package& package) {
  static const std::map<std::string, uint8_t> kAttributes = {
      {"system", kResourceInSystemZone}, {"purgeable", kResourcePurgeable}, {"locked", kResourceLocked},
      {"protected", kResourceProtected}, {"preload", kResourcePreload},
  };
  // The initializers run in the order written: type, id, then the place, which later messages
  // about a duplicate give.
  Resource resource = {.type = source.Code(), .id = source.Number<int16_t>(), .origin = source.Where()};
  // The name is optional and has to stand before the attributes.
  if (source.At(TokenKind::kText)) resource.name = ReadShortText(source);
  while (source.At(TokenKind::kWord)) resource.attributes |= source.Choice(kAttributes, "an attribute");
  resource.data = ReadFields(source, gallery);
  package.Add(std::move(resource));
}

}  // namespace

// Compares with every resource added so far, including those that components and aliases declare.
// The message gives both places, as in "test:2: this type and id 1 are taken by test:1".
void Package::Add(Resource resource) {
  for (const Resource& other : resources) {
    if (other.type == resource.type && other.id == resource.id) {
      Fail(resource.origin + ": this type and id " + std::to_string(other.id) + " are taken by " + other.origin);
    }
  }
  resources.push_back(std::move(resource));
}

void ReadDeclarations(Source& source, Package& package) {
  // Palettes and drawings live as long as this one reading, while resources and exports stay in
  // the package.
  Gallery gallery;
  // Each action runs as soon as its word is read, so a palette or drawing must be declared above
  // its first use.
  const std::map<std::string, std::function<void()>> declarations = {
      {"resource", [&] { ReadResource(source, gallery, package); }},
      {"component", [&] { ReadComponent(source, package); }},
      {"alias", [&] { ReadAlias(source, package); }},
      {"export", [&] { package.exports.insert(source.Text()); }},
      {"const", [&] { source.DefineConstant(); }},
      {"palette", [&] { gallery.DefinePalette(source); }},
      {"art", [&] { gallery.DefineArt(source); }},
  };
  while (!source.At(TokenKind::kEnd)) source.Choice(declarations, "a declaration")();
}

}  // namespace hvml::packer
