// Playing a picture or a picture file with progress, another dithering, or only within a region.
#pragma once

#include "hvml/picture_compression.h"

namespace hvml::compression {

Error DrawPictureFileCore(PictureHandle picture, int16_t file, const Rect* frame, uint8_t dithering,
                          const ProgressRecord* progress, const DataLoadingRecord* dataLoading);
Error DrawTrimmedPictureCore(PictureHandle picture, int16_t file, const Rect* frame, RegionHandle trim,
                             uint8_t dithering, const ProgressRecord* progress);

void ForwardTextRoutine(int16_t count, const void* text, Point numerator, Point denominator);
void TrackLineRoutine(Point to);
void ClipRectRoutine(DrawingVerb verb, const Rect* rect);
void ClipRoundRectRoutine(DrawingVerb verb, const Rect* rect, int16_t ovalWidth, int16_t ovalHeight);
void ClipOvalRoutine(DrawingVerb verb, const Rect* rect);
void ClipArcRoutine(DrawingVerb verb, const Rect* rect, int16_t startAngle, int16_t arcAngle);
void ClipPolygonRoutine(DrawingVerb verb, PolygonHandle polygon);
void ClipRegionRoutine(DrawingVerb verb, RegionHandle region);
BitsRoutine ClipBitsRoutine;
CompressedPixelsRoutine TrimPixRoutine;
BitsRoutine BitsRoutineDitherOn;
CompressedPixelsRoutine PixRoutineDitherOn;
BitsRoutine BitsRoutineDitherOff;
CompressedPixelsRoutine PixRoutineDitherOff;
/// The get-picture-data routines of a drawing: the one of a streamed picture, and the one that reports progress.
void ReadPictureFileWithProgress(void* destination, int16_t count);
void PaceProgressProc(void* destination, int16_t count);

}  // namespace hvml::compression
