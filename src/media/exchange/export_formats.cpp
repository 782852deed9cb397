/*
 * Works out in which formats a movie or track can be exported, names them for the menu and keeps
 * the last choice in the preferences. ListExportFormats filters the matching exporters, sorts them
 * by name and puts the movie formats in front. A choice is stored by key and name, not by its
 * place, and RememberedFormat searches the current list for it, so it is found again when other
 * exporters come or go.
 */
#include "media/exchange/export_formats.h"

#include "hvml/media_handlers.h"
#include "hvml/strings.h"
#include "media/exchange/converters.h"
#include "media/layer/preferences.h"
#include "media/records/records.h"
#include "support/byte_order.h"
#include "support/byte_reader.h"
#include "support/text.h"

namespace hvml::media {
namespace {

constexpr int16_t kMovieFormatNames = -19101;
constexpr FourCc kLastExporterPreference = "expc"_cc;

std::string IndexedText(int16_t list, int16_t index) {
  PString text = {};
  GetIndexedString(&text, list, index);
  return std::string(text.View());
}

std::string NameOf(Component component) {
  const OwnedHandle name(AllocateHandle(0));
  CopyComponentNameInfoIcon(component, name.Get(), nullptr, nullptr);
  ByteReader reader(BytesOf(name.Get()));
  // The name is a counted string: a first byte of 3 means that the next three bytes are the text.
  const ByteView text = reader.Bytes(reader.U8());
  return {text.begin(), text.end()};
}

Component HandlerForType(FourCc mediaType) { return FirstMatching({kMediaHandlerType, mediaType}); }

// Prefers the name that the media handler gives its type and falls back on the handler's component
// name. Type 0 gives an empty name, for which NameOfFormat puts the text for a whole movie.
std::string NameOfMediaType(FourCc type) {
  if (type == 0) return {};
  const Component handler = HandlerForType(type);
  const OwnedInstance instance(OpenInstanceOrZero(handler));
  PString name = {};
  const bool answered = instance && !Failed(media_handler::GetMediaTypeName(instance.Get(), &name, 0, nullptr));
  return answered ? std::string(name.View()) : NameOf(handler);
}

/// Puts the parameters in the place of the first "^0", "^1" and so on.
std::string FormatExportItem(std::string text, std::initializer_list<std::string_view> parameters) {
  // Given "^0 to ^1" with "Sound" and "Wave", the first round yields "Sound to ^1" and the second
  // "Sound to Wave". A parameter whose marker is absent is skipped.
  for (char marker[] = "^0"; const std::string_view parameter : parameters) {
    if (const size_t place = text.find(marker); place != std::string::npos)
      text.replace(place, std::size(marker) - 1, parameter);
    ++marker[1];
  }
  // Cut to what a PString can hold.
  return text.substr(0, sizeof(PString::text));
}

std::string NameOfFormat(Component exporter) {
  std::string media = NameOfMediaType(KeyOf(exporter).manufacturer);
  if (media.empty()) media = IndexedText(kExportTexts, kWholeMovieText);
  return FormatExportItem(IndexedText(kExportTexts, kFormatNameText), {media, NameOf(exporter), "", ""});
}

// An exporter's manufacturer field holds the media type it takes, 0 meaning the whole movie.
// Without a track, one track of that type in the movie is enough. Tracks without media count as
// type 0 and so never match here.
bool HasMediaFor(Component exporter, Movie movie, Track track) {
  const FourCc type = KeyOf(exporter).manufacturer;
  if (HandlerForType(type) == ComponentId::kNone) return false;
  if (type == 0) return true;
  return track ? MediaTypeOf(track) == type : std::ranges::count((*movie)->tracks, type, MediaTypeOf) > 0;
}

// Only an exporter that carries the flag is opened and asked; the others count as willing. One
// that asks to be consulted but cannot be opened is refused.
bool Refuses(Component exporter, Movie movie, Track track) {
  if (!(KeyOf(exporter).flags & kExporterChecksMovies)) return false;
  const OwnedInstance instance(OpenInstanceOrZero(exporter));
  return !instance || !CanExport(instance.Get(), movie, track);
}

/// Names a format in the preferences: the exporter's key, big-endian, and its name.
struct StoredFormat {
  uint32_t subtype;
  uint32_t manufacturer;
  uint32_t flags;
  PString name;
};
// The struct goes into the preferences byte for byte, so its size and field order are a storage
// format: three words of 4 bytes and 256 bytes of name.
static_assert(sizeof(StoredFormat) == 268);

StoredFormat Stored(const ExportFormat& format) {
  // A movie format has no component key, so its numbers stay 0 and the name alone tells it apart.
  if (!IsExporter(format.exporter)) return {.name = PString::From(format.name)};
  const ComponentKey key = KeyOf(format.exporter);
  return {ByteSwapped(key.subtype), ByteSwapped(key.manufacturer), ByteSwapped(key.flags),
          PString::From(NameOf(format.exporter))};
}

// The names are compared as text, since bytes beyond a name's length carry no meaning.
bool AreSame(const StoredFormat& a, const StoredFormat& b) {
  return a.subtype == b.subtype && a.manufacturer == b.manufacturer && a.flags == b.flags &&
         a.name.View() == b.name.View();
}

// All zeros with an empty name when no preference can be read, so callers compare without a
// special case.
StoredFormat LastChosen() {
  StoredFormat stored = {};
  OwnedHandle record;
  if (Failed(GetMediaPrefsOfType(kLastExporterPreference, record.Out()))) return stored;
  if (const AtomRef atom = hvml::FindChildAtomByID.KeepingError(record.Get(), kRootAtom, kLastExporterPreference,
                                                                kPreferenceId, nullptr)) {
    hvml::CopyAtomDataToBuffer.KeepingError(record.Get(), atom, true, sizeof stored, &stored, nullptr);
  }
  return stored;
}

}  // namespace

bool CanExport(ComponentInstance exporter, Movie movie, Track track) {
  Flag usable = false;
  const Error error = movie_exporter::CanExport(exporter, movie, track, &usable);
  // An exporter that does not know the question counts as able; any other error counts as a no.
  return error == Error::kBadSelector || (!Failed(error) && usable);
}

std::vector<ExportFormat> ListExportFormats(Movie movie, Track track, const ComponentKey& key, Component preselected,
                                            bool withMovieFormats) {
  // A preselected exporter is the only candidate and is not asked whether it refuses, but the
  // movie or track must still have media for it.
  const bool choiceIsFree = preselected == ComponentId::kNone;
  std::vector<ExportFormat> formats;
  for (const Component exporter : choiceIsFree ? ComponentsMatching(key) : std::vector{preselected}) {
    if (choiceIsFree && Refuses(exporter, movie, track)) continue;
    if (HasMediaFor(exporter, movie, track)) formats.push_back({NameOfFormat(exporter), exporter});
  }
  // Stable, so exporters of equal name keep their search order.
  std::ranges::stable_sort(formats, [](const ExportFormat& a, const ExportFormat& b) {
    return CompareBytesShorterFirst(a.name, b.name) < 0;
  });
  if (!withMovieFormats || !choiceIsFree) return formats;

  const auto ownFormat = [](Component choice) {
    // The constant of a movie format is also the index of its name in the string list.
    return ExportFormat{IndexedText(kMovieFormatNames, static_cast<int16_t>(choice)), choice};
  };
  // The separator goes in first and is then pushed down by the two movie formats: movie,
  // self-contained movie, separator, exporters. Without exporters there is nothing to separate.
  if (!formats.empty()) formats.insert(formats.begin(), ownFormat(kFormatSeparator));
  formats.insert(formats.begin(), {ownFormat(kExportAsMovie), ownFormat(kExportAsSelfContainedMovie)});
  return formats;
}

size_t RememberedFormat(const std::vector<ExportFormat>& formats) {
  const StoredFormat last = LastChosen();
  const auto found =
      std::ranges::find_if(formats, [&](const ExportFormat& format) { return AreSame(Stored(format), last); });
  // Falls back on the first format. For an empty list the answer is 0 as well, which is then no
  // valid index.
  return found == formats.end() ? 0 : found - formats.begin();
}

void RememberFormat(const ExportFormat& format) {
  const StoredFormat stored = Stored(format);
  OwnedHandle record;
  // An unchanged choice is not written again. Failures end quietly, and the KeepingError forms
  // leave the last error of the call in progress alone.
  if (AreSame(stored, LastChosen()) || Failed(hvml::AtomContainerCreate.KeepingError(record.Out()))) return;
  hvml::InsertChildAtom.KeepingError(record.Get(), kRootAtom, kLastExporterPreference, kPreferenceId, 0, sizeof stored,
                                     &stored, nullptr);
  SetMediaPrefsOfType(kLastExporterPreference, record.Get());
}

}  // namespace hvml::media
