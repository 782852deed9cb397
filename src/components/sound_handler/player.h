// Hands the queued runs to the channel.
//
// Three threads may start a run: the host's, the timer's at an armed time, and the output's when the run before has
// played. Each claims the first run under the queue's lock and then hands a copy of it over without the lock. The
// channel's callback names a ticket, not a run, so one that comes after a stop finds nothing to do.
#pragma once

#include "components/sound_handler/handler.h"

namespace hvml::sound_handler {

/// The base at the top of a movie's masters, which a clock drives.
TimeBase RootOf(TimeBase base);
int32_t MovieTime(const Handler& sound);
/// Where the movie is; among the callbacks of an instant, where it was when the first of them asked.
int32_t TimeOfInstant(const Handler& sound);

/// The queue takes over the loan of the run's buffer, even if it fails.
Error Enqueue(Handler& sound, const Run& run);

/// Whether the data of the last run whose time has come by `now` was read: none if it was, the read's error if that
/// failed, and nothing while its read is still under way or when no run is due.
std::optional<Error> OutcomeOfDueReads(Handler& sound, PlayTime now);

/// Unless something is playing, starts the run that is due, leaving out what of it is past.
void StartDueRun(Handler& sound, PlayTime now);

/// Unless something is playing, has the first run start when the movie reaches it.
void ArmNextRun(Handler& sound);

/// Has the channel prepare for sound of a description.
void PrimeChannel(const Handler& sound, int32_t descriptionIndex);

/// Makes the reads of the runs that start before `time` happen now.
void FinishReadsBefore(Handler& sound, PlayTime time);

void ChangeSpeedOfPlayingRun(Handler& sound, Fixed speed);

// These two silence the channel first. The buffers are left to ReclaimBuffers.

void DropAllRuns(Handler& sound);
/// Keeps only the runs of a loop's next round, as those of this one. Answers where they end, if there are any.
std::optional<PlayTime> BeginNextRound(Handler& sound);

/// The channel's callback.
void RunHasPlayed(SoundChannel* channel, SoundCommand* command);

}  // namespace hvml::sound_handler
