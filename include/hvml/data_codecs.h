// Data codecs: the components that compress the atom of a movie, and undo that. They come from component files.
#pragma once

#include "hvml/component_call.h"

namespace hvml {

inline constexpr FourCc kDataCompressorType = "dcom"_cc;
inline constexpr FourCc kDataDecompressorType = "ddec"_cc;
/// The subtype with which movies are written.
inline constexpr FourCc kMovieAtomCodec = "adec"_cc;

namespace data_codec {

/// Expands `sourceSize` bytes into exactly `size` bytes at `destination`.
inline constexpr ComponentCall<1, Error(const void* source, int32_t sourceSize, void* destination, int32_t size)>
    Decompress;

/// The most bytes that compressing `sourceSize` bytes can take.
inline constexpr ComponentCall<2, Error(int32_t sourceSize, int32_t* size)> GetWorstCaseSize;
/// `*size` becomes that of the compressed data. What goes to `*extra` is ignored.
inline constexpr ComponentCall<3, Error(const void* source, int32_t sourceSize, void* destination, int32_t room,
                                        int32_t* size, int32_t* extra)>
    Compress;

}  // namespace data_codec
}  // namespace hvml
