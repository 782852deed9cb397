// The previews that files keep of themselves, so that a file dialog can show what a file holds without opening it.
//
// A file's resource fork names its preview in a 'pnot' resource of id 0, which the resource manager hands out in host
// order; the preview itself is a resource of any type. Preview makers ('pmak' components, by file type) make
// previews, and preview components ('pnot' components, by preview type) draw them.
#pragma once

#include "hvml/codec_records.h"
#include "hvml/component_call.h"
#include "hvml/events.h"
#include "hvml/files.h"

namespace hvml {

inline constexpr FourCc kPreviewMakerType = "pmak"_cc;
inline constexpr FourCc kPreviewComponentType = "pnot"_cc;
inline constexpr FourCc kPreviewNoteType = "pnot"_cc;
inline constexpr int16_t kPreviewNoteId = 0;

enum PreviewNoteFlags : uint16_t {
  /// The preview's data is not the record's: it stays when the preview is replaced.
  kPreviewDataNotOwned = 1 << 0,
};

#pragma pack(push, 2)

/// A 'pnot' resource, or the body of a top-level 'pnot' atom of a movie file.
struct PreviewNote {
  uint32_t modificationDate;  ///< Seconds since 1904.
  uint16_t flags;             ///< PreviewNoteFlags.
  FourCc type;                ///< Of the preview's resource or atom; 0 for none.
  int16_t id;                 ///< The resource's id, or the atom's index among those of its type.
};
static_assert(sizeof(PreviewNote) == 12);

#pragma pack(pop)

/// Makes `data` the file's preview, a resource of `type`, and writes the file. Without data, removes the preview.
/// The file must be open for writing; it need not be current.
inline constexpr Call<3, 70, Error(FileRefNum file, FourCc type, Handle data)> StoreFilePreview;
/// Has the preview maker for the file's type make a preview, and stores it. `progress` may be null or
/// kDefaultProgress. kBadParameter when there is no maker, or when it makes nothing.
inline constexpr Call<3, 69, Error(FileRefNum file, const ProgressRecord* progress)> CreateFilePreview;

namespace preview_component {

/// `type` is 'alis' when `data` is an alias of the file itself, for a component that reads the file.
inline constexpr ComponentCall<1, Error(FourCc type, Handle data, const Rect* rect)> ShowPreview;
/// For a component whose flags ask for the events of the dialog that shows it.
inline constexpr ComponentCall<4, Error(InputEvent* event, Flag* handled)> PreviewEvent;

/// Component flags of preview components.
enum PreviewComponentFlags : uint32_t {
  kPreviewWantsEvents = 1 << 0,
  kPreviewReadsFile = 1 << 1,  ///< It draws from the file, given an alias of it, not from stored data.
};

}  // namespace preview_component

namespace preview_maker {

/// Makes a preview in memory: the caller stores it.
inline constexpr ComponentCall<2,
                               Error(FourCc* type, Handle* data, const FileSpec* file, const ProgressRecord* progress)>
    MakePreview;
/// Stores a preview in the file's resource fork itself, as a resource of `*type` and `*id`.
inline constexpr ComponentCall<3, Error(FourCc* type, int16_t* id, const FileSpec* file)> MakePreviewInFile;

}  // namespace preview_maker
}  // namespace hvml
