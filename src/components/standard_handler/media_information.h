// The children of a media's 'minf' atom that every type of media has.
#pragma once

#include "components/standard_handler/handler.h"

namespace hvml::standard_handler {

Error ReadMediaInformation(Handler& handler, AtomReadStream* stream, Media media);
Error MediaInformationWithExtras(Handler& handler, AtomReadStream* stream, Media media, int32_t extraCount,
                                 const AtomDispatchEntry* extras);
Error WriteMediaInformation(Handler& handler, AtomWriteStream* stream);

Error ReadSampleTableAtoms(Handler& handler, AtomReadStream* stream, Word unused);
Error WriteSampleTableAtoms(Handler& handler, AtomWriteStream* stream, SampleTable* table);

}  // namespace hvml::standard_handler
