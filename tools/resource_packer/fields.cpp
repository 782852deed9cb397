// The fields that a resource's data is written in.
#include "fields.h"

#include <cctype>
#include <cmath>

namespace hvml::packer {
namespace {

// Bounds every single count and size, 16 MiB at most, before it is used in arithmetic.
constexpr int64_t kMaxResourceBytes = 1 << 24;

// Turns the fields between braces into bytes, in one pass and in the order of the text. Numbers
// that depend on later fields are reserved as zeros and filled in afterwards: counts and lengths
// when their braces close, offsets after the last field.
class FieldReader {
 public:
  FieldReader(Source& source, const Gallery& gallery) : source_(source), gallery_(gallery) {}

  std::vector<uint8_t> ReadAll() {
    Group();
    // Offsets wait until everything is read, so a label may stand behind the fields that refer to
    // it.
    for (const auto& [label, slot] : offsets_) {
      if (!labels_.contains(label)) source_.Fail("there is no label '" + label + "'");
      Fill(slot, labels_[label]);
    }
    // The writer is asked once, after the last write, and not after every field.
    if (!out_.Ok()) source_.Fail("the resource is too large");
    return {out_.Written().begin(), out_.Written().end()};
  }

 private:
  /// An integer field whose value is known only later.
  struct Slot {
    size_t position;
    int bytes;
  };

  // Reads one field or a nested group. Group and Field call each other, so braces can be nested.
  void Field();

  // Values

  template <std::integral T>
  void Integers() {
    // One word covers a whole list, so "u8 1 2 3" is a single field of three bytes. At least one
    // number is required.
    do {
      out_.Big<T>(source_.Number<T>());
    } while (source_.AtNumber());
  }

  void Code() { out_.FourCc(source_.Code()); }
  void Color() { out_.Color(source_.Color()); }
  // The braces make sure that the numbers are read from left to right, so "point 1 -1" gives 0001
  // FFFF.
  void Point() { out_.Point({source_.Number<int16_t>(), source_.Number<int16_t>()}); }

  void Rect() {
    Point();
    Point();
  }

  void Fixed() {
    const double scaled = std::round(source_.Real() * kFixedOne);
    // The range covers signed and unsigned readings of the 32 bits, so both -1.5 and 40000 are
    // accepted.
    if (scaled < INT32_MIN || scaled > UINT32_MAX) source_.Fail("the number does not fit 16.16");
    // The detour through int64_t is needed, as converting a negative double straight to an
    // unsigned type is undefined. -1.5 becomes -98304 and is stored as FFFE8000.
    out_.U32(static_cast<uint32_t>(static_cast<int64_t>(scaled)));
  }

  void Text() { out_.Bytes(AsBytes(source_.Text())); }
  void PString() { out_.PString(ReadShortText(source_)); }

  void CString() {
    Text();
    out_.U8(0);
  }

  void Hex() {
    std::string digits = source_.Text();
    std::erase(digits, ' ');
    // The parameter is a uint8_t because isxdigit must not be given a negative char.
    const bool allDigits = std::ranges::all_of(digits, [](uint8_t digit) { return std::isxdigit(digit); });
    // Has to come before the conversion, as stoi throws on a pair that does not start with a
    // digit. An empty text passes and gives no bytes.
    if (!allDigits || digits.size() % 2) source_.Fail("expected pairs of hexadecimal digits");
    for (size_t i = 0; i < digits.size(); i += 2) out_.U8(std::stoi(digits.substr(i, 2), nullptr, 16));
  }

  // Layout

  void Group() {
    source_.Block([&] { Field(); });
  }

  void Zeros() { out_.Zeros(source_.Number(0, kMaxResourceBytes)); }

  void Align() {
    const size_t unit = source_.Number(1, kMaxResourceBytes);
    // The outer remainder avoids a whole unit of padding where none is needed: with unit 4, size 1
    // gets 3 zeros and size 4 gets none. Sizes count from the start of the resource, even inside a
    // group.
    out_.Zeros((unit - out_.Size() % unit) % unit);
  }

  void Padded() {
    // The end is fixed before the fields are read: "padded 3 { u8 2 }" gives 02 00 00.
    const size_t end = out_.Size() + source_.Number(0, kMaxResourceBytes);
    Group();
    if (out_.Size() > end) source_.Fail("the fields are longer than their room");
    out_.Zeros(end - out_.Size());
  }

  // The fields are read once and their bytes copied. Counts and lengths inside are already filled
  // in by then, and a label inside marks the first copy.
  void Repeat() {
    const int64_t count = source_.Number(1, kMaxResourceBytes);
    const size_t start = out_.Size();
    Group();
    // A copy is needed, as appending to the writer may move the bytes that a view points to.
    const std::string once(AsText(out_.Written().subspan(start)));
    // Starts at 1, as reading the group has already written the first copy.
    for (int64_t i = 1; i < count; ++i) out_.Bytes(AsBytes(once));
  }

  // Counts, lengths and offsets

  Slot Reserve() {
    static const std::map<std::string, int> kWidths = {{"u8", 1}, {"u16", 2}, {"u32", 4}};
    const Slot slot = {out_.Size(), source_.Choice(kWidths, "u8, u16 or u32")};
    out_.Zeros(slot.bytes);
    return slot;
  }

  // Stores the value with its highest byte first. A count of -1 passes the test and fills the
  // field with ones, which is how an empty "last_index u16 {}" becomes FFFF.
  void Fill(Slot slot, int64_t value) {
    // The product is formed before the shift, so one byte allows values below 256.
    if (value >= int64_t{1} << 8 * slot.bytes) source_.Fail(std::to_string(value) + " does not fit its field");
    for (int i = slot.bytes - 1; i >= 0; --i, value >>= 8) out_.Patch<uint8_t>(slot.position + i, value);
  }

  template <int kBias>
  void Counted() {
    const Slot slot = Reserve();
    int64_t count = 0;
    // Counts the fields directly inside the braces: "u8 1 2" is one, and a nested group is one
    // however much it holds.
    source_.Block([&] {
      Field();
      ++count;
    });
    Fill(slot, count + kBias);
  }

  void Sized() {
    const Slot slot = Reserve();
    const size_t start = out_.Size();
    Group();
    // The length leaves out its own field: "sized u16 { u32 5 }" stores 4.
    Fill(slot, out_.Size() - start);
  }

  void Label() { labels_[source_.NewName(labels_)] = out_.Size(); }

  void Offset() {
    const Slot slot = Reserve();
    // Several fields may refer to the same label, hence a multimap. The value counts from the
    // start of the resource: a u16 and a colour of 6 bytes before the label give 8.
    offsets_.emplace(source_.Word(), slot);
  }

  // Pixel art

  Art ReadArt() { return gallery_.ReadArt(source_); }
  RowPadding ReadPadding() { return source_.Accept("even") ? RowPadding::kWord : RowPadding::kByte; }

  template <void (*kWrite)(ByteWriter&, const Art&, RowPadding)>
  void OneBitRows() {
    // The art is read in a statement of its own, because the order in which a call's arguments are
    // evaluated is not fixed and the padding word stands behind the drawing.
    const Art art = ReadArt();
    kWrite(out_, art, ReadPadding());
  }

  void Pixels() {
    const Art art = ReadArt();
    const int depth = Gallery::ReadDepth(source_, art);
    WritePixels(out_, art, depth, ReadPadding());
  }

  void PixelMap() {
    const Art art = ReadArt();
    WritePixelMap(out_, art, Gallery::ReadDepth(source_, art));
  }

  void ColorTable() { WriteColorTable(out_, ReadArt()); }

  template <void (*kWrite)(ByteWriter&, const Art&, int depth)>
  void Image() {
    const Art art = ReadArt();
    kWrite(out_, art, Gallery::ReadDepth(source_, art));
  }

  Source& source_;
  // Fields can use palettes and drawings but not define them, so the gallery is const.
  const Gallery& gallery_;
  ByteWriter out_;
  std::map<std::string, size_t> labels_;
  std::multimap<std::string, Slot> offsets_;
};

void FieldReader::Field() {
  using Self = FieldReader;
  static const std::map<std::string, void (Self::*)()> kFields = {
      {"u8", &Self::Integers<uint8_t>},
      {"i8", &Self::Integers<int8_t>},
      {"u16", &Self::Integers<uint16_t>},
      {"i16", &Self::Integers<int16_t>},
      {"u32", &Self::Integers<uint32_t>},
      {"i32", &Self::Integers<int32_t>},
      {"fixed", &Self::Fixed},
      {"code", &Self::Code},
      {"point", &Self::Point},
      {"rect", &Self::Rect},
      {"color", &Self::Color},
      {"text", &Self::Text},
      {"pstring", &Self::PString},
      {"cstring", &Self::CString},
      {"hex", &Self::Hex},
      {"zeros", &Self::Zeros},
      {"align", &Self::Align},
      {"padded", &Self::Padded},
      {"repeat", &Self::Repeat},
      {"counted", &Self::Counted<0>},
      {"last_index", &Self::Counted<-1>},
      {"sized", &Self::Sized},
      {"label", &Self::Label},
      {"offset", &Self::Offset},
      {"bits", &Self::OneBitRows<WriteBits>},
      {"mask", &Self::OneBitRows<WriteMask>},
      {"pixels", &Self::Pixels},
      {"pixel_map", &Self::PixelMap},
      {"color_table", &Self::ColorTable},
      {"color_icon", &Self::Image<WriteColorIcon>},
      {"pixel_pattern", &Self::Image<WritePixelPattern>},
      {"picture", &Self::Image<WritePicture>},
  };
  // An open brace without a word in front makes a group, which lets "counted" treat several fields
  // as one.
  if (source_.At(TokenKind::kOpen)) return Group();
  const auto read = source_.Choice(kFields, "a field");
  (this->*read)();
}

}  // namespace

// A new reader for every resource keeps labels and offsets from reaching into another one.
std::vector<uint8_t> ReadFields(Source& source, const Gallery& gallery) {
  return FieldReader(source, gallery).ReadAll();
}

std::string ReadShortText(Source& source) {
  std::string text = source.Text();
  // The length is that of the converted text, with one byte to a character: the pstring of "é" and
  // "µ…" has the length 3.
  if (text.size() > UINT8_MAX) source.Fail("the text is longer than 255 characters");
  return text;
}

}  // namespace hvml::packer
