/*
 * Ties the public atom stream calls to the functions in hvml::media that carry them out, in one
 * constant table that is exported as a selector group. Write calls go through Checked and read
 * calls through Serve. A new call needs a row here to join the group.
 */
#include "media/atom_streams/reading.h"
#include "media/atom_streams/writing.h"
#include "media/serve.h"

namespace hvml {
namespace {

using media::Checked;

// Two public names may share one function: EnterAtom and EnterAtomAlias both lead to
// media::EnterAtom.
constexpr Row kRows[] = {
    Checked<OpenAtomWriteStream, media::OpenAtomWriteStream>,
    Checked<FlushAtomWriteStream, media::FlushAtomWriteStream>,
    Checked<BeginAtom, media::BeginAtom>,
    Checked<EndAtom, media::EndAtom>,
    Checked<ReserveAtomStreamBytes, media::ReserveAtomStreamBytes>,
    Checked<WriteAtomStreamBytes, media::WriteAtomStreamBytes>,
    Checked<WriteSizePrefixedData, media::WriteSizePrefixedData>,
    Checked<WriteAtomFromHandle, media::WriteAtomFromHandle>,
    Checked<WriteUserDataBody, media::WriteUserDataBody>,
    Checked<WriteHandlerAtom, media::WriteHandlerAtom>,

    Serve<PeekAtomType, media::PeekAtomType>,
    Serve<EnterAtom, media::EnterAtom>,
    Serve<EnterAtomAlias, media::EnterAtom>,
    Serve<SkipAtom, media::SkipAtom>,
    Serve<DispatchChildAtoms, media::DispatchChildAtoms>,
    Serve<ReadAtomBodyBytes, media::ReadAtomBodyBytes>,
    Serve<ReadAtomBodyIntoHandle, media::ReadAtomBodyIntoHandle>,
    Serve<ReadAtomBodyToHandle, media::ReadAtomBodyToHandle>,
    Serve<ReadBytesToHandle, media::ReadBytesToHandle>,
    Serve<ReadSizePrefixedData, media::ReadSizePrefixedData>,
    Serve<ReadUserDataAtom, media::ReadUserDataAtom>,
    Serve<ReadHandlerAtom, media::ReadHandlerAtom>,
};

}  // namespace

// A constexpr object is local to its file by default; extern lets other files refer to it.
extern constexpr SelectorGroup kAtomStreamSelectors = kRows;

}  // namespace hvml
