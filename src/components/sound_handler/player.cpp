#include "components/sound_handler/player.h"

#include "components/sound_handler/channel.h"
#include "components/sound_handler/chunk_buffers.h"
#include "components/sound_handler/sample_table.h"
#include "hvml/clocks.h"
#include "hvml/components.h"
#include "hvml/movie_playback.h"
#include "media/sound/private_info.h"
#include "media/time/callbacks.h"
#include "media/time/rescale.h"
#include "media/time/time_bases.h"

namespace hvml::sound_handler {
namespace {

using Guard = CriticalSection::Guard;

/// Later sound managers can start a buffer at a time of their clock.
constexpr uint32_t kLastManagerWithoutScheduling = 0x03300000;
constexpr int kNotesPerOctave = 12;

uint32_t Scaled(uint32_t value, uint32_t factor) { return Saturate<uint32_t>(uint64_t{value} * factor / kFixedOne); }

/// A run that one thread has taken upon itself to hand over.
struct Claim {
  Run run;
  Word ticket;
  Fixed speed;
};

// The headers.

/// Leaves out whatever does not lie in the buffer.
ScheduledSoundHeader SoundHeaderFor(const Run& run) {
  SoundChunkHeader& chunk = HeaderOf(run.buffer);
  const SampleForm& form = chunk.form;
  const auto offset = static_cast<int32_t>(std::min<int64_t>(form.layout.BytesOf(run.firstFrame), form.byteCount));
  const int32_t packets =
      std::min(run.frameCount / form.layout.packetFrames, (form.byteCount - offset) / chunk.playedPacketBytes);

  ScheduledSoundHeader header = {};
  if (FitsExtendedHeader(form)) {
    header.extended = {.samples = chunk.Samples() + offset,
                       .channelCount = form.channelCount,
                       .sampleRate = chunk.sampleRate,
                       .encoding = kExtendedSoundHeader,
                       .baseNote = kMiddleC,
                       .frameCount = packets,
                       .sampleSize = form.sampleSize};
  } else {
    header.compressed = {.samples = chunk.Samples() + offset,
                         .channelCount = form.channelCount,
                         .sampleRate = chunk.sampleRate,
                         .encoding = kCompressedSoundHeader,
                         .baseNote = kMiddleC,
                         .packetCount = packets,
                         .format = form.format,
                         .compressionId = form.layout.compressionId,
                         .packetBits = Saturate<int16_t>(int64_t{form.layout.channelPacketBytes} * 8),
                         .sampleSize = form.sampleSize};
  }
  return header;
}

/// A header's rate ends below 65,536 Hz. What goes beyond is said by a lower base note.
void SetPitch(ExtendedSoundHeader& header, uint64_t factor) {
  SoundRate rate = header.sampleRate;
  if (rate > INT32_MAX) {
    rate /= 2;
    factor *= 2;
  }
  for (; factor > 2 * kFixedOne; factor /= 2) header.baseNote = std::max(header.baseNote - kNotesPerOctave, 0);
  header.sampleRate = Scaled(rate, static_cast<uint32_t>(factor));
}

bool CanScheduleStarts(const Handler& sound) {
  return sound.managerVersion > kLastManagerWithoutScheduling && sound.clock != ComponentId::kNone;
}

/// Whether a run is started at a time of the channel's clock, which also drives the movie, directly or through the
/// bases that the movie follows. Every sound clock tells the time of the output, so that the channel's serves when
/// another track's drives the movie, or a master movie's: the runs of both then start on one frame.
bool StartsOnChannelClock(const Handler& sound) {
  if (!CanScheduleStarts(sound)) return false;
  const ComponentInstance master = GetTimeBaseMasterClock.KeepingError(RootOf(sound.timeBase));
  if (master == sound.clock) return true;
  ComponentKey key = {};
  return master != ComponentId::kNone && !Failed(DescribeComponent(master, &key, nullptr, nullptr, nullptr)) &&
         key.type == kClockComponentType && key.subtype == kSoundClock;
}

void SetHandingOver(RunQueue& queue, DWORD thread) {
  Guard guard(queue.lock);
  queue.handingOverOn = thread;
}

/// Takes off the queue the run that the channel has under the ticket, if it still has it, and ends its loan. Needs the
/// queue's lock.
std::optional<Run> EndPlayingRun(RunQueue& queue, Word ticket) {
  if (ticket != queue.playing) return std::nullopt;
  const Run run = queue.runs[0];
  queue.runs.Erase(0);
  queue.playing = 0;
  LentChunks::Return(run.buffer);
  return run;
}

/// A run that the channel refuses takes none of its time, so the run after it is left to start at its own.
void DropRefusedRun(RunQueue& queue, Word ticket) {
  Guard guard(queue.lock);
  EndPlayingRun(queue, ticket);
}

void HandOver(Handler& sound, const Claim& claim, std::optional<TimeRecord> startTime = {}) {
  ScheduledSoundHeader header = SoundHeaderFor(claim.run);
  SetPitch(header.extended, Scaled(claim.run.editRate, claim.speed));

  Error played = Error::kNone;
  if (StartsOnChannelClock(sound)) {
    header.flags = kScheduledSoundCallsBack | (startTime ? kScheduledSoundHasStart : 0);
    header.callbackParam2 = claim.ticket;
    header.startTime = startTime.value_or(TimeRecord{});
    SetHandingOver(sound.queue, GetCurrentThreadId());
    played = Command(sound, kScheduledSoundCommand, kPlayAtMiddleC, ToWords(&header));
    SetHandingOver(sound.queue, 0);
  } else {
    played = Command(sound, kPlayBufferCommand, kPlayAtMiddleC, ToWords(&header));
    const SoundCommand callback = {kCallbackCommand, 0, claim.ticket};
    if (!Failed(played)) QueueSoundCommand(sound.channel, &callback, true);
  }
  if (Failed(played)) {
    // The next service tells of it, as of a read that failed.
    sound.playResult = played;
    DropRefusedRun(sound.queue, claim.ticket);
  }
  --sound.queue.handOvers;
}

// The queue. These need its lock.

void DropLeading(RunQueue& queue, auto isToGo) {
  const std::span gone(queue.runs.begin(), std::ranges::find_if_not(queue.runs, isToGo));
  for (const Run& run : gone) LentChunks::Return(run.buffer);
  queue.runs.Erase(0, gone.size());
}

/// The first run, if it is waiting to play in this round.
const Run* NextRun(const RunQueue& queue) {
  return queue.playing || queue.runs.empty() || queue.runs[0].afterWrap ? nullptr : &queue.runs[0];
}

/// The run is handed over at the speed of the moment, which a later change of rate then compares with.
std::optional<Claim> ClaimNextRun(RunQueue& queue, Fixed speed) {
  const Run* run = NextRun(queue);
  if (!run || !HeaderOf(run->buffer).IsLoaded()) return std::nullopt;
  HeaderOf(run->buffer).preloaded = false;
  queue.armedAt.reset();
  queue.playing = queue.lastTicket = std::max<Word>(queue.lastTicket + 1, 1);
  queue.playingSpeed = speed;
  ++queue.handOvers;
  return Claim{*run, queue.playing, speed};
}

// Starting.

void SkipFramesBefore(const Handler& sound, Run& run, PlayTime now) {
  if (now <= run.start) return;
  const auto frameRate = Saturate<TimeScale>(Scaled(HeaderOf(run.buffer).sampleRate / kFixedOne, run.editRate));
  const int64_t left = media::RescaleWideTime(int64_t{run.end} - now, sound.movieScale, frameRate);
  const auto skipped = static_cast<int32_t>(run.frameCount - std::clamp<int64_t>(left, 0, run.frameCount));
  run.firstFrame = Saturate<int32_t>(int64_t{run.firstFrame} + skipped);
  run.frameCount -= skipped;
}

/// What the clock that drives the movie tells when the movie is at `time`: the time of the base at the root of its
/// masters, less that base's offset, at its rate.
TimeRecord ClockTimeOf(const Handler& sound, PlayTime time) {
  const TimeBase root = RootOf(sound.timeBase);
  TimeRecord record = {sound.AlongPlay(time), sound.movieScale, sound.timeBase};
  ConvertTimeAcrossBases.KeepingError(&record, root);
  MakeTimeRecordAbsolute.KeepingError(&record);
  record.value = math::Mul64Ratio(record.value, kFixedOne, GetTimeBaseRate.KeepingError(root));
  return record;
}

/// Also whether it is the start of a movie prepared from rest.
std::optional<Claim> ClaimArmedRun(Handler& sound, Fixed rate, uint32_t jumps, bool* starting) {
  RunQueue& queue = sound.queue;
  Guard guard(queue.lock);
  *starting = sound.armedFromRest.exchange(false);
  // A movie that goes on the other way plays other sound.
  if (!std::exchange(queue.armedAt, std::nullopt) || rate == 0 || (rate > 0) != sound.forward) return std::nullopt;
  // One whose time has been moved since plays that of its new time, which a service starts. Only a move counts: a start
  // that comes a little late, or later than another of its instant that found the movie's time still short of the
  // next unit, is still the one that is due, however short its run.
  if (jumps != queue.armedJumps) return std::nullopt;
  const Fixed speed = SpeedOf(rate);
  sound.speed = speed;
  return ClaimNextRun(queue, speed);
}

/// A movie that starts on the channel's clock would otherwise begin before its first sound can be heard, which would
/// then be cut by what it had missed. So the movie waits for it, on the same frame. The wait also covers the time that
/// the buffer takes to reach the mixer, which keeps the clock running meanwhile: a start that came late would be cut.
/// The movie waits once for all the tracks and movies that start with it, however late their callbacks come: another
/// wait would move the time at which the first track's sound was already given to start, and they would be heard apart.
void WaitForFirstSound(const Handler& sound, const TimeRecord& start) {
  constexpr TimeRecord kHandOverTime = {10, 1000};
  TimeRecord heard = {};
  if (Failed(GetChannelInfo(sound.channel, kSoundInfoUnheard, &heard)) || heard.scale <= 0) return;
  TimeRecord now = {};
  if (Failed(ClockReadTime(sound.clock, &now))) return;
  AddTimeValues.KeepingError(&now, &heard);
  AddTimeValues.KeepingError(&now, &kHandOverTime);
  SubtractTimeValues.KeepingError(&now, &start);
  media::DelayStartOfTimeBase(sound.timeBase, &now);
}

void ArmedTimeHasCome(TimeCallback callback, Word handler) {
  Handler& sound = *FromWords<Handler*>(handler);
  const TimeBase base = GetTimeCallbackTimeBase.KeepingError(callback);
  const Fixed rate = GetTimeBaseEffectiveRate.KeepingError(base);
  bool starting = false;
  std::optional<Claim> claim = ClaimArmedRun(sound, rate, media::TimeBaseJumps(base), &starting);
  if (!claim) return;
  if (StartsOnChannelClock(sound)) {
    if (starting) WaitForFirstSound(sound, ClockTimeOf(sound, claim->run.start));
    return HandOver(sound, *claim, ClockTimeOf(sound, claim->run.start));
  }

  // A start that comes late, as one that the clock has stepped past does, leaves out what the movie has passed, and
  // all those of its instant leave out as much: their sound goes on with the picture, and together.
  SkipFramesBefore(sound, claim->run, sound.AlongPlay(TimeOfInstant(sound)));
  HandOver(sound, *claim);
}

std::optional<Claim> ClaimDueRun(Handler& sound, PlayTime now) {
  RunQueue& queue = sound.queue;
  Guard guard(queue.lock);
  if (queue.playing) return std::nullopt;
  DropLeading(queue, [=](const Run& run) { return !run.afterWrap && run.end <= now && run.start != now; });
  const Run* run = NextRun(queue);
  return run && run->start <= now ? ClaimNextRun(queue, sound.speed) : std::nullopt;
}

std::optional<Claim> ClaimSuccessor(Handler& sound, Word ticket) {
  RunQueue& queue = sound.queue;
  Guard guard(queue.lock);
  // The run was refused rather than played; its hand-over drops it.
  if (queue.handingOverOn == GetCurrentThreadId()) return std::nullopt;
  const std::optional<Run> played = EndPlayingRun(queue, ticket);
  if (!played) return std::nullopt;

  const Run* run = NextRun(queue);
  return run && run->start == played->end ? ClaimNextRun(queue, sound.speed) : std::nullopt;
}

std::optional<Run> PeekNextRun(RunQueue& queue) {
  Guard guard(queue.lock);
  const Run* run = NextRun(queue);
  return run ? std::optional(*run) : std::nullopt;
}

std::optional<PlayTime> ArmedTime(RunQueue& queue) {
  Guard guard(queue.lock);
  return queue.armedAt;
}

void SetArmedTime(RunQueue& queue, std::optional<PlayTime> time, uint32_t jumps = 0) {
  Guard guard(queue.lock);
  queue.armedAt = time;
  queue.armedJumps = jumps;
}

void Disarm(Handler& sound) {
  sound.armedFromRest = false;
  SetArmedTime(sound.queue, std::nullopt);
  if (sound.startCallback) CancelTimeCallback.KeepingError(sound.startCallback);
}

/// Afterwards neither the channel nor another thread uses any run.
void Silence(Handler& sound) {
  Disarm(sound);
  {
    Guard guard(sound.queue.lock);
    sound.queue.playing = 0;
  }
  while (sound.queue.handOvers > 0) Sleep(1);
  Command(sound, kFlushCommand);
  Command(sound, kQuietCommand);
}

bool ChannelIsBusy(const Handler& sound) {
  SoundChannelStatus status = {};
  return Failed(GetSoundChannelStatus(sound.channel, sizeof status, &status)) || status.playing;
}

}  // namespace

TimeBase RootOf(TimeBase base) {
  while (const TimeBase master = GetTimeBaseMasterBase.KeepingError(base)) base = master;
  return base;
}

int32_t MovieTime(const Handler& sound) { return GetMovieTime.KeepingError(sound.movie, nullptr); }

/// Where the movie is. Among the callbacks of an instant, where it was when the first movie asked, which is read once
/// from the base that all of them follow: movies on one base go on from one point of it, however long those before them
/// took to go on. A base whose own bounds keep it elsewhere tells its own time.
int32_t TimeOfInstant(const Handler& sound) {
  std::optional<TimeRecord> instant = media::TimeOfHeldInstant(RootOf(sound.timeBase));
  if (!instant) return MovieTime(sound);
  TimeRecord& time = *instant;
  ConvertTimeAcrossBases.KeepingError(&time, sound.timeBase);
  RescaleTimeValue.KeepingError(&time, sound.movieScale);
  const int32_t start = GetTimeBaseStartTime.KeepingError(sound.timeBase, sound.movieScale, nullptr);
  const int32_t stop = GetTimeBaseStopTime.KeepingError(sound.timeBase, sound.movieScale, nullptr);
  return time.value >= start && time.value <= stop ? static_cast<int32_t>(time.value) : MovieTime(sound);
}

Error Enqueue(Handler& sound, const Run& run) {
  Guard guard(sound.queue.lock);
  if (sound.queue.runs.Push(run)) return Error::kNone;
  LentChunks::Return(run.buffer);
  return Error::kOutOfMemory;
}

std::optional<Error> OutcomeOfDueReads(Handler& sound, PlayTime now) {
  Guard guard(sound.queue.lock);
  std::optional<Error> outcome;
  for (const Run& run : sound.queue.runs) {
    if (run.afterWrap || run.start > now) break;
    SoundChunkHeader& header = HeaderOf(run.buffer);
    if (header.IsLoaded()) {
      outcome = Error::kNone;
    } else if (Failed(header.readError)) {
      outcome = header.readError;
    }
  }
  return outcome;
}

void StartDueRun(Handler& sound, PlayTime now) {
  const std::optional<Run> next = PeekNextRun(sound.queue);
  if (!next || next->start > now) return;
  // A run that is armed starts with the other sounds due at its instant, such as those of other movies on the base,
  // which a service started alone would be heard ahead of. So when a service finds its time come before the clock has
  // told, every callback of the instant fires now; and one whose time has not quite come, as the movie's time in its
  // own scale can tell too early backwards, is left to its clock.
  if (ArmedTime(sound.queue) == next->start) {
    media::FireDueTimeCallbacks(sound.timeBase);
    // A clock that fires a callback only at its very time never fires one whose time it has passed: so once the movie
    // is past the start, and no wait for a first sound holds it, a start that is still armed is the service's.
    if (now == next->start || !media::TimeCallbackIsArmed(sound.startCallback) ||
        media::TimeBaseHoldLeft(sound.timeBase) > 0)
      return;
  }
  if (ChannelIsBusy(sound)) return;
  Disarm(sound);
  std::optional<Claim> claim = ClaimDueRun(sound, now);
  if (!claim) return;
  SkipFramesBefore(sound, claim->run, now);
  HandOver(sound, *claim);
}

void ArmNextRun(Handler& sound) {
  std::optional<Run> next = PeekNextRun(sound.queue);
  if (!next || !sound.startCallback || ArmedTime(sound.queue) == next->start) return;
  Disarm(sound);
  // Until it was disarmed, the callback may have started the run.
  next = PeekNextRun(sound.queue);
  if (!next) return;

  const ScheduledSoundHeader header = SoundHeaderFor(*next);
  Command(sound, kInstallSampleCommand, 0, ToWords(&header));
  SendCompressionInfo(sound, HeaderOf(next->buffer).descriptionIndex);
  SetArmedTime(sound.queue, next->start, media::TimeBaseJumps(sound.timeBase));
  const Error armed = ScheduleTimeCallback.KeepingError(sound.startCallback, ArmedTimeHasCome, ToWords(&sound),
                                                        kTriggerForwards | kTriggerBackwards,
                                                        sound.AlongPlay(next->start), sound.movieScale);
  // A service then starts it.
  if (Failed(armed)) SetArmedTime(sound.queue, std::nullopt);
}

void PrimeChannel(const Handler& sound, int32_t descriptionIndex) {
  constexpr size_t kWidestFrameBytes = 2 * sizeof(int32_t);  // Two channels of 32 bits.
  static uint8_t neverPlayed[kWidestFrameBytes];
  const Result<SoundSampleDescription> description = DescriptionNumbered(sound, descriptionIndex);
  if (!description || ChannelIsBusy(sound)) return;
  const ExtendedSoundHeader header = {.samples = neverPlayed,
                                      .channelCount = description->channelCount,
                                      .sampleRate = description->sampleRate,
                                      .encoding = kExtendedSoundHeader,
                                      .baseNote = kMiddleC,
                                      .frameCount = 1,
                                      .sampleSize = description->sampleSize};
  Command(sound, kInstallSampleCommand, 0, ToWords(&header));
  SendCompressionInfo(sound, descriptionIndex);
}

void FinishReadsBefore(Handler& sound, PlayTime time) {
  RunQueue& queue = sound.queue;
  Guard guard(queue.lock);
  for (size_t index = 0; index < queue.runs.size() && queue.runs[index].start < time; ++index) {
    const Handle buffer = queue.runs[index].buffer;
    CriticalSection::Unguard unguard(queue.lock);
    FinishHeldReads(sound, buffer);
  }
}

void ChangeSpeedOfPlayingRun(Handler& sound, Fixed speed) {
  RunQueue& queue = sound.queue;
  Guard guard(queue.lock);
  // The channel's rate has too few bits to restate a speed exactly: the run would go on a little slower, and its first
  // frame would be heard twice.
  if (!queue.playing || queue.playingSpeed == speed) return;
  queue.playingSpeed = speed;
  const Run run = queue.runs[0];
  CriticalSection::Unguard unguard(queue.lock);
  const uint32_t relative = math::MultiplyDivide64(HeaderOf(run.buffer).sampleRate, run.editRate, kSoundReferenceRate);
  Command(sound, kRateCommand, 0, Scaled(relative, speed));
}

void DropAllRuns(Handler& sound) {
  Silence(sound);
  Guard guard(sound.queue.lock);
  DropLeading(sound.queue, [](const Run&) { return true; });
}

std::optional<PlayTime> BeginNextRound(Handler& sound) {
  Silence(sound);
  RunQueue& queue = sound.queue;
  Guard guard(queue.lock);
  DropLeading(queue, [](const Run& run) { return !run.afterWrap; });
  for (Run& run : queue.runs) run.afterWrap = false;
  return queue.runs.empty() ? std::nullopt : std::optional(queue.runs.back().end);
}

void RunHasPlayed(SoundChannel* channel, SoundCommand* command) {
  Handler& sound = *FromWords<Handler*>(channel->user);
  if (const std::optional<Claim> claim = ClaimSuccessor(sound, command->param2)) HandOver(sound, *claim);
}

}  // namespace hvml::sound_handler
