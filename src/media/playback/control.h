// Starting, stopping and positioning a movie, as hvml/movie_playback.h describes it.
//
// A movie's time and rate are those of its time base. The movie hears of every change, whoever made it, and passes it
// on to its media handlers.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

void SetMovieActive(Movie movie, bool active);
Error PrepareMovieForTime(Movie movie, TimeValue time, Fixed rate);
Error PrerollMovie(Movie movie, TimeValue time, Fixed rate);

/// These two record a failure to preroll, and play all the same.
void StartMovie(Movie movie);
void SetMovieRate(Movie movie, Fixed rate);
bool IsMovieDone(Movie movie);

TimeValue GetMovieTime(Movie movie, TimeRecord* time);
void SetMovieTime(Movie movie, const TimeRecord* time);
void SetMovieTimeValue(Movie movie, TimeValue time);
void GoToMovieStart(Movie movie);
void GoToMovieEnd(Movie movie);

TimeBase AttachMovieTimeCallbacks(Movie movie);
void DetachMovieTimeCallbacks(Movie movie);
void NoteMovieRateSignChange(Movie movie, Fixed effectiveRate);
/// Records a failure to change the clock.
void ChooseMovieMasterClock(Movie movie, Word unused = 0);

int32_t GetTrackStatus(Track track);
int32_t GetMovieStatus(Movie movie, Track* track);

}  // namespace hvml::media
