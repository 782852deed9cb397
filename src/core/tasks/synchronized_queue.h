/*
 * Declares a mutex-guarded queue of caller-owned elements, from which an element is removed by its
 * address.
 */
#pragma once

#include "hvml/tasks.h"

namespace hvml::core {

void* CreateSynchronizedQueue(SynchronizedQueue* queue);
int32_t DisposeSynchronizedQueue(SynchronizedQueue* queue);
void EnqueueSynchronized(void* element, SynchronizedQueue* queue);
Error DequeueSynchronized(void* element, SynchronizedQueue* queue);

}  // namespace hvml::core
