// Sound resources and files, the sound converter, preferences and recording.
#include <cstring>

#include "harness/resource_files.h"
#include "harness/sound_capture.h"
#include "harness/temp_files.h"
#include "hvml/memory.h"
#include "hvml/resources.h"
#include "hvml/sound_input.h"

namespace hvml {
namespace {

constexpr SoundRate kRate = SoundCapture::kRate;
// The folder is the first base, so it is made before Started and removed after it.
struct WithFiles : TempFolder, Started {};

TEST_CASE_FIXTURE(WithFiles, "a file's resource plays only the samples that it holds, and may name no address") {
  BigEndian cutShort = StoredSoundHead(), hostile;
  // The header claims a million samples, and two bytes follow it. Only those two may be played:
  // 0xFF as 0x7F7F and 0x80, the middle, as 0.
  cutShort.U32(0).U32(1'000'000).U32(kRate).Zeros(10).U8(0xFF).U8(0x80);
  // This resource holds no sound, just one command with 0x1000 as its second parameter. Run as it
  // stands, the command would take that number for an address, so the whole resource is refused.
  hostile.U16(1).U16(0).U16(1).U16(kGetVolumeCommand).U16(0).U32(0x1000);
  const TestResourceFile sounds({{kSoundResourceType, 1, cutShort.bytes}, {kSoundResourceType, 2, hostile.bytes}});

  SoundCapture output;
  SoundChannel* channel = output.NewChannel();
  CHECK(PlaySoundResource(channel, ResourceByTypeAndIdInChain(kSoundResourceType, 1), true) == Error::kNone);
  CHECK(SideOf(output.Pull(), 0) == Samples{0x7F7F, 0});
  CHECK(PlaySoundResource(channel, ResourceByTypeAndIdInChain(kSoundResourceType, 2), true) == Error::kBadSoundFormat);
  SoundChannelDispose(channel, true);
}

/// A resource with an extended header of one channel, and 8 bytes of samples after it.
Bytes ExtendedSound(SoundRate rate, int16_t sampleSize) {
  BigEndian resource = StoredSoundHead();
  // The fields are the sample pointer, channels, rate, the two loop points, the kind of header,
  // the base note and the number of frames. The zeros cover what is not needed before the sample
  // size at offset 48, and 14 more bring the header to 64 bytes.
  resource.U32(0).U32(1).U32(rate).U32(0).U32(0).U8(kExtendedSoundHeader).U8(kMiddleC).U32(4).Zeros(10 + 12);
  resource.U16(sampleSize).Zeros(14);
  // As 16-bit big-endian samples these are 0x1234, 0x2345, 0x3456 and 0x4567.
  resource.U32(0x12342345).U32(0x34564567);
  return resource.bytes;
}

TEST_CASE_FIXTURE(WithFiles, "a header of no rate, or of a sample size that cannot be played, is refused unplayed") {
  const struct {
    SoundRate rate;
    int16_t sampleSize;
    Error answer;
    Samples heard;
  } cases[] = {{kRate, 16, Error::kNone, {0x1234, 0x2345, 0x3456, 0x4567}},
               {0, 16, Error::kBadSoundFormat, {}},
               {kRate, 3, Error::kBadSampleSize, {}},
               {kRate, 12, Error::kBadSampleSize, {}},
               {kRate, 24, Error::kBadSampleSize, {}}};
  std::vector<TestResource> resources;
  for (const auto& sound : cases) {
    // The resources are numbered from 1 in the order of the cases. The loop below counts its id up
    // in the same order and relies on that.
    resources.push_back(
        {kSoundResourceType, static_cast<int16_t>(resources.size() + 1), ExtendedSound(sound.rate, sound.sampleSize)});
  }
  const TestResourceFile file(resources);
  SoundCapture output;
  // A sound played without a channel goes to the default device, so the capture has to be that
  // device for the calls with nullptr below.
  output.MakeDefault();
  SoundChannel* channel = output.NewChannel();
  int16_t id = 0;
  for (const auto& [rate, sampleSize, answer, heard] : cases) {
    CAPTURE(rate);
    CAPTURE(sampleSize);
    const Handle resource = ResourceByTypeAndIdInChain(kSoundResourceType, ++id);
    CHECK(PlaySoundResource(channel, resource, true) == answer);
    CHECK(SideOf(output.Pull(), 0) == heard);
    // Without a channel of its own, nothing waits for a sound that is refused.
    if (Failed(answer)) CHECK(PlaySoundResource(nullptr, resource, false) == answer);
  }
  SoundChannelDispose(channel, true);
}

/// A sound that a host built, played, added to a new file as the file is closed, and loaded from it again: the loaded
/// resource holds the same bytes and plays the same samples.
struct StoredSound : Pinned {
  StoredSound(const WithFiles& folder, Handle built, const Samples& heard)
      : file(folder.File("sounds.res", BuildResourceFile({}))) {
    // The copy is taken before the handle is played and handed to the file, as the handle is not
    // to be relied on after that.
    const Bytes inMemory = {built.Data(), built.Data() + HandleLogicalSize(built)};
    SoundCapture output;
    SoundChannel* channel = output.NewChannel();
    CHECK(PlaySoundResource(channel, built, true) == Error::kNone);
    CHECK(SideOf(output.Pull(), 0) == heard);

    const FileRefNum written = OpenResourceFileBySpec(&file.spec, kPermissionReadWrite);
    // The resource goes into the file just opened, which is the current one. The handle then
    // belongs to that file, and closing it writes the data out and disposes of the handle, so
    // built is not used again.
    AddHandleAsResource(built, kSoundResourceType, 1, nullptr);
    CloseResourceFileByRefNum(written);
    CHECK(LastResourceError() == Error::kNone);
    // The file stays open until the destructor, because loaded belongs to it and the caller may
    // still read parts of the resource.
    refNum = OpenResourceFileBySpec(&file.spec, kPermissionRead);
    loaded = ResourceByTypeAndIdInChain(kSoundResourceType, 1);
    REQUIRE(loaded);
    // Samples may be stored in another byte order than they have in memory. Equal bytes here mean
    // that whatever was swapped on the way out was swapped back on the way in.
    CHECK(Bytes(loaded.Data(), loaded.Data() + HandleLogicalSize(loaded)) == inMemory);
    CHECK(PlaySoundResource(channel, loaded, true) == Error::kNone);
    CHECK(SideOf(output.Pull(), 0) == heard);
    SoundChannelDispose(channel, true);
  }
  ~StoredSound() { CloseResourceFileByRefNum(refNum); }

  TempFile file;
  FileRefNum refNum = kNoResourceFile;
  Handle loaded;
};

TEST_CASE_FIXTURE(WithFiles, "a sound that the host builds plays alike in memory and once stored and loaded") {
  const int16_t samples[] = {0x1234, -2, 0x0102, 0x7000};
  const Samples heard(std::begin(samples), std::end(samples));
  for (const FourCc format : {kSoundNotCompressed, kSoundLittleEndian}) {
    CAPTURE(format);
    // The 84 bytes are the 20 in front of an extended header and the 64 of the header itself. The
    // size that SetUpSoundHeader reports is checked before the samples are copied behind it, so
    // that they end exactly with the handle.
    const Handle built = AllocateHandle(84 + sizeof samples);
    int16_t headerBytes = 0;
    REQUIRE(SetUpSoundHeader(built, 1, kRate, 16, format, kMiddleC, sizeof samples, &headerBytes) == Error::kNone);
    REQUIRE(headerBytes == 84);
    std::memcpy(built.Data() + headerBytes, samples, sizeof samples);
    const StoredSound stored(*this, built, heard);
    // The file holds the samples as its format stores them.
    Bytes inFile(2);
    // This reads from the file itself, past the copy in memory, whose byte order may differ from
    // the stored one.
    ReadResourceDataPart(stored.loaded, headerBytes, inFile.data(), 2);
    // Both sounds held 0x1234 in host order in memory. The uncompressed format is stored
    // big-endian, so its bytes are swapped on the way to the file, while little-endian samples go
    // there as they are.
    CHECK(inFile == (format == kSoundNotCompressed ? Bytes{0x12, 0x34} : Bytes{0x34, 0x12}));
  }
}

TEST_CASE_FIXTURE(WithFiles, "the header of a loaded resource, given alone, plays as the resource plays it") {
  const TestResourceFile file({{kSoundResourceType, 1, ExtendedSound(kRate, 16)}});
  const Handle resource = ResourceByTypeAndIdInChain(kSoundResourceType, 1);
  REQUIRE(resource);
  const Samples heard = {0x1234, 0x2345, 0x3456, 0x4567};
  SoundCapture output;
  SoundChannel* channel = output.NewChannel();
  CHECK(PlaySoundResource(channel, resource, true) == Error::kNone);
  CHECK(SideOf(output.Pull(), 0) == heard);

  int32_t offset = 0;
  REQUIRE(FindSoundHeader(resource, &offset) == Error::kNone);
  // The command carries a bare address inside the resource's block, with nothing to say that a
  // resource surrounds it, so the block has to stay where it is until the sound has been pulled.
  // The samples of a loaded resource are in host order, whereas an extended header that a caller
  // fills in itself is read as big-endian. The player has to tell the two apart.
  const SoundCommand play = {kPlayBufferCommand, 0, ToWords(resource.Data() + offset)};
  CHECK(QueueSoundCommand(channel, &play, true) == Error::kNone);
  CHECK(SideOf(output.Pull(), 0) == heard);
  CHECK(RunSoundCommandNow(channel, &play) == Error::kNone);
  CHECK(SideOf(output.Pull(), 0) == heard);
  SoundChannelDispose(channel, true);
}

TEST_CASE_FIXTURE(WithFiles, "a resource of the second format plays alike built in memory and once stored and loaded") {
  // Host order: the format, a reference count, one command and the extended header behind it, with its samples.
  const int16_t samples[] = {0x1234, -2, 0x0102, 0x7000};
  const Samples heard(std::begin(samples), std::end(samples));
  Bytes built(14 + 64 + sizeof samples);
  // Many of these offsets are not aligned for their values, hence the copy. As many bytes are
  // written as the argument's type has, so each literal needs the exact type of its field.
  const auto put = [&](size_t at, auto value) { std::memcpy(built.data() + at, &value, sizeof value); };
  put(0, int16_t{2});
  put(4, uint16_t{1});
  // With the flag, the second parameter is an offset from the start of the resource and not an
  // address. The header begins at 14: three 16-bit fields and a command of 8 bytes come before it.
  put(6, SoundCommand{kPlayBufferCommand | kDataOffsetCommandFlag, 0, 14});
  put(14 + 4, int32_t{1});
  put(14 + 8, kRate);
  put(14 + 20, kExtendedSoundHeader);
  put(14 + 21, uint8_t{kMiddleC});
  put(14 + 22, int32_t{4});
  put(14 + 48, int16_t{16});
  std::memcpy(built.data() + 14 + 64, samples, sizeof samples);

  // The bytes go into a handle of their own, since StoredSound gives what it receives to a
  // resource file.
  const Handle handle = AllocateHandle(int32_t(built.size()));
  std::memcpy(handle.Data(), built.data(), built.size());
  const StoredSound stored(*this, handle, heard);
}

TEST_CASE_FIXTURE(WithFiles, "headers written for resources and for files read back") {
  struct Case {
    FourCc format;
    int16_t channels, size;
    uint32_t packets;
    int32_t frames;
    uint32_t resourceBytes, fileBytes;
  };
  // Each case describes 680 bytes of samples. Stereo 16-bit frames take 4 bytes, which makes 170.
  // A kSoundTove3 packet has 2 bytes a channel and holds 6 frames: 680 / 4 = 170 packets, or 1,020
  // frames. A kSoundIma4 packet has 34 bytes a channel and holds 64 frames: 680 / 68 = 10 packets,
  // or 640 frames. Mono 8-bit sound gets the short header of 22 bytes, which with the 20 in front
  // makes 42.
  for (const Case& c : {Case{kSoundNotCompressed, 1, 8, 680, 680, 42, 54},
                        {kSoundNotCompressed, 2, 16, 170, 170, 84, 54},
                        {kSoundTove3, 2, 8, 170, 1020, 84, 82},
                        {kSoundIma4, 2, 16, 10, 640, 84, 78}}) {
    SoundDataDescriptor sound;
    uint32_t packets, offset;
    // The variables are captured by reference, so the same check serves for what the resource and
    // then the file gave. The plus signs hand std::tuple values instead of references to the
    // fields.
    const auto check = [&](uint32_t headerBytes) {
      CHECK(std::tuple(+sound.channelCount, +sound.sampleSize, +sound.sampleRate, +sound.frameCount, packets, offset) ==
            std::tuple(c.channels, c.size, 2 * kRate, c.frames, c.packets, headerBytes));
    };
    const Handle resource = AllocateHandle(84);
    int16_t headerSize;
    CHECK(SetUpSoundHeader(resource, c.channels, 2 * kRate, c.size, c.format, 60, 680, &headerSize) == Error::kNone);
    CHECK(DescribeSoundHeader(resource, &sound, &packets, &offset) == Error::kNone);
    check(c.resourceBytes);

    const TempFile file = File("sound.aif", "");
    FileRefNum fork;
    REQUIRE(OpenDataForkBySpec(&file.spec, kPermissionReadWrite, &fork) == Error::kNone);
    CHECK(WriteAiffHeader(fork, c.channels, 2 * kRate, c.size, c.format, 680, 0) == Error::kNone);
    // Writing has moved the mark, and the header is to be read from the start of the file.
    SetForkMarkByRefNum(fork, kPositionFromStart, 0);
    CHECK(ParseAiffHeader(fork, &sound, &packets, &offset) == Error::kNone);
    check(c.fileBytes);
    CloseForkByRefNum(fork);
  }
}

TEST_CASE_FIXTURE(Started, "a header for frames of no size is refused, and a large one counts all its frames") {
  const Handle resource = AllocateHandle(84);
  int16_t headerSize = 0;
  // No channels or no bits would make a frame of 0 bytes, and the number of frames is found by
  // dividing by that size.
  for (const auto& [channels, size] : {std::pair<int16_t, int16_t>{0, 16}, {2, 0}}) {
    CHECK(SetUpSoundHeader(resource, channels, kRate, size, kSoundNotCompressed, 60, 680, &headerSize) ==
          Error::kBadParameter);
  }
  // The handle holds the header alone; the size of the samples is just a number here. Counted in
  // bits, 0x40000000 bytes would be 2^33 and not fit 32 bits. At 2 bytes a frame they are
  // 0x20000000 frames.
  CHECK(SetUpSoundHeader(resource, 1, kRate, 16, kSoundNotCompressed, 60, 0x40000000, &headerSize) == Error::kNone);
  SoundDataDescriptor sound;
  uint32_t packets = 0, offset = 0;
  CHECK(DescribeSoundHeader(resource, &sound, &packets, &offset) == Error::kNone);
  CHECK(packets == 0x20000000);
}

TEST_CASE_FIXTURE(WithFiles, "a hand-built AIFF file is read past an odd chunk and up to an endless one") {
  BigEndian aiff;
  // The name has 3 bytes and a fourth to make the chunk even, which its length does not count. A
  // reader that missed it would look for the next chunk one byte too early.
  aiff.Text("FORM").U32(0).Text("AIFFNAME").U32(3).Zeros(4);
  aiff.Text("COMM").U32(18).U16(2).U32(5).U16(12).U16(0x400E).U16(0xAC44).Zeros(6);
  // Added in 32 bits, this last length cancels the 8 bytes of the chunk's own head, so a reader
  // that went on would meet the same chunk again and again. The format and the samples were both
  // found before it.
  aiff.Text("SSND").U32(8).Zeros(8).Text("junk").U32(0xFFFFFFF8);
  const TempFile file = File("sound.aif", aiff.bytes);
  FileRefNum fork;
  REQUIRE(OpenDataForkBySpec(&file.spec, kPermissionRead, &fork) == Error::kNone);
  SoundDataDescriptor sound;
  uint32_t packets, offset;
  CHECK(ParseAiffHeader(fork, &sound, &packets, &offset) == Error::kNone);
  // 12-bit samples are stored in 16 bits, and the size is given as such. The samples begin at 12 +
  // 12 + 26 + 16 = 66: the form, the name, the format, and the head of the sample chunk with its
  // two fields.
  CHECK(std::tuple(+sound.sampleRate, +sound.sampleSize, packets, offset) == std::tuple(2 * kRate, 16, 5u, 66u));
}

TEST_CASE_FIXTURE(WithFiles, "an AIFF header counts its frames, and refuses a size it cannot divide by") {
  // 22,050 as an 80-bit extended number, most significant word first: the exponent 0x400D stands
  // for 2^14, and the fraction starts with 0xAC44.
  constexpr uint16_t kRateBytes[] = {0x400D, 0xAC44, 0, 0, 0};
  BigEndian plain, tove;
  // The form's length leaves out its own first 8 bytes: 54 bytes of header and 1,000 of samples,
  // less 8, are 1,046. The sample chunk counts 8 more than the samples, for its offset and block
  // size.
  plain.Text("FORM").U32(1046).Text("AIFF").Text("COMM").U32(18).U16(1).U32(1000).U16(8);
  // The frame count of a compressed file is in packets: 600 bytes at 2 bytes for each of two
  // channels make 150. The name after the format has a length byte and 11 characters, an even 12,
  // so no padding follows.
  tove.Text("FORM").U32(674).Text("AIFC").Text("FVER").U32(4).U32(0xA2805140).Text("COMM").U32(34).U16(2).U32(150);
  tove.U16(8);
  for (const uint16_t word : kRateBytes) {
    plain.U16(word);
    tove.U16(word);
  }
  plain.Text("SSND").U32(1008).Zeros(8);
  tove.Text("TOV3").U8(11).Text("TOVE 3-to-1").Text("SSND").U32(608).Zeros(8);

  const struct {
    FourCc format;
    int16_t channels, size;
    uint32_t bytes;
    Error answer;
    Bytes header;
  } cases[] = {{kSoundNotCompressed, 1, 8, 1000, Error::kNone, plain.bytes},
               {kSoundTove3, 2, 8, 600, Error::kNone, tove.bytes},
               {kSoundNotCompressed, 0, 8, 1000, Error::kBadParameter, {}},
               {kSoundNotCompressed, 1, 0, 1000, Error::kBadParameter, {}},
               {kSoundTove3, 0, 8, 600, Error::kBadParameter, {}},
               {kSoundIma4, 0, 16, 600, Error::kBadParameter, {}}};
  for (const auto& c : cases) {
    CAPTURE(c.format);
    const TempFile file = File("sound.aif", "");
    FileRefNum fork;
    REQUIRE(OpenDataForkBySpec(&file.spec, kPermissionReadWrite, &fork) == Error::kNone);
    CHECK(WriteAiffHeader(fork, c.channels, kRate, c.size, c.format, c.bytes, 0) == c.answer);
    CloseForkByRefNum(fork);
    // A refused header leaves the file empty, so the sizes have to be checked before the first
    // byte is written.
    CHECK(file.Read() == c.header);
  }

  // Counted in bytes, a large sound's bits do not fit 32 bits.
  const TempFile file = File("large.aif", "");
  FileRefNum fork;
  REQUIRE(OpenDataForkBySpec(&file.spec, kPermissionReadWrite, &fork) == Error::kNone);
  // Times 8, this size is 2^32, which 32 bits would turn into 0 frames.
  CHECK(WriteAiffHeader(fork, 1, kRate, 8, kSoundNotCompressed, 0x2000'0000, 0) == Error::kNone);
  CloseForkByRefNum(fork);
  const Bytes header = file.Read();
  REQUIRE(header.size() == 54);
  // The frame count follows the form's 12 bytes, the chunk's head of 8 and the 2 for the channels.
  CHECK(Bytes(&header[22], &header[26]) == Bytes{0x20, 0, 0, 0});
}

TEST_CASE_FIXTURE(WithFiles, "a damaged AIFF file is refused, unless all it needs came before the damage") {
  BigEndian wave, noSamples, endlessName;
  // A form of another type is a bad parameter. An AIFF file whose sample chunk is missing, as in
  // the next one, is a bad sound file.
  wave.Text("FORM").U32(4).Text("WAVE");
  noSamples.Text("FORM").U32(30).Text("AIFF").Text("COMM").U32(18).U16(1).U32(5).U16(8).U16(0x400D).U16(0xAC44);
  noSamples.Zeros(6);
  // The samples come before the format here, at 12 + 8 + 8 = 28. The format chunk's length runs
  // far past the end of the file, and so does the name that claims 200 characters and has 3.
  // Neither matters, because the fields that are needed had been read by then. Five packets of 6
  // frames are 30 frames.
  endlessName.Text("FORM").U32(0).Text("AIFC").Text("SSND").U32(8).Zeros(8).Text("COMM").U32(0xFFFFFFF0).U16(1);
  endlessName.U32(5).U16(8).U16(0x400D).U16(0xAC44).Zeros(6).Text("TOV3").U8(200).Text("cut");
  const struct {
    Bytes file;
    Error answer;
  } cases[] = {
      {wave.bytes, Error::kBadParameter}, {noSamples.bytes, Error::kBadSoundFile}, {endlessName.bytes, Error::kNone}};
  for (const auto& [bytes, answer] : cases) {
    const TempFile file = File("sound.aif", bytes);
    FileRefNum fork;
    REQUIRE(OpenDataForkBySpec(&file.spec, kPermissionRead, &fork) == Error::kNone);
    SoundDataDescriptor sound = {};
    uint32_t packets = 0, offset = 0;
    CHECK(ParseAiffHeader(fork, &sound, &packets, &offset) == answer);
    CloseForkByRefNum(fork);
    if (answer != Error::kNone) continue;
    CHECK(std::tuple(sound.format, +sound.channelCount, +sound.frameCount, packets, offset) ==
          std::tuple(kSoundTove3, 1, 30, 5u, 28u));
  }
}

Bytes Convert(const SoundDataDescriptor& from, const SoundDataDescriptor& to, const Bytes& input, uint32_t packets) {
  SoundConverter converter;
  REQUIRE(OpenConverter(&from, &to, &converter) == Error::kNone);
  // Four times the input is ample, since the largest growth asked for here is twofold, from 16 to
  // 32 bits or from one channel to two.
  Bytes output(4 * input.size());
  uint32_t bytes, lastBytes;
  CHECK(ConvertBuffer(converter, input.data(), packets, output.data(), &packets, &bytes) == Error::kNone);
  // What the converter still holds goes directly behind the bytes already written. Both byte
  // counts together are the length of the result.
  CHECK(FinishConversion(converter, output.data() + bytes, &packets, &lastBytes) == Error::kNone);
  CloseConverter(converter);
  output.resize(bytes + lastBytes);
  return output;
}

TEST_CASE_FIXTURE(Started, "the converter round-trips integer formats, and changes size and channels") {
  Bytes sound(4 * 3000);
  // A fixed pattern, so that bytes which are swapped, shifted or lost cannot compare equal by
  // chance.
  for (size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<uint8_t>(i * i / 7);
  const SoundDataDescriptor host = {0, kSoundLittleEndian, 2, 16, kRate};
  for (const FourCc format : {kSoundLittleEndian, kSoundBigEndian, kSoundInteger24, kSoundInteger32}) {
    const SoundDataDescriptor other = {0, format, 2, 16, kRate};
    CHECK(Convert(other, host, Convert(host, other, sound, 3000), 3000) == sound);
  }
  const SoundDataDescriptor unsigned8 = {0, kSoundRaw, 2, 8, kRate}, signed8 = {0, kSoundBigEndian, 2, 8, kRate};
  // The same 12,000 bytes are 6,000 frames here, as a frame of two 8-bit samples has 2 bytes. An
  // 8-bit kSoundBigEndian sample is signed and a kSoundRaw one unsigned, so each way moves the
  // values by 0x80.
  CHECK(Convert(signed8, unsigned8, Convert(unsigned8, signed8, sound, 6000), 6000) == sound);
  // 3,000 frames fill 46 packets of 64 and part of another. The last is filled up, and each packet
  // has 34 bytes for each of two channels.
  CHECK(Convert(host, {0, kSoundIma4, 2, 16, kRate}, sound, 3000).size() == 47 * 68);
  // 1 less 0x80 is 0x81 as a signed byte, and 0x82 becomes 2. Each is then given to both channels.
  CHECK(Convert({0, kSoundRaw, 1, 8, kRate}, {0, kSoundBigEndian, 2, 8, kRate}, {1, 0x82}, 2) ==
        Bytes{0x81, 0x81, 2, 2});
  // The upper byte, 0x12, is kept and raised by 0x80.
  CHECK(Convert({0, kSoundBigEndian, 1, 16, kRate}, {0, kSoundRaw, 1, 8, kRate}, {0x12, 0}, 1) == Bytes{0x92});
}

TEST_CASE_FIXTURE(Started, "a conversion step is sized to fit the larger of its buffers") {
  const SoundDataDescriptor mono = {0, kSoundRaw, 1, 8, kRate}, stereo = {0, kSoundRaw, 2, 8, kRate};
  SoundConverter converter;
  REQUIRE(OpenConverter(&mono, &stereo, &converter) == Error::kNone);
  uint32_t packets, inputBytes, outputBytes;
  CHECK(ConverterBufferSizes(converter, 100, &packets, &inputBytes, &outputBytes) == Error::kNone);
  // The output takes 2 bytes a frame and the input 1, so the output sets the limit: 100 / 2 = 50
  // packets. In the second conversion the input is the larger, with 4 bytes a frame, and 4,000
  // bytes hold 1,000 packets.
  CHECK(std::tuple(packets, inputBytes, outputBytes) == std::tuple(50u, 50u, 100u));
  // One byte cannot hold a stereo frame, and a step of no packets would get nowhere, so this is an
  // error and not a size of 0.
  CHECK(ConverterBufferSizes(converter, 1, &packets, &inputBytes, &outputBytes) == Error::kSoundBufferTooSmall);
  CloseConverter(converter);

  const SoundDataDescriptor wide = {0, kSoundLittleEndian, 2, 16, kRate};
  REQUIRE(OpenConverter(&wide, &mono, &converter) == Error::kNone);
  CHECK(ConverterBufferSizes(converter, 4000, &packets, &inputBytes, &outputBytes) == Error::kNone);
  CHECK(std::tuple(packets, inputBytes, outputBytes) == std::tuple(1000u, 4000u, 1000u));
  CloseConverter(converter);
}

TEST_CASE_FIXTURE(Started, "a converter refuses a rate of 0 on either side") {
  const SoundDataDescriptor usual = {0, kSoundLittleEndian, 1, 16, kRate}, noRate = {0, kSoundLittleEndian, 1, 16, 0};
  SoundConverter converter = nullptr;
  CHECK(OpenConverter(&noRate, &usual, &converter) == Error::kBadParameter);
  CHECK(OpenConverter(&usual, &noRate, &converter) == Error::kBadParameter);
  // Neither failure has stored a converter, so there is nothing to close.
  CHECK(converter == nullptr);
}

TEST_CASE_FIXTURE(Started, "finishing a conversion writes no more than the one packet that it reports") {
  // Doubling the rate, the padding alone makes two packets.
  const SoundDataDescriptor slow = {0, kSoundRaw, 1, 8, kRate / 2}, packed = {0, kSoundIma4, 1, 16, kRate};
  SoundConverter converter;
  REQUIRE(OpenConverter(&slow, &packed, &converter) == Error::kNone);
  constexpr uint32_t kPacketBytes = 34;
  Bytes output(10 * kPacketBytes, 0xEE);
  uint32_t packets, bytes;
  CHECK(ConvertBuffer(converter, Bytes(100, 0x90).data(), 100, output.data(), &packets, &bytes) == Error::kNone);
  // At twice the rate 100 frames become about 200, and three packets of 64 frames take 192 of
  // them. The rest waits in the converter until the conversion is finished.
  CHECK(packets == 3);
  // The three packets are wiped out, so that whatever differs from 0xEE afterwards was written by
  // FinishConversion.
  std::ranges::fill(output, 0xEE);
  CHECK(FinishConversion(converter, output.data(), &packets, &bytes) == Error::kNone);
  CHECK(std::tuple(packets, bytes) == std::tuple(1u, kPacketBytes));
  CHECK(std::all_of(output.begin() + kPacketBytes, output.end(), [](uint8_t byte) { return byte == 0xEE; }));
  CloseConverter(converter);
}

TEST_CASE_FIXTURE(Started, "a preference keeps its last value, and formats have names") {
  PString name = PString::From("Test");
  const Handle contents = AllocateHandle(1);
  for (const uint8_t value : {1, 2}) {
    *contents.Data() = value;
    CHECK(WriteSoundPreference("test"_cc, &name, contents) == Error::kNone);
  }
  // The handle is emptied first, so the 2 can come only from the stored preference, and reading
  // has to make the handle large enough for it.
  ResizeHandle(contents, 0);
  REQUIRE(ReadSoundPreference("test"_cc, &name, contents) == Error::kNone);
  CHECK(*contents.Data() == 2);
  CHECK(ReadSoundPreference("none"_cc, &name, contents) == Error::kResourceNotFound);
  CHECK(GetCompressionName(kSoundRaw, &name) == Error::kNone);
  CHECK(name.View() == "None");
}

TEST_CASE_FIXTURE(Started, "the input device's name is read from a preference of any size") {
  Bytes tooLong(300, 'a');
  // The first byte is the length of the name. 255 is the most it can say, and with it the name
  // fills 256 of the 300 stored bytes. The next case claims 200 characters and has 2, and the last
  // lacks even the length. The name has to fit both what the length says and what is stored.
  tooLong[0] = 255;
  const PString key = PString::From("Input Device");
  for (const auto& [stored, expected] :
       {std::pair(tooLong, std::string(255, 'a')), {Bytes{200, 'a', 'b'}, "ab"}, {Bytes{}, ""}}) {
    const Handle contents = AllocateHandle(static_cast<int32_t>(stored.size()));
    std::ranges::copy(stored, contents.Data());
    REQUIRE(WriteSoundPreference("STR "_cc, &key, contents) == Error::kNone);
    ReleaseHandle(contents);
    // The guard lies directly behind the name, so that copying too much would show in its bytes.
    struct {
      PString name;
      uint8_t guard[64];
    } read;
    std::ranges::fill(read.guard, 0xEE);
    CHECK(GetInputDeviceName(&read.name) == Error::kNone);
    CHECK(read.name.View() == expected);
    CHECK(std::ranges::count(read.guard, 0xEE) == 64);
  }
}

TEST_CASE_FIXTURE(Started, "the manager answers what it can do, and what its channels cost") {
  const struct {
    uint16_t synthesizer, command;
    Word asked;
    int16_t param1;
    Word param2;
  } queries[] = {{kSquareWaveSynthesizer, kAvailableQuery, 0x0080, 1, 0x0080},
                 {kSquareWaveSynthesizer, kAvailableQuery, 0x0100, 0, 0x0100},
                 {kSampledSoundSynthesizer, kAvailableQuery, 0x0400, 1, 0x0400},
                 {kSampledSoundSynthesizer, kVersionQuery, 0, -1, 0x30000},
                 {kSquareWaveSynthesizer, kLoadQuery, 0, 7, 0}};
  for (const auto& q : queries) {
    // The first parameter starts as -1, so an answer that leaves it alone can be told from one
    // that sets it. The version comes in the second parameter, and there the -1 stays.
    SoundCommand query = {q.command, -1, q.asked};
    CHECK(AnswerSoundControlQuery(q.synthesizer, &query) == Error::kNone);
    CHECK(std::tuple(+query.param1, +query.param2) == std::tuple(q.param1, q.param2));
  }
  SoundCommand unknown = {kNoteCommand};
  CHECK(AnswerSoundControlQuery(kSampledSoundSynthesizer, &unknown) == Error::kBadParameter);

  uint32_t volume = 0;
  CHECK((GetDefaultOutputVolume(&volume) == Error::kNone && volume == kFullOutputVolume));
  // A volume beyond the full one is accepted, and held to the full one.
  CHECK(SetDefaultOutputVolume(0xFFFFFFFF) == Error::kNone);
  CHECK((GetDefaultOutputVolume(&volume) == Error::kNone && volume == kFullOutputVolume));

  SoundCapture output;
  SoundChannel* channels[] = {output.NewChannel(), output.NewChannel()};
  SoundCommand total = {kTotalLoadQuery};
  CHECK(AnswerSoundControlQuery(kSampledSoundSynthesizer, &total) == Error::kNone);
  // The total adds the load of one more channel to that of the open ones: 7 + 2 * 7 = 21. The
  // current load in the status below counts just the two, 14.
  CHECK(+total.param1 == 21);
  SoundManagerStatus status;
  CHECK(QueryManagerInfo(sizeof status, &status) == Error::kNone);
  CHECK(std::tuple(+status.maximumLoad, +status.channelCount, +status.currentLoad) == std::tuple(100, 2, 14));
  // Four bytes cannot hold the status, so the size is refused.
  CHECK(QueryManagerInfo(4, &status) == Error::kBadParameter);
  for (SoundChannel* channel : channels) SoundChannelDispose(channel, true);
}

// The request of the recording that was last started. The driver just keeps it, so a recording
// stays under way until the test calls its completion.
RecordingRequest* gRequest;
uint32_t gCompression = 1;

/// Records 22,050 Hz 16-bit stereo, compressed by gCompression, when the test says so.
int32_t InputDriver(const ComponentCallBlock* block, void*) {
  const Word* words = block->Parameters();
  if (block->selector == input_driver::RecordAsynchronously.kSelector)
    gRequest = FromWords<RecordingRequest*>(words[0]);
  if (block->selector != input_driver::GetInfo.kSelector) return 0;
  // The type behind the second pointer depends on what is asked, so each answer has to be written
  // with its own width.
  switch (words[0]) {
    case kSoundInfoSampleRate: *FromWords<SoundRate*>(words[1]) = kRate; break;
    case kSoundInfoSampleSize: *FromWords<int16_t*>(words[1]) = 16; break;
    case kSoundInfoChannelCount: *FromWords<int16_t*>(words[1]) = 2; break;
    case kInputInfoCompressionFactor: *FromWords<uint32_t*>(words[1]) = gCompression; break;
    default: *FromWords<int32_t*>(words[1]) = 1;
  }
  return 0;
}

TEST_CASE_FIXTURE(Started, "one recording runs at a time, and reports its length") {
  SoundInputDevice device;
  CHECK(OpenInputDevice(nullptr, 0, &device) == Error::kNoSoundInputDevice);
  const ComponentKey key = {kSoundInputDriverType};
  RegisterComponentEntry(&key, InputDriver, 0, nullptr, nullptr, nullptr);
  REQUIRE(OpenInputDevice(nullptr, kInputWritePermission, &device) == Error::kNone);

  Bytes buffer(10'000);
  SoundInputBlock block = {device, 0, 100, 10'000, buffer.data()};
  REQUIRE(RecordIntoBuffer(&block, true) == Error::kNone);
  // 100 ms at 22,050 Hz and 4 bytes a frame are 8,820 bytes. The buffer would hold 10,000, so the
  // time sets the limit.
  CHECK(+gRequest->bytesWanted == 8820);
  CHECK(RecordIntoBuffer(&block, false) == Error::kSoundInputBusy);
  // The test plays the driver's part: it says how much was recorded and calls the completion,
  // which fills in the block. 3,528 bytes at 88.2 a millisecond are 40 ms.
  gRequest->bytesRecorded = 3528;
  gRequest->completion(gRequest);
  CHECK(std::tuple(+block.error, +block.byteCount, +block.milliseconds) == std::tuple(0, 3528u, 40u));
  CHECK(CloseInputDevice(device) == Error::kNone);
  CHECK(InputDriverCall3(device) == Error::kBadSoundInputDevice);
}

TEST_CASE_FIXTURE(Started,
                  "milliseconds and bytes are converted at the device's rate, and a count too large is 0x7FFFFFFF") {
  const ComponentKey key = {kSoundInputDriverType};
  RegisterComponentEntry(&key, InputDriver, 0, nullptr, nullptr, nullptr);
  SoundInputDevice device;
  REQUIRE(OpenInputDevice(nullptr, 0, &device) == Error::kNone);
  // 88.2 bytes a millisecond, before compression.
  const struct {
    bool toBytes;
    uint32_t compression;
    uint32_t value;
    // Fractions are dropped, so that 88.2 gives 88. An answer that fits 32 unsigned bits is given
    // as it is, even above 0x7FFFFFFF: 48,695,312 ms are 4,294,926,518 bytes, just below 2^32.
    // With 48,695,900 ms the answer would pass 2^32, and 0x7FFFFFFF stands in for it.
    uint32_t expected;
  } cases[] = {
      {true, 1, 1, 88},
      {true, 1, 48'695'312, 4'294'926'518},
      {true, 1, 48'695'900, 0x7FFFFFFF},
      {true, 1, 0xFFFFFFFF, 0x7FFFFFFF},
      {true, 4, 1000, 22'050},
      {false, 1, 3528, 40},
      {false, 1, 0xFFFFFFFF, 48'695'774},
      {false, 1000, 378'788, 4'294'648},
      {false, 1000, 0xFFFFFFFF, 0x7FFFFFFF},
      // 2^62 x 1000 on the way, which 64 bits would have wrapped to 0.
      {false, 0x80000000, 0x80000000, 0x7FFFFFFF},
  };
  for (const auto& each : cases) {
    CAPTURE(each.value);
    CAPTURE(each.compression);
    // The device stays open while the factor changes, so the driver has to be asked for it at each
    // conversion.
    gCompression = each.compression;
    // The call replaces the value in place, so it works on a copy.
    uint32_t value = each.value;
    CHECK((each.toBytes ? InputTimeToBytes(device, &value) : InputBytesToTime(device, &value)) == Error::kNone);
    CHECK(value == each.expected);
  }
  // The factor outlives the test, and the recording test counts on sound that is not compressed.
  gCompression = 1;
  CHECK(CloseInputDevice(device) == Error::kNone);
}

}  // namespace
}  // namespace hvml
