// The atoms of a stored movie.
#pragma once

#include <array>

#include "hvml/atom_streams.h"
#include "support/atoms.h"

namespace hvml::media {

// At the top level of a data fork.
inline constexpr FourCc kMovieAtom = "moov"_cc;
inline constexpr FourCc kMediaDataAtom = "mdat"_cc;
inline constexpr FourCc kFreeAtom = "free"_cc;  ///< Space that a later movie may take.
inline constexpr FourCc kSkipAtom = "skip"_cc;  ///< Space that it may not.

// In a plain movie.
inline constexpr FourCc kMovieHeaderAtom = "mvhd"_cc;
inline constexpr FourCc kColorTableAtom = "ctab"_cc;
inline constexpr FourCc kCompositionModeAtom = "mbfh"_cc;
inline constexpr FourCc kUserDataAtom = "udta"_cc;
inline constexpr FourCc kTrackAtom = "trak"_cc;

// In a track.
inline constexpr FourCc kTrackHeaderAtom = "tkhd"_cc;
inline constexpr FourCc kLoadSettingsAtom = "load"_cc;
inline constexpr FourCc kEditsAtom = "edts"_cc;
inline constexpr FourCc kEditListAtom = "elst"_cc;
inline constexpr FourCc kTrackReferencesAtom = "tref"_cc;
inline constexpr FourCc kSoundLocalizationAtom = "sloc"_cc;
inline constexpr FourCc kMediaAtom = "mdia"_cc;

// Clips and mattes.
inline constexpr FourCc kClipAtom = "clip"_cc;
inline constexpr FourCc kRegionAtom = "crgn"_cc;
inline constexpr FourCc kClipMatteImageAtom = "cmat"_cc;
inline constexpr FourCc kMatteAtom = "matt"_cc;
inline constexpr FourCc kMatteImageAtom = "kmat"_cc;
inline constexpr FourCc kOldMatteDescriptionAtom = "mtid"_cc;
inline constexpr FourCc kOldMatteDataAtom = "mtda"_cc;

// In a media.
inline constexpr FourCc kMediaHeaderAtom = "mdhd"_cc;
inline constexpr FourCc kHandlerAtom = "hdlr"_cc;
inline constexpr FourCc kMediaInformationAtom = "minf"_cc;
inline constexpr FourCc kInputMapAtom = "imap"_cc;

// In a compressed movie.
inline constexpr FourCc kCompressedMovieAtom = "cmov"_cc;
inline constexpr FourCc kCompressorAtom = "dcom"_cc;
inline constexpr FourCc kCompressedDataAtom = "cmvd"_cc;

// In a movie that stands for another.
inline constexpr FourCc kMovieReferenceAtom = "mdra"_cc;
inline constexpr FourCc kDataReferenceAtom = "dref"_cc;
inline constexpr FourCc kAlternativesAtom = "rmra"_cc;
inline constexpr FourCc kAlternativeAtom = "rmda"_cc;
inline constexpr FourCc kAlternativeReferenceAtom = "rdrf"_cc;
inline constexpr FourCc kAlternativeCheckAtom = "rmvc"_cc;
inline constexpr FourCc kAlternativeRateAtom = "rmdr"_cc;

/// The old format pads user data items, and keeps a matte's description and data in atoms of their own.
enum class MovieFormat { kCurrent, kOld };

inline MovieFormat FormatOf(const AtomReadStream& stream) {
  return stream.formatMarker == kOldMovieFormat ? MovieFormat::kOld : MovieFormat::kCurrent;
}

inline std::array<uint8_t, kAtomHeaderBytes> StoredAtomHeader(uint32_t size, FourCc type) {
  std::array<uint8_t, kAtomHeaderBytes> header;
  StoreBig<uint64_t>(header.data(), uint64_t{size} << 32 | type);
  return header;
}

}  // namespace hvml::media
