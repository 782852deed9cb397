// Components and aliases: one declaration gives the registration, the strings, the entry's name and the export.
#include <functional>
#include <utility>

#include "fields.h"
#include "hvml/components.h"
#include "package.h"
#include "storage/components/registration_format.h"

namespace hvml::packer {
namespace {

using Properties = std::map<std::string, std::function<void()>>;

/// Reads what components and aliases have in common, and declares resources on their behalf.
class RegistrationReader {
 public:
  // The members are set in the order of their declaration, so the id is read before the place is
  // noted. That place is then the origin of every resource that this declaration adds.
  RegistrationReader(Source& source, Package& package)
      : source_(source), package_(package), id_(source.Number<int16_t>()), origin_(source.Where()) {}

  int16_t Id() const { return id_; }
  registry::RegistrationHead& Head() { return head_; }

  // Adds the common properties to the caller's own. An insert leaves existing keys alone, so a
  // caller could replace a common property by giving one of the same name.
  void ReadProperties(Properties properties) {
    properties.insert({
        {"type", [&] { head_.key.type = source_.Code(); }},
        {"subtype", [&] { head_.key.subtype = source_.AtNumber() ? source_.Number<uint32_t>() : source_.Code(); }},
        {"manufacturer", [&] { head_.key.manufacturer = source_.Code(); }},
        {"flags", [&] { head_.key.flags = source_.Number<uint32_t>(); }},
        {"name", [&] { head_.name = ReadString(); }},
        {"info", [&] { head_.info = ReadString(); }},
        {"icon", [&] { head_.icon = ReadReference(); }},
    });
    // Properties may come in any order, and each runs its action as soon as its name is read.
    // Texts therefore declare their resources here, before the registration that refers to them.
    source_.Block([&] { source_.Choice(properties, "a property")(); });
    // Zero stands for a type that was not given.
    if (head_.key.type == 0) source_.Fail("a type is needed");
  }

  // Copies the bytes, so the writer may go out of scope afterwards. A type and id already in the
  // package end the run.
  void Declare(ComponentResourceRef resource, const ByteWriter& data) {
    const ByteView bytes = data.Written();
    package_.Add({.type = resource.type, .id = resource.id, .data = {bytes.begin(), bytes.end()}, .origin = origin_});
  }

 private:
  // The braces guarantee that the code is read before the number. The arguments of an ordinary
  // call could be read in either order.
  ComponentResourceRef ReadReference() { return {source_.Code(), source_.Number<int16_t>()}; }

  /// A reference to a resource, or a text with or without the id that it is to have.
  ComponentResourceRef ReadString() {
    // A code refers to a resource by type and id, and nothing is declared for it.
    if (source_.At(TokenKind::kCode)) return ReadReference();
    // Without a number the id comes from a counter in the package, so texts from different
    // declarations do not get the same one. The first in the test gets 0x8300.
    const ComponentResourceRef string = {"STR "_cc,
                                         source_.AtNumber() ? source_.Number<int16_t>() : package_.nextStringId++};
    ByteWriter data;
    data.PString(ReadShortText(source_));
    Declare(string, data);
    return string;
  }

  Source& source_;
  Package& package_;
  int16_t id_;
  std::string origin_;
  // The manufacturer has a default, and the rest of the key and the references start as zeros.
  registry::RegistrationHead head_ = {.key = {.manufacturer = kOwnManufacturer}};
};

// Five 32-bit words, 20 bytes in all, in this order for the registration's own key and for an
// alias's target alike.
void WriteKey(ByteWriter& out, const ComponentKey& key) {
  for (const uint32_t word : {key.type, key.subtype, key.manufacturer, key.flags, key.flagsMask}) out.U32(word);
}

void WriteReference(ByteWriter& out, ComponentResourceRef reference) {
  out.FourCc(reference.type);
  out.I16(reference.id);
}

// Takes 44 bytes: the key and four references of 6 bytes each. Nothing here sets the reference to
// code, so it is stored as zeros.
void WriteHead(ByteWriter& out, const registry::RegistrationHead& head) {
  WriteKey(out, head.key);
  for (const ComponentResourceRef reference : {head.code, head.name, head.info, head.icon}) {
    WriteReference(out, reference);
  }
}

/// A key in which whatever is left out matches anything.
ComponentKey ReadTarget(Source& source) {
  // Starting from zeros matters, as zero is what stands for a field left out.
  ComponentKey key = {};
  const Properties properties = {
      {"type", [&] { key.type = source.Code(); }},
      {"subtype", [&] { key.subtype = source.Code(); }},
      {"manufacturer", [&] { key.manufacturer = source.Code(); }},
      {"flags", [&] { key.flags = source.Number<uint32_t>(); }},
      {"mask", [&] { key.flagsMask = source.Number<uint32_t>(); }},
  };
  source.Block([&] { source.Choice(properties, "a field of a key")(); });
  return key;
}

}  // namespace

void ReadComponent(Source& source, Package& package) {
  RegistrationReader reader(source, package);
  std::string entry;
  uint32_t version = 0;
  uint32_t options = 0;
  reader.ReadProperties({
      {"entry", [&] { entry = source.Text(); }},
      {"version", [&] { version = source.Number<uint32_t>(); }},
      {"registration", [&] { options = source.Number<uint32_t>(); }},
  });
  // The entry's name goes into a resource and into the list of exports, so there is no useful
  // default for it.
  if (entry.empty()) source.Fail("an entry is needed");

  // The flags travel in the platform's entry, and take the place of the head's when it is chosen.
  const uint32_t flags = std::exchange(reader.Head().key.flags, 0);
  const ComponentResourceRef code = {registry::kEntryNameResource, reader.Id()};

  ByteWriter registration;
  // The flags have been taken out of the head by now. With flags 0x38 the head stores 0, and the
  // platform entry below stores 0x38.
  WriteHead(registration, reader.Head());
  registration.U32(version);
  // The bit announces the count and the entry that follow, so it is set whatever the declaration
  // says: 0x11 becomes 0x19.
  registration.U32(options | registry::kHasPlatformEntries);
  registration.I16(0);  // icon family
  // The count covers the next three writes, which form one entry: the flags, the reference to the
  // code and the platform.
  registration.U32(1);  // platform entries
  registration.U32(flags);
  WriteReference(registration, code);
  registration.I16(registry::kOwnPlatform);
  // The registration and the entry's name share the declaration's id and differ in type.
  reader.Declare({registry::kComponentResource, reader.Id()}, registration);

  ByteWriter entryName;
  entryName.Bytes(AsBytes(entry));
  // The name is stored with a closing zero and no length byte: "Go" becomes 47 6F 00.
  entryName.U8(0);
  reader.Declare(code, entryName);
  package.exports.insert(entry);
}

void ReadAlias(Source& source, Package& package) {
  RegistrationReader reader(source, package);
  ComponentKey target = {};
  reader.ReadProperties({{"target", [&] { target = ReadTarget(source); }}});
  // The target needs a type of its own, besides the type of the alias that ReadProperties asks
  // for.
  if (target.type == 0) source.Fail("a target with a type is needed");

  ByteWriter registration;
  WriteHead(registration, reader.Head());
  // An alias is a head with the target's key straight behind it. It has no version, entry or
  // export.
  WriteKey(registration, target);
  reader.Declare({registry::kAliasResource, reader.Id()}, registration);
}

}  // namespace hvml::packer
