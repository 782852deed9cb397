// Gathers the rows of every subsystem into one slot per call. A manager's rows may come from several groups.
#include "core/dispatch/manager_table.h"

#include <array>
#include <cassert>

namespace hvml {

extern const SelectorGroup kFileSelectors;
extern const SelectorGroup kAliasSelectors;
extern const SelectorGroup kResourceSelectors;
extern const SelectorGroup kLibrarySelectors;
extern const SelectorGroup kRegionTransformSelectors;
extern const SelectorGroup kRowPackingSelectors;
extern const SelectorGroup kComponentSelectors;
extern const SelectorGroup kAtomContainerSelectors;
extern const SelectorGroup kMovieLoadingSelectors;
extern const SelectorGroup kMovieStorageSelectors;
extern const SelectorGroup kAtomStreamSelectors;
extern const SelectorGroup kMovieFileSelectors;
extern const SelectorGroup kMediaLayerSelectors;
extern const SelectorGroup kReservedMediaSelectors;
extern const SelectorGroup kMovieRecordSelectors;
extern const SelectorGroup kMediaRecordSelectors;
extern const SelectorGroup kMovieLayoutSelectors;
extern const SelectorGroup kPlaybackSelectors;
extern const SelectorGroup kInterestingTimeSelectors;
extern const SelectorGroup kMoviePictureSelectors;
extern const SelectorGroup kMovieSoundSelectors;
extern const SelectorGroup kTimeBaseSelectors;
extern const SelectorGroup kEditListSelectors;
extern const SelectorGroup kMovieEditingSelectors;
extern const SelectorGroup kMovieExchangeSelectors;
extern const SelectorGroup kTrackReferenceSelectors;
extern const SelectorGroup kUserDataSelectors;
extern const SelectorGroup kSpriteSelectors;
extern const SelectorGroup kTweenSelectors;
extern const SelectorGroup kLocatingSelectors;
extern const SelectorGroup kEffectSelectors;
extern const SelectorGroup kFullScreenSelectors;
extern const SelectorGroup kImageCompressionSelectors;
extern const SelectorGroup kImageDescriptionSelectors;
extern const SelectorGroup kCodecSearchSelectors;
extern const SelectorGroup kIndexTableSelectors;
extern const SelectorGroup kRawTransferSelectors;
extern const SelectorGroup kSequenceSelectors;
extern const SelectorGroup kCompressionSequenceSelectors;
extern const SelectorGroup kSingleImageSelectors;
extern const SelectorGroup kCodecQuerySelectors;
extern const SelectorGroup kCompressedPictureSelectors;
extern const SelectorGroup kImagePlugInSelectors;
extern const SelectorGroup kWindowAlignmentSelectors;
extern const SelectorGroup kFilePreviewSelectors;
extern const SelectorGroup kFixedAnswerSelectors;
extern const SelectorGroup kIdleSelectors;
extern const SelectorGroup kStringSelectors;
extern const SelectorGroup kEventSelectors;
extern const SelectorGroup kWindowSelectors;
extern const SelectorGroup kHostServiceSelectors;
extern const SelectorGroup kDateSelectors;
extern const SelectorGroup kFeatureSelectors;
extern const SelectorGroup kTaskSelectors;
extern const SelectorGroup kMatrixSelectors;
extern const SelectorGroup kArithmeticSelectors;
extern const SelectorGroup kLowMemorySelectors;
extern const SelectorGroup kMemorySelectors;
extern const SelectorGroup kSoundSelectors;
extern const SelectorGroup kToveSelectors;
extern const SelectorGroup kImagingSelectors;
extern const SelectorGroup kGeometrySelectors;
extern const SelectorGroup kRegionSelectors;
extern const SelectorGroup kPortSelectors;
extern const SelectorGroup kColorSelectors;
extern const SelectorGroup kDeviceSelectors;
extern const SelectorGroup kWorldSelectors;
extern const SelectorGroup kHostImagingSelectors;
extern const SelectorGroup kScreenSelectors;
extern const SelectorGroup kPaletteSelectors;
extern const SelectorGroup kTransferSelectors;
extern const SelectorGroup kShapeSelectors;
extern const SelectorGroup kTextSelectors;
extern const SelectorGroup kScrapSelectors;
extern const SelectorGroup kTextEditingSelectors;
extern const SelectorGroup kPictureSelectors;
extern const SelectorGroup kControlSelectors;
extern const SelectorGroup kDialogSelectors;
extern const SelectorGroup kListSelectors;
extern const SelectorGroup kMenuSelectors;
extern const SelectorGroup kFileDialogSelectors;
extern const SelectorGroup kIconSelectors;
extern const SelectorGroup kPrintingSelectors;

namespace core {
namespace {

// clang-format off
constexpr const SelectorGroup* kGroups[] = {
    // Core
    &kLibrarySelectors,
    &kMemorySelectors,
    &kLowMemorySelectors,
    &kArithmeticSelectors,
    &kMatrixSelectors,
    &kTaskSelectors,
    &kFeatureSelectors,
    &kDateSelectors,
    &kStringSelectors,
    &kEventSelectors,
    &kWindowSelectors,
    &kHostServiceSelectors,
    &kIdleSelectors,
    &kFixedAnswerSelectors,
    // Storage
    &kComponentSelectors,
    &kFileSelectors,
    &kAliasSelectors,
    &kResourceSelectors,
    // Imaging
    &kRegionTransformSelectors,
    &kRowPackingSelectors,
    &kImagingSelectors,
    &kGeometrySelectors,
    &kRegionSelectors,
    &kPortSelectors,
    &kColorSelectors,
    &kDeviceSelectors,
    &kWorldSelectors,
    &kHostImagingSelectors,
    &kScreenSelectors,
    &kPaletteSelectors,
    &kTransferSelectors,
    &kShapeSelectors,
    &kTextSelectors,
    &kPictureSelectors,
    // Media
    &kAtomContainerSelectors,
    &kMovieLoadingSelectors,
    &kMovieStorageSelectors,
    &kAtomStreamSelectors,
    &kMovieFileSelectors,
    &kMediaLayerSelectors,
    &kReservedMediaSelectors,
    &kMovieRecordSelectors,
    &kMediaRecordSelectors,
    &kMovieLayoutSelectors,
    &kPlaybackSelectors,
    &kInterestingTimeSelectors,
    &kMoviePictureSelectors,
    &kMovieSoundSelectors,
    &kTimeBaseSelectors,
    &kEditListSelectors,
    &kMovieEditingSelectors,
    &kMovieExchangeSelectors,
    &kTrackReferenceSelectors,
    &kUserDataSelectors,
    &kSpriteSelectors,
    &kTweenSelectors,
    &kLocatingSelectors,
    &kEffectSelectors,
    &kFullScreenSelectors,
    // Image compression
    &kImageCompressionSelectors,
    &kImageDescriptionSelectors,
    &kCodecSearchSelectors,
    &kIndexTableSelectors,
    &kRawTransferSelectors,
    &kSequenceSelectors,
    &kCompressionSequenceSelectors,
    &kSingleImageSelectors,
    &kCodecQuerySelectors,
    &kCompressedPictureSelectors,
    &kImagePlugInSelectors,
    &kWindowAlignmentSelectors,
    &kFilePreviewSelectors,
    // Sound
    &kSoundSelectors,
    &kToveSelectors,
    // Toolbox
    &kControlSelectors,
    &kDialogSelectors,
    &kListSelectors,
    &kMenuSelectors,
    &kIconSelectors,
    &kFileDialogSelectors,
    &kPrintingSelectors,
    &kScrapSelectors,
    &kTextEditingSelectors,
};
// clang-format on

/// How many slots each manager has.
constexpr int16_t kSlotCounts[] = {0,   55, 726, 242, 39, 0,   0,  0,  10, 15, 22, 38, 50, 40, 23,
                                   265, 19, 9,   36,  30, 367, 96, 53, 47, 34, 33, 8,  27, 27, 38,
                                   227, 17, 56,  7,   29, 7,   23, 72, 11, 47, 31, 12, 57, 5};
constexpr size_t kManagerCount = std::size(kSlotCounts);

/// The image compression manager's private calls have negative numbers, down to this one.
constexpr int kLowestImageCompressionCall = -107;

constexpr int FirstNumber(uint32_t manager) {
  return manager == kImageCompressionManager ? kLowestImageCompressionCall : 0;
}

constexpr auto kFirstSlots = [] {
  std::array<uint16_t, kManagerCount + 1> first{};
  for (size_t manager = 0; manager < kManagerCount; ++manager)
    first[manager + 1] = first[manager] + kSlotCounts[manager];
  return first;
}();

class ManagerTable {
 public:
  ManagerTable() {
    for (const SelectorGroup* group : kGroups) {
      for (const Row& row : *group) {
        const Row** slot = Slot(row.selector >> 16, static_cast<int16_t>(row.selector));
        assert(slot && !*slot && "a call outside its manager's table, or served twice");
        *slot = &row;
      }
    }
  }

  const Row** Slot(uint32_t manager, int32_t number) {
    if (manager >= kManagerCount) return nullptr;
    const uint32_t index = static_cast<uint32_t>(number) - FirstNumber(manager);
    return index < static_cast<uint32_t>(kSlotCounts[manager]) ? &slots_[kFirstSlots[manager] + index] : nullptr;
  }

 private:
  std::array<const Row*, kFirstSlots.back()> slots_{};
};

ManagerTable gTable;

}  // namespace

const Row* FindRow(uint32_t manager, int32_t number) {
  const Row** slot = gTable.Slot(manager, number);
  return slot ? *slot : nullptr;
}

}  // namespace core
}  // namespace hvml
