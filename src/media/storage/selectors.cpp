/*
 * Gathers the storage functions of the movie layer into one table of selectors. Each row joins a
 * public function of hvml to the function of the same name in hvml::media that does the work,
 * through either Checked or Serve. The rows run from opening movies, through reading stored atoms,
 * to saving and writing them.
 */
#include "media/serve.h"
#include "media/storage/flattening.h"
#include "media/storage/mattes.h"
#include "media/storage/movie_reader.h"
#include "media/storage/movie_writer.h"
#include "media/storage/opening.h"
#include "media/storage/saving.h"
#include "media/storage/track_reader.h"

namespace hvml {
namespace {

using media::Checked;

// Within a row the unqualified name is the public function, since this code sits in namespace
// hvml, and the qualified one is its implementation. The array takes its length from the rows, so
// a new function needs only a row of its own.
constexpr Row kRows[] = {
    Checked<NewMovieFromFile, media::NewMovieFromFile>,
    Checked<NewMovieFromDataFork, media::NewMovieFromDataFork>,
    Checked<NewMovieFromDataForkOffset, media::NewMovieFromDataForkOffset>,
    Checked<NewMovieFromDataForkStream, media::NewMovieFromDataForkStream>,
    Checked<NewMovieFromHandle, media::NewMovieFromHandle>,
    Checked<NewMovieFromReadRoutine, media::NewMovieFromReadRoutine>,
    Checked<NewMovieFromDataRef, media::NewMovieFromDataRef>,

    Checked<ReadMovieFromAtoms, media::ReadMovieFromAtoms>,
    Serve<OpenStoredMediaHandler, media::OpenStoredMediaHandler>,
    Serve<ReadRegionAtom, media::ReadRegionAtom>,
    Serve<ReadClipContainer, media::ReadClipContainer>,
    Serve<ReadMatteImageAtom, media::ReadMatteImageAtom>,
    Serve<ReadMatteContainer, media::ReadMatteContainer>,
    Serve<MakeMatteFromImage, media::MakeMatteFromImage>,

    Checked<FlattenMovieToHandle, media::FlattenMovieToHandle>,
    Checked<WriteMovieToDataFork, media::WriteMovieToDataFork>,
    Checked<AddMovieResource, media::AddMovieResource>,
    Checked<UpdateMovieResource, media::UpdateMovieResource>,
    Checked<RemoveMovieResource, media::RemoveMovieResource>,
    Checked<FlattenMovieData, media::FlattenMovieData>,
    Checked<FlattenMovie, media::FlattenMovie>,

    Checked<WriteMovieAtom, media::WriteMovieAtom>,
    Checked<WriteMovieHeaderAtom, media::WriteMovieHeaderAtom>,
    Checked<WriteTrackAtom, media::WriteTrackAtom>,
    Checked<WriteTrackHeaderAtom, media::WriteTrackHeaderAtom>,
    Checked<WriteEditsAtom, media::WriteEditsAtom>,
    Checked<WriteEditListAtom, media::WriteEditListAtom>,
    Checked<WriteTrackReferenceAtom, media::WriteTrackReferenceAtom>,
    Checked<WriteMediaAtom, media::WriteMediaAtom>,
    Checked<WriteMediaHeaderAtom, media::WriteMediaHeaderAtom>,
    Checked<WriteUserDataAtom, media::WriteUserDataAtom>,
    Checked<WriteClipAndMatteAtoms, media::WriteClipAndMatteAtoms>,
    Checked<WriteMatteImageAtom, media::WriteMatteImageAtom>,
    Checked<CompressMatteForStorage, media::CompressMatteForStorage>,
};

}  // namespace

// A constexpr variable at namespace scope has internal linkage unless it is declared extern, so
// without that word other sources could not link to it.
extern constexpr SelectorGroup kMovieStorageSelectors = kRows;

}  // namespace hvml
