// Groups of alternate tracks, as hvml/movie_layout.h describes them.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

/// Records an alternate of another movie.
void SetTrackAlternate(Track track, Track alternate);
Track NextTrackInAlternateGroup(Track track);
int16_t NextAlternateGroup(Movie movie, int16_t group, Track* first);
int32_t AlternateGroupTracks(Movie movie, int16_t group, Track* first);
int16_t NewAlternateGroupNumber(Movie movie);
void CountAlternateGroups(Movie movie);

void ChooseMovieAlternates(Movie movie);
/// The same, unless the host has taken the choice into its own hands.
void ReconsiderAlternates(Movie movie);
void SetAutoTrackAlternatesEnabled(Movie movie, bool enabled);
void SetMovieLanguage(Movie movie, int32_t language);

}  // namespace hvml::media
