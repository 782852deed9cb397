/*
 * Builds the selector group that connects the public movie file calls to the functions that carry
 * them out. A row pairs a declaration in hvml with its implementation in hvml::media, wrapped in
 * either Checked or Serve.
 */
#include "media/files/aliases.h"
#include "media/files/data_forks.h"
#include "media/files/movie_files.h"
#include "media/files/open_files.h"
#include "media/serve.h"

namespace hvml {
namespace {

using media::Checked;

// The unqualified name is the one declared in hvml, the media:: name is the function that does the
// work. CloseMovieFile and CloseMovieFileCore share one implementation, as do DeleteMovieFile and
// DeleteMovieFileCore, and differ in their wrapper. A function without a row, such as
// media::OpenMovieFileByAlias, is not part of this group.
constexpr Row kRows[] = {
    Checked<CreateMovieFile, media::CreateMovieFile>,
    Checked<OpenMovieFile, media::OpenMovieFile>,
    Checked<CloseMovieFile, media::CloseMovieFileCore>,
    Checked<DeleteMovieFile, media::DeleteMovieFileCore>,
    Serve<DeleteMovieFileCore, media::DeleteMovieFileCore>,

    Checked<SetMovieDefaultDataRef, media::SetMovieDefaultDataRef>,
    Checked<GetMovieDefaultDataRef, media::GetMovieDefaultDataRef>,
    Serve<NewFileAlias, media::NewFileAlias>,
    Serve<NewAliasForFileSpec, media::NewAliasForFileSpec>,
    Serve<ResolveAliasToFileSpec, media::ResolveAliasToFileSpec>,
    Serve<ResolveAliasRelative, media::ResolveAliasRelative>,

    Serve<OpenMovieFileCore, media::OpenMovieFileCore>,
    Serve<OpenMovieResourcePath, media::OpenMovieResourcePath>,
    Serve<CloseMovieFileCore, media::CloseMovieFileCore>,
    Serve<AddOpenMovieFile, media::AddOpenMovieFile>,
    Serve<FindOpenMovieFileBySpec, media::FindOpenMovieFileBySpec>,
    Serve<FindOpenMovieFile, media::FindOpenMovieFile>,
    Serve<RemoveOpenMovieFile, media::RemoveOpenMovieFile>,
    Serve<FileSpecsEqual, media::FileSpecsEqual>,
    Serve<IsMovieFileAlreadyOpen, media::IsMovieFileAlreadyOpen>,
    Serve<IsDataForkRefNum, media::IsDataForkRefNum>,
    Serve<IsWritableRefNum, media::IsWritableRefNum>,

    Serve<GetOpenMovieFileSize, media::GetOpenMovieFileSize>,
    Serve<ReadOpenMovieFile, media::ReadOpenMovieFile>,
    Serve<WriteOpenMovieFile, media::WriteOpenMovieFile>,
    Serve<AppendToMovieFile, media::AppendToMovieFile>,
    Serve<FlushOpenMovieFile, media::FlushOpenMovieFile>,
    Serve<ReadFileAtomHeaderAt, media::ReadFileAtomHeaderAt>,
};

}  // namespace

// A constexpr variable at namespace scope has internal linkage by default, so without `extern`
// other sources could not link to it.
extern constexpr SelectorGroup kMovieFileSelectors = kRows;

}  // namespace hvml
