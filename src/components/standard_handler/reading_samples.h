// From a media time to the samples that play then.
#pragma once

#include "components/standard_handler/handler.h"

namespace hvml::standard_handler {

// Zero or less for maxSamples or maxDuration sets no such limit. Without records, only the sample
// time and description are delivered.
Error GetReferences(const Handler& handler, int32_t time, int32_t* sampleTime, Handle description,
                    int32_t* descriptionIndex, int32_t maxSamples, int32_t maxDuration, int32_t maxRecords,
                    SampleReferenceRecord* records, int32_t* recordCount);
// Asks the target's GetReferences for a single record and hands out its fields.
Error ReadOneReference(const Handler& handler, int32_t* dataOffset, int32_t* size, int32_t time, int32_t* sampleTime,
                       int32_t* durationPerSample, Handle description, int32_t* descriptionIndex, int32_t maxSamples,
                       int32_t* sampleCount, uint16_t* flags);
// The end is exclusive. The table is resized to one int32_t per step and data reference.
Error MakeTimeTable(const Handler& handler, Handle table, int32_t start, int32_t end, int32_t step,
                    int16_t firstReference, int16_t lastReference, int32_t* stepCount);

// A maxSize of 0 lets the handle grow as needed. Null data gives sizes and counts without reading.
Error ReadSample(Handler& handler, Handle data, int32_t maxSize, int32_t* size, int32_t time, int32_t* sampleTime,
                 int32_t* durationPerSample, Handle description, int32_t* descriptionIndex, int32_t maxSamples,
                 int32_t* sampleCount, uint16_t* flags);

Error NextInterestingTime(const Handler& handler, uint16_t flags, int32_t time, Fixed rate, int32_t* found, Word unused,
                          int32_t referenceTime);

}  // namespace hvml::standard_handler
