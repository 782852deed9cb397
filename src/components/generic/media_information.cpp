/*
 * Reads, writes, compares and copies what is stored with the media: graphics mode, balance, and a
 * block of bytes that only the derived handler understands. In a movie these are two children of
 * one header atom, which is read and written along with the delegate's own media information.
 * Settings that are read or copied are set through the target, so a derived handler can see or
 * replace them on the way. Unless it does so, its block is kept in derivedInformation.
 */
#include "components/generic/media_information.h"

#include "components/common/media_information_atom.h"
#include "core/memory/memory.h"
#include "hvml/atom_streams.h"
#include "support/atoms.h"

namespace hvml::generic_handler {
namespace {

constexpr FourCc kGenericHeaderAtom = "gmhd"_cc;
constexpr FourCc kSettingsAtom = "gmin"_cc;
// One byte of version, 3 of flags, 2 of mode, 6 of color, 2 of balance and 2 that are not read.
// WriteSettings must write the same 16.
constexpr size_t kSettingsBytes = 16;

Error ReadSettings(AtomReadStream* stream, void* handler) {
  const Handler& generic = *static_cast<Handler*>(handler);
  uint8_t bytes[kSettingsBytes];
  TRY(ReadAtomBodyBytes.KeepingError(stream, bytes, sizeof bytes));

  ByteReader body(bytes);
  if (const uint8_t version = body.U8(); version != 0) return Error::kInvalidMovieData;
  body.U24();  // Flags.
  // The braces matter: they guarantee that the mode is read before the color, which the arguments
  // of a function call would not.
  const GraphicsModeInput mode = {body.I16(), body.Color()};
  media_handler::SetTransferMode(generic.target, mode.mode, &mode.opColor);
  media_handler::SetBalance(generic.target, body.I16());
  return Error::kNone;
}

Error ReadDerivedInformation(AtomReadStream* stream, void* handler) {
  OwnedHandle information;
  TRY(ReadAtomBodyToHandle.KeepingError(stream, information.Out()));
  // An empty atom leaves what is stored as it was.
  if (!information) return Error::kNone;
  return media_handler::StoreMediaInfo(static_cast<Handler*>(handler)->target, information.Get());
}

// The second child goes by the media type, so mediaType has to be set before anything is read.
Error ReadGenericHeader(AtomReadStream* stream, void* handler) {
  AtomDispatchEntry children[] = {
      {kSettingsAtom, 0, ReadSettings, handler},
      {static_cast<Handler*>(handler)->mediaType, 0, ReadDerivedInformation, handler},
  };
  return DispatchChildAtoms.KeepingError(stream, std::size(children), children);
}

// Starts with an empty handle, which FetchMediaInfo sizes to fit.
Result<OwnedHandle> AskForInformation(ComponentInstance handler) {
  OwnedHandle information(AllocateHandle(0));
  if (!information) return Error::kOutOfMemory;
  TRY(media_handler::FetchMediaInfo(handler, information.Get()));
  return information;
}

void WriteSettings(const Handler& generic, ByteWriter& out) {
  const AtomScope atom(out, kSettingsAtom);
  out.U32(0);  // Version and flags.
  // Takes trackMode and not Mode(), so a mode that another track feeds in does not end up in the
  // file.
  out.I16(static_cast<int16_t>(generic.trackMode.mode));
  out.Color(generic.trackMode.opColor);
  out.I16(generic.balance);
  out.U16(0);
}

// The children are put together in memory first, so a lack of memory is noticed before any of the
// header reaches the stream. The derived handler's atom is left out if it has nothing to store.
Error WriteGenericHeader(const Handler& generic, AtomWriteStream* stream) {
  const OwnedHandle information = TRY(AskForInformation(generic.target));
  ByteWriter children;
  WriteSettings(generic, children);
  if (const ByteView bytes = BytesOf(information.Get()); !bytes.empty()) {
    const AtomScope atom(children, generic.mediaType);
    children.Bytes(bytes);
  }
  const OwnedHandle body(memory::MakeHandleFromBytes(children.Written().data(), children.Size()));
  if (!children.Ok() || !body) return Error::kOutOfMemory;
  return WriteAtomFromHandle.KeepingError(stream, body.Get(), kGenericHeaderAtom);
}

}  // namespace

Error ReadMediaInformation(Handler& generic, AtomReadStream* stream, Media media) {
  const AtomDispatchEntry header = {kGenericHeaderAtom, 0, ReadGenericHeader, &generic};
  return media_handler::MediaInformationWithExtras(generic.delegate, stream, media, 1, &header);
}

Error WriteMediaInformation(const Handler& generic, AtomWriteStream* stream) {
  return WriteMediaInformationAtom(generic.delegate, stream, [&] { return WriteGenericHeader(generic, stream); });
}

Error StoreMediaInfo(Handler& generic, Handle information) {
  // Copied before the old block is dropped, so a failure leaves the old one in place.
  const Handle copy = information ? memory::CopyHandle(information) : nullptr;
  if (information && !copy) return Error::kOutOfMemory;
  generic.derivedInformation.Reset(copy);
  return Error::kNone;
}

Error FetchMediaInfo(const Handler& generic, Handle information) {
  // Emptied first, because the stored bytes are appended. With nothing stored, the caller gets an
  // empty handle.
  TRY(TryResizeHandle(information, 0));
  const Handle stored = generic.derivedInformation.Get();
  return stored ? AppendHandleToHandle(stored, information) : Error::kNone;
}

Error CompareMedia(const Handler& generic, Flag* equal, Media other, ComponentInstance otherHandler) {
  Flag alike = false;
  TRY(media_handler::CompareMedia(generic.delegate, &alike, other, otherHandler));
  // The derived handler can only turn a match into a difference. Its error is ignored, so one that
  // does not implement the call leaves the delegate's answer standing.
  if (alike) media_handler::DerivedCompare(generic.target, &alike, other, otherHandler);
  Deliver(equal, alike);
  return Error::kNone;
}

// Each setting is copied on its own; one that the other handler cannot give leaves this handler's
// as it is.
Error CopySettingsFrom(const Handler& generic, Media /*other*/, ComponentInstance otherHandler) {
  int32_t mode = 0;
  RgbColor opColor = {};
  if (!Failed(media_handler::GetTransferMode(otherHandler, &mode, &opColor))) {
    media_handler::SetTransferMode(generic.target, mode, &opColor);
  }
  if (int16_t balance = 0; !Failed(media_handler::GetBalance(otherHandler, &balance))) {
    media_handler::SetBalance(generic.target, balance);
  }
  const Result<OwnedHandle> information = AskForInformation(otherHandler);
  return information ? media_handler::StoreMediaInfo(generic.target, information->Get()) : Error::kNone;
}

Error SetSampleDescription(Handler& generic, int32_t index, Handle description) {
  TRY(media_handler::SetSampleDescription(generic.delegate, index, description));
  generic.NeedRedraw();
  // NeedRedraw resets only drawnSample. The offscreen world holds an image made with the old
  // description, so its sample is forgotten too.
  generic.offscreen.sample = kNoSample;
  return media_handler::DescriptionChanged(generic.target, index);
}

Error SetPropertyAtom(const Handler& generic, Handle container) {
  TRY(media_handler::SetPropertyAtom(generic.delegate, container));
  // Told only after the delegate has accepted the atom; the answer does not matter.
  media_handler::PropertyAtomChanged(generic.target);
  return Error::kNone;
}

}  // namespace hvml::generic_handler
