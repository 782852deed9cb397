// Chapters are the samples of the track that a 'chap' reference points to. They are numbered from 1.
#pragma once

#include "components/controller/controller.h"

namespace hvml::controller {

/// On either side of a name in the bar.
inline constexpr int kChapterMargin = 8;

void ScanChapters(Controller& c);
PString ChapterName(const Controller& c, int number);
/// The end of the chapter track, if there are fewer chapters.
TimeValue ChapterStart(const Controller& c, int number);
/// Keeps the name in the bar up to date as the thumb moves.
void FollowChapters(Controller& c, TimeValue time);

}  // namespace hvml::controller
