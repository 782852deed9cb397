// Finding a stored movie and opening it, as hvml/movie_files.h describes it.
#pragma once

#include "hvml/movie_files.h"

namespace hvml::media {

// The table in selectors.cpp pairs this function and the others declared here with the public ones
// of the same names, so a rename has to be carried into that table.
Error NewMovieFromFile(Movie* movie, FileRefNum file, int16_t* resourceId, PString* name, uint16_t flags,
                       Flag* changed);
Error NewMovieFromDataFork(Movie* movie, const FileSpec* spec, uint16_t flags, Flag* changed);
Error NewMovieFromDataForkOffset(Movie* movie, FileRefNum fork, int32_t offset, uint16_t flags, Flag* changed);
// Offset and size are signed 32-bit values, so no position past 2,147,483,647 can be passed.
Error NewMovieFromDataForkStream(Movie* movie, Handle alias, FileRefNum fork, int32_t offset, int32_t size,
                                 uint16_t flags, Flag* changed);
Error NewMovieFromHandle(Movie* movie, Handle atom, uint16_t flags, Flag* changed);
Error NewMovieFromReadRoutine(Movie* movie, uint16_t flags, Flag* changed, MovieReadRoutine* routine, void* refCon,
                              Handle movieFile, FourCc movieFileType);
Error NewMovieFromDataRef(Movie* movie, uint16_t flags, int16_t* resourceId, Handle reference, FourCc type);

}  // namespace hvml::media
