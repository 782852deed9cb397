// The result codes of every manager.
#pragma once

#include <cstdint>

namespace hvml {

/// A 16-bit result code: zero for success, negative for a failure.
enum class Error : int16_t {
  // Being zero, this is also what a value-initialised Error holds, so a zero-filled record reads
  // as success.
  kNone = 0,
  kFailed = -1,
  kUnimplemented = -4,
  kBadParameter = -50,
  // A user's choice rather than a breakdown: EffectDialogEvent answers it for a click on Cancel.
  // Failed is true for it all the same, so compare with it first where the two need different
  // handling.
  kCancelled = -128,

  // Files
  kNoScreenMethod = -26,
  kTransferAborted = -27,
  kNotOpenForWriting = -28,
  kDirectoryFull = -33,
  kDiskFull = -34,
  kNoSuchVolume = -35,
  kInputOutput = -36,
  kBadFileName = -37,
  kFileNotOpen = -38,
  // Can come with usable results. A read past the end still delivers the bytes there are, so look
  // at the count before dropping the data; SetForkMarkByRefNum has moved the mark to the fork's
  // end when it answers this.
  kEndOfFile = -39,
  kBeforeStartOfFile = -40,
  kFileMemoryFull = -41,
  kTooManyOpenFiles = -42,
  // From MakeFileSpecChecked this still comes with a filled spec, provided the folder exists, so a
  // caller about to create the file can go on with it.
  kFileNotFound = -43,
  kFileLocked = -45,
  kForkLocked = -46,
  kFileBusy = -47,
  kFileExists = -48,
  kAlreadyOpenForWriting = -49,
  kBadFileReference = -51,
  // When CloseForkByRefNum answers this, the fork is still open and its reference number still in
  // use.
  kPermissionDenied = -54,
  kWriteProtected = -61,
  kAccessDenied = -5000,
  kDeviceBusy = -5010,

  // Fork storage
  kPathTooLong = -2110,
  kPathHasNoFolder = -2111,
  kPathHasNoExtension = -2112,
  kNoForkLayout = -2114,
  kBadForkTrailer = -2115,
  kForkNotInTrailer = -2116,
  kForkPastEndOfFile = -2117,
  kUnknownOpenFile = -2118,
  kNoOpenFileRecord = -2119,
  kForkPathNotCached = -2120,
  kUnknownForkPath = -2121,
  kBadForkContainer = -2122,
  kWrongContainerKind = -2123,
  kForkNotInContainer = -2124,

  // Scrap
  kNoScrap = -100,
  kTypeNotOnScrap = -102,

  // Memory
  kOutOfMemory = -108,
  kNullHandle = -109,
  kInvalidBlock = -111,
  kHandleLocked = -112,
  kBlockHasNoHandle = -115,
  kContainerLocked = -117,

  // Imaging
  kNoMemoryForColorQueue = -151,
  kNoMemoryForInverseTable = -152,
  kColorOutOfRange = -153,
  kColorProtected = -154,
  kDeviceNotIndexed = -155,
  kBadInverseResolution = -156,
  kBadDepth = -157,
  kDrawingAborted = -158,
  kRegionRecordingFull = -500,
  kRegionTooLarge = -701,
  kNoSuchColorTable = -702,
  kNullRegion = -705,
  kBadImagingArgument = -706,
  kScratchExhausted = -707,

  // Resources
  kResourceNotFound = -192,
  kResourceFileNotFound = -193,
  kCannotAddResource = -194,
  kCannotSizeResource = -195,
  kResourceAttributeForbids = -198,
  kBadResourceMap = -199,

  // Sound
  kNoSoundFormat = -200,
  kSoundHardwareUnavailable = -201,
  kSoundQueueFull = -203,
  kBadSoundResource = -204,
  kBadSoundChannel = -205,
  kBadSoundFormat = -206,
  kSoundBufferTooSmall = -207,
  kBadSoundFile = -208,
  kSoundChannelBusy = -209,
  kNoSoundInputDevice = -221,
  kNoSoundInputBuffer = -222,
  kBadSoundCompression = -223,
  kBadSampleRate = -225,
  kBadSampleSize = -226,
  kSoundInputBusy = -227,
  kBadSoundInputDevice = -229,
  kNoSoundOutputDevice = -1856,

  // Drag and drop
  kDragNotAccepted = -1857,

  // Movies
  kUnresolvedDataReference = -2000,
  kBadImageDescription = -2001,
  kInvalidMovieData = -2002,
  kNoSuchHandler = -2003,
  kCannotOpenHandler = -2004,
  kWrongComponentType = -2005,
  kNoMediaHandler = -2006,
  kNoDataHandler = -2007,
  kInvalidMedia = -2008,
  kInvalidTrack = -2009,
  kInvalidMovie = -2010,
  kNoSampleTable = -2011,
  kInvalidDataReference = -2012,
  kInvalidHandler = -2013,
  kInvalidDuration = -2014,
  kInvalidTime = -2015,
  kMediaTypesDiffer = -2018,
  kStoppedByProgress = -2019,
  kMoviesNotStarted = -2020,
  kMovieFileNotOpen = -2021,
  kInvalidEditState = -2023,
  kForeignEditState = -2024,
  kStaleEditState = -2025,
  kNoSuchUserData = -2026,
  kSampleTooLarge = -2027,
  kBadTrackIndex = -2028,
  kNoSuchTrackId = -2029,
  kTrackNotInMovie = -2030,
  kTimeOutsideTrack = -2031,
  kBadEditIndex = -2033,
  kInternal = -2034,
  kCannotEnableTrack = -2035,
  kInvalidRect = -2036,
  kBadSampleNumber = -2037,
  kBadChunkNumber = -2038,
  kBadDescriptionIndex = -2039,
  kBadChunkCache = -2040,
  kInvalidDescription = -2041,
  kDataNotOpenForReading = -2042,
  kDataNotOpenForWriting = -2043,
  kDataAlreadyOpenForWriting = -2044,
  kDataAlreadyClosed = -2045,
  kNoDataReference = -2047,
  kNotAMovieFile = -2048,
  kNoDataReferenceTable = -2049,
  kBadDataReferenceIndex = -2050,
  kNoDefaultDataReference = -2051,
  kSampleNotUsable = -2052,
  // Also an ordinary answer in event handling: IsParameterDialogEvent and EffectDialogEvent use it
  // for an event that the host has to deal with itself.
  kUnsupportedFeature = -2053,
  kDuplicateDataReference = -2059,
  kTextNotFound = -2062,
  kBadSpriteProperty = -2065,
  kBadSpriteLayer = -2066,
  kNoSuchSprite = -2067,
  kBadSpriteImageIndex = -2068,

  // Atom containers
  kAtomNotFound = -2101,
  kAtomNotLeaf = -2102,
  kAtomTypesDiffer = -2103,
  kBadAtomIndex = -2104,
  kDuplicateAtomId = -2105,
  kInvalidAtom = -2106,
  kInvalidAtomContainer = -2107,
  kBadAtomType = -2108,

  // Components
  kInvalidComponent = -3000,
  kComponentInUse = -3001,
  kComponentNotCaptured = -3002,
  kComponentNotRegistered = -3003,
  kBadInstance = -32767,  ///< 0x80008001 as a component's 32-bit result.
  kBadSelector = -32766,  ///< 0x80008002 as a component's 32-bit result.

  // Feature registry
  kUnknownFeature = -5551,
  kDuplicateFeature = -5552,

  // Image compression
  kCodecFailed = -8960,
  kNoCodec = -8961,
  kCodecUnimplemented = -8962,
  kCodecWantsBuffer = -8964,
  kCodecDataFlow = -8966,
  kCodecAborted = -8967,
  kCodecBufferRefused = -8968,
  kBadCodecData = -8969,
  kNoSuchExtension = -8971,
  kCodecCannotDo = -8972,
  kCannotOpenCodec = -8973,
  kCodecCannotSchedule = -8974,
  kCodecQueueFull = -8975,
  kCodecNothingToDraw = -8976,
  kCodecMemoryRefused = -8977,
  kCodecNotScheduling = -8978,
  kCodecChainNeedsFlush = -8979,

  // Screen access
  kScreenSurfaceLost = -8980,
  kDestinationMoved = -8981,
  kDestinationResized = -8982,
  kDestinationClipChanged = -8983,
  kNoNativeWindow = -8984,
  kScreenUnavailable = -8985,

  // Reports that OK was clicked, although it is negative like the failures. Test for it before
  // calling Failed, which would take it for an error.
  kParameterDialogAccepted = -8986,
};

// Tests for anything but zero, not for a negative value. So Error{1}, the kTransferInProgress of
// files.h, counts as failed while a queued transfer is still running.
constexpr bool Failed(Error error) { return error != Error::kNone; }

/// The 32-bit form of a code, as components answer it.
constexpr int32_t Widen(Error error) {
  constexpr uint32_t kComponentManagerMark = 0x80000000;
  // These two codes alone carry the mark in the upper half; the rest are sign-extended below.
  if (error == Error::kBadInstance || error == Error::kBadSelector) {
    // The cast to uint16_t keeps the sign out of the upper half. For kBadInstance, -32767 becomes
    // 0x8001, and with the mark 0x80008001; without the cast it would widen to 0xFFFF8001, which
    // the mark would leave unchanged.
    return static_cast<int32_t>(kComponentManagerMark | static_cast<uint16_t>(error));
  }
  // Sign extension keeps the number: kBadParameter stays -50, or 0xFFFFFFCE. In both forms the low
  // 16 bits are the original code, so narrowing to 16 bits gives it back.
  return static_cast<int32_t>(error);
}

}  // namespace hvml
