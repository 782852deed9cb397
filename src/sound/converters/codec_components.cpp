// The compressor and the decompressor of every sound codec.
#include "sound/codecs/g711.h"
#include "sound/codecs/ima.h"
#include "sound/converters/compressor.h"
#include "sound/converters/decompressor.h"

namespace hvml::sound {
namespace {

constexpr FourCc kFormatAtom = "frma"_cc;
constexpr FourCc kByteOrderAtom = "enda"_cc;
constexpr FourCc kTerminatorAtom = 0;

#pragma pack(push, 2)
// `size` counts the header as well as the value, so adding it to an atom's address gives the next
// atom.
struct AtomHeader {
  int32_t size;
  FourCc type;
};

template <typename Value>
struct Atom : AtomHeader {
  Value value;
};

// Packed to 2 bytes, the atoms take 12, 10 and 8 bytes and follow one another without a gap. At
// natural alignment the second would be padded to 12.
struct FormatAtoms {
  Atom<FourCc> format;
  Atom<int16_t> littleEndian;
  AtomHeader terminator;
};
#pragma pack(pop)

// Each pair of storage type and version gets a table of its own. Storage must have every method
// named here, its own or inherited: Compressor has no AttachSource, QuerySource or
// QueueSourceBuffer itself, and takes them from Converter.
template <typename Storage, int32_t kVersion>
constexpr ComponentRow<Storage> kRows[] = {
    Serves<ComponentOpen, OpenSoundStorage<Storage>>,
    Serves<ComponentClose, CloseStorage<Storage>>,
    Answers<ComponentVersion, kVersion>,
    Serves<AttachSource, &Storage::AttachSource>,
    Serves<QuerySource, &Storage::QuerySource>,
    Serves<PullSourceData, &Storage::PullSourceData>,
    Serves<NegotiateOutputFormat, &Storage::NegotiateOutputFormat>,
    Serves<QueryInfo, &Storage::QueryInfo>,
    Serves<ChangeInfo, &Storage::ChangeInfo>,
    Serves<StopSources, &Storage::StopSources>,
    Serves<QueueSourceBuffer, &Storage::QueueSourceBuffer>,
};

template <typename Storage, int32_t kVersion>
int32_t Dispatch(const ComponentCallBlock* block, void* storage) {
  return DispatchOrForward<kRows<Storage, kVersion>>(block, storage);
}

}  // namespace

// The format goes first, so that ReadFormatAtoms, given this list for another format, returns
// before it touches the byte order.
Handle NewFormatAtoms(FourCc format, bool littleEndian) {
  const FormatAtoms atoms = {.format = {{sizeof atoms.format, kFormatAtom}, format},
                             .littleEndian = {{sizeof atoms.littleEndian, kByteOrderAtom}, littleEndian},
                             .terminator = {sizeof atoms.terminator, kTerminatorAtom}};
  Handle handle = nullptr;
  HandleFromBytes(&atoms, &handle, sizeof atoms);
  return handle;
}

// Walks the list atom by atom. Types it does not know are stepped over by their size, and without
// a byte-order atom `littleEndian` keeps its value.
Error ReadFormatAtoms(const uint8_t* atoms, FourCc format, bool& littleEndian) {
  if (!atoms) return Error::kBadParameter;
  // The caller gives no length: the list runs to its terminator.
  for (;;) {
    const auto& header = *reinterpret_cast<const AtomHeader*>(atoms);
    // A size of 0 would keep the loop on the same atom for ever, and a negative one would lead it
    // backwards. The cast keeps the comparison signed; against a plain sizeof, -1 would count as
    // huge and pass.
    if (header.size < int32_t{sizeof header}) return Error::kInvalidAtom;
    if (header.type == kTerminatorAtom) return Error::kNone;

    const uint8_t* value = atoms + sizeof header;
    // Only the value's first byte is tested. The 1 that NewFormatAtoms stores is 01 00 on a
    // little-endian machine, and so reads as true.
    if (header.type == kByteOrderAtom) littleEndian = *value != 0;
    if (header.type == kFormatAtom && LoadLittle<FourCc>(value) != format) return Error::kBadSoundFormat;
    // In a list from NewFormatAtoms this goes from offset 0 to 12, and then to the terminator at
    // 22.
    atoms += header.size;
  }
}

extern "C" {
// C linkage leaves these names unmangled and outside the namespace, so each must be unique in the
// whole program.
int32_t BigEndian16CompDispatch(const ComponentCallBlock* block, void* storage) {
  return Dispatch<Compressor<BigEndian16Codec>, 0x10001>(block, storage);
}
int32_t BigEndian16DecompDispatch(const ComponentCallBlock* block, void* storage) {
  return Dispatch<Decompressor<BigEndian16Codec>, 0x10001>(block, storage);
}
// Differs from the big-endian entry only in the codec's kFormat: both codecs run the same swapping
// code, and Compressor::Gather makes up for the order of the input.
int32_t LittleEndian16CompDispatch(const ComponentCallBlock* block, void* storage) {
  return Dispatch<Compressor<LittleEndian16Codec>, 0x10001>(block, storage);
}
int32_t LittleEndian16DecompDispatch(const ComponentCallBlock* block, void* storage) {
  return Dispatch<Decompressor<LittleEndian16Codec>, 0x10001>(block, storage);
}
// The public `littleEndian` member of WideCodec is what switches on the format atoms and the
// options dialog in this compressor and the 32-bit one.
int32_t Integer24CompDispatch(const ComponentCallBlock* block, void* storage) {
  return Dispatch<Compressor<Integer24Codec>, 0x10000>(block, storage);
}
int32_t Integer24DecompDispatch(const ComponentCallBlock* block, void* storage) {
  return Dispatch<Decompressor<Integer24Codec>, 0x10000>(block, storage);
}
int32_t Integer32CompDispatch(const ComponentCallBlock* block, void* storage) {
  return Dispatch<Compressor<Integer32Codec>, 0x10000>(block, storage);
}
int32_t Integer32DecompDispatch(const ComponentCallBlock* block, void* storage) {
  return Dispatch<Decompressor<Integer32Codec>, 0x10000>(block, storage);
}
// The version belongs to the entry, not the codec: this compressor and its decompressor answer
// different ones.
int32_t IMACompDispatch(const ComponentCallBlock* block, void* storage) {
  return Dispatch<Compressor<ImaCodec>, 0x10002>(block, storage);
}
int32_t IMADecompDispatch(const ComponentCallBlock* block, void* storage) {
  return Dispatch<Decompressor<ImaCodec>, 0x10001>(block, storage);
}
int32_t aLawCompDispatch(const ComponentCallBlock* block, void* storage) {
  return Dispatch<Compressor<ALawCodec>, 0x10000>(block, storage);
}
int32_t aLawDecompDispatch(const ComponentCallBlock* block, void* storage) {
  return Dispatch<Decompressor<ALawCodec>, 0x10000>(block, storage);
}
int32_t uLawCompDispatch(const ComponentCallBlock* block, void* storage) {
  return Dispatch<Compressor<MuLawCodec>, 0x10002>(block, storage);
}
int32_t uLawDecompDispatch(const ComponentCallBlock* block, void* storage) {
  return Dispatch<Decompressor<MuLawCodec>, 0x10001>(block, storage);
}
}

}  // namespace hvml::sound
