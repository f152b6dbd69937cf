// What a screen reader would be told, recorded in the test's own process.
//
// Qt hands accessibility events on only while its platform accessibility
// is active, which on the offscreen platform nothing switches on; the
// recorder switches it on for its lifetime and keeps every event it sees.
#pragma once

#include <QString>
#include <string>
#include <vector>

class AccessibleEvents {
 public:
  AccessibleEvents();
  ~AccessibleEvents();
  AccessibleEvents(const AccessibleEvents&) = delete;
  AccessibleEvents& operator=(const AccessibleEvents&) = delete;

  // The events since the last call, each as "Kind:name of the object",
  // Kind being Selection, Focus, NameChanged, ObjectCreated,
  // ObjectDestroyed or ObjectReorder, and "TextInserted:text",
  // "TextRemoved:text" or "TextUpdated:text" with the text an edit reports
  // typed or taken away (others are left out: Qt's own widgets send many).
  std::vector<std::string> Take();
};
