/*
 * Records Qt's accessibility events as strings in one file-wide list. Qt calls Record for an event
 * once the constructor has installed it as the update handler and switched the platform's
 * accessibility on; Record formats the event and appends it, and Take hands the list over. The
 * list belongs to the process, not to an object, so recorders whose lifetimes overlap would clear
 * each other's events.
 */
#include "AccessibleEvents.h"

#include <QAccessible>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

std::vector<std::string> gEvents;

QPlatformAccessibility* Platform() {
  QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
  return integration ? integration->accessibility() : nullptr;
}

// Null marks a kind that is not recorded; Record drops such events.
const char* KindOf(QAccessible::Event type) {
  switch (type) {
    case QAccessible::Selection: return "Selection";
    case QAccessible::Focus: return "Focus";
    case QAccessible::NameChanged: return "NameChanged";
    case QAccessible::DescriptionChanged: return "DescriptionChanged";
    case QAccessible::ObjectCreated: return "ObjectCreated";
    case QAccessible::ObjectDestroyed: return "ObjectDestroyed";
    case QAccessible::ObjectReorder: return "ObjectReorder";
    case QAccessible::StateChanged: return "StateChanged";
    default: return nullptr;
  }
}

void Record(QAccessibleEvent* event) {
  // What a text change carries is what the bus would say aloud; the bus
  // passes a text event on only for an entry that offers its text.
  const bool textEvent = event->type() == QAccessible::TextInserted || event->type() == QAccessible::TextUpdated ||
                         event->type() == QAccessible::TextRemoved;
  if (textEvent && !(event->accessibleInterface() && event->accessibleInterface()->textInterface())) return;
  if (event->type() == QAccessible::TextInserted) {
    auto* insert = static_cast<QAccessibleTextInsertEvent*>(event);
    gEvents.push_back("TextInserted:" + insert->textInserted().toStdString());
    return;
  }
  if (event->type() == QAccessible::TextRemoved) {
    auto* remove = static_cast<QAccessibleTextRemoveEvent*>(event);
    gEvents.push_back("TextRemoved:" + remove->textRemoved().toStdString());
    return;
  }
  if (event->type() == QAccessible::TextUpdated) {
    auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
    // An update carries both removed and inserted text; only the inserted part is kept.
    gEvents.push_back("TextUpdated:" + update->textInserted().toStdString());
    return;
  }
  const char* kind = KindOf(event->type());
  if (!kind) return;
  QAccessibleInterface* iface = event->accessibleInterface();
  // An object being torn down may have no valid interface left; its event is still recorded, with
  // an empty name, as in "ObjectDestroyed:".
  const QString name = iface && iface->isValid() ? iface->text(QAccessible::Name) : QString();
  gEvents.push_back(std::string(kind) + ":" + name.toStdString());
}

}  // namespace

AccessibleEvents::AccessibleEvents() {
  gEvents.clear();
  // The handler goes in before activation, so events that activation itself sets off are recorded
  // too.
  QAccessible::installUpdateHandler(Record);
  if (QPlatformAccessibility* platform = Platform()) platform->setActive(true);
}

AccessibleEvents::~AccessibleEvents() {
  if (QPlatformAccessibility* platform = Platform()) platform->setActive(false);
  QAccessible::installUpdateHandler(nullptr);
  gEvents.clear();
}

std::vector<std::string> AccessibleEvents::Take() {
  std::vector<std::string> out;
  // Swapping with an empty vector also resets the list, so no event is returned twice.
  out.swap(gEvents);
  return out;
}
