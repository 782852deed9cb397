/*
 * Keeps one installed routine in `gListing` and hands each lister on to it; installing another
 * replaces the first.
 */
#include "compression/previews/listing.h"

namespace hvml::compression {
namespace {

OpenDialogListing* gListing = nullptr;

}  // namespace

void InstallOpenDialogListing(OpenDialogListing* routine) { gListing = routine; }

void ListNextOpenDialogThrough(FileLister* lister, void* reference) {
  if (gListing) gListing(lister, reference);
}

}  // namespace hvml::compression
