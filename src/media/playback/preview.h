// Playing a movie's preview and showing its poster, as hvml/movie_playback.h describes them.
#pragma once

#include "hvml/movie_playback.h"

namespace hvml::media {

bool GetMoviePreviewMode(Movie movie);
void SetMoviePreviewMode(Movie movie, bool preview);
void SetMoviePreviewTime(Movie movie, TimeValue start, TimeValue duration);
void PlayMoviePreview(Movie movie, PreviewCallout* callout, Word refCon);
void ShowMoviePoster(Movie movie);

}  // namespace hvml::media
