// Singly linked queues of records that their callers own. A queue has `first` and `last`; a record has `link`.
#pragma once

namespace hvml::core {

template <typename Element>
struct LinkedQueue {
  Element* first = nullptr;
  Element* last = nullptr;
};

/// With a null `previous`, at the front.
template <typename Queue, typename Element>
void InsertAfter(Queue& queue, Element* previous, Element* element) {
  if (previous) {
    element->link = previous->link;
    previous->link = element;
  } else {
    element->link = queue.first;
    queue.first = element;
  }
  if (!element->link) queue.last = element;
}

/// Does nothing when the element is in the queue already.
template <typename Queue, typename Element>
void AppendOnce(Queue& queue, Element* element) {
  Element* previous = nullptr;
  for (Element* queued = queue.first; queued; previous = queued, queued = queued->link) {
    if (queued == element) return;
  }
  InsertAfter(queue, previous, element);
}

/// False when the element is not in the queue. Its own link stays as it is.
template <typename Queue, typename Element>
bool Unlink(Queue& queue, Element* element) {
  Element* previous = nullptr;
  for (Element* queued = queue.first; queued != element; previous = queued, queued = queued->link) {
    if (!queued) return false;
  }
  if (previous) {
    previous->link = element->link;
  } else {
    queue.first = element->link;
  }
  if (!element->link) queue.last = previous;
  return true;
}

}  // namespace hvml::core
