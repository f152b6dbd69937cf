// The global hot key through the desktop portal (org.freedesktop.portal.
// GlobalShortcuts).
//
// Copies of the original: a registered combination pressed anywhere posts
// WM_HOTKEY to the window. Here the desktop decides: the combination is only
// the trigger we prefer the first time, and the user may change or remove it
// in the desktop's settings, which we then leave alone. A refusal by the
// desktop (or a backend that never answers) is not seen by the caller, who
// got success at once: the binding goes on in the background.
//
// Each binding is a portal session: CreateSession, then, only for a
// shortcut that the desktop does not know yet, BindShortcuts with one
// shortcut. Whether it knows it comes from CreateSession's results or, where
// they do not say, from ListShortcuts: KDE Plasma opens its shortcut
// settings at every BindShortcuts, so a start that binds again each time
// would open them at every login. The requests answer through a Request
// object whose Response signal we subscribe to before calling, at the path
// the portal will use (our connection's unique name and our own token), so
// no answer is missed. The same shortcut also travels in CreateSession's
// options: KDE Plasma 5.27's backend registers shortcuts only from there.
//
// The desktop lists the shortcut under the program's name: the portal
// learns our application id from its host registry where it has one
// (xdg-desktop-portal 1.18 and later); an older one names a program that
// runs outside a sandbox after its session token, so the token is the
// desktop file's id, its dots made underscores as tokens must be.
//
// A portal that is not running when the hot key is registered (a start at
// login before the desktop's services are up) is started by the bus where
// the bus can, and the bindings wait for it to appear; they are made again
// whenever the portal appears anew on the bus, as after its restart.
#include "ShortcutPortal.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QObject>
#include <QPointer>
#include <cstdio>
#include <map>
#include <utility>

#include "Activation.h"

namespace {

constexpr char kService[] = "org.freedesktop.portal.Desktop";
constexpr char kPath[] = "/org/freedesktop/portal/desktop";
constexpr char kInterface[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char kAppId[] = "io.github.pelomira.Pelomira";
constexpr char kSessionToken[] = "io_github_pelomira_Pelomira";
// Every hot key of this program brings its window to the front: that is
// what its window does with WM_HOTKEY, and what the desktop shows the user.
constexpr char kShortcutId[] = "show-window";
const char* const kDescription = "Pelomira のウインドウを前面に出す";

struct Shortcut {
  QString id;
  QVariantMap properties;
};
using Shortcuts = QList<Shortcut>;

QDBusArgument& operator<<(QDBusArgument& arg, const Shortcut& s) {
  arg.beginStructure();
  arg << s.id << s.properties;
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Shortcut& s) {
  arg.beginStructure();
  arg >> s.id >> s.properties;
  arg.endStructure();
  return arg;
}

}  // namespace

Q_DECLARE_METATYPE(Shortcut)
Q_DECLARE_METATYPE(Shortcuts)

namespace {

void Note(const QString& line) { std::fprintf(stderr, "Pelomira: %s\n", line.toUtf8().constData()); }

Shortcuts ShortcutsOf(const QVariant& value) {
  Shortcuts list;
  if (value.canConvert<QDBusArgument>()) value.value<QDBusArgument>() >> list;
  return list;
}

const Shortcut* Find(const Shortcuts& list, const QString& id) {
  for (const Shortcut& s : list)
    if (s.id == id) return &s;
  return nullptr;
}

// A trigger as the desktop's shortcut settings write it: "SHIFT+F10", "CTRL+a".
QString TriggerOf(UINT modifiers, UINT vk) {
  constexpr UINT kF1 = 112;
  QString key;
  if (vk >= kF1 && vk < kF1 + 24) key = QString("F%1").arg(vk - kF1 + 1);
  else if (vk >= 'A' && vk <= 'Z') key = QChar(char(vk - 'A' + 'a'));
  else if (vk >= '0' && vk <= '9') key = QChar(char(vk));
  else if (vk == VK_SPACE) key = "space";
  else if (vk == VK_ESCAPE) key = "Escape";
  else if (vk == VK_RETURN) key = "Return";
  else if (vk == VK_TAB) key = "Tab";
  else if (vk == VK_DELETE) key = "Delete";
  else return {};
  QString trigger;
  if (modifiers & MOD_CONTROL) trigger += "CTRL+";
  if (modifiers & MOD_ALT) trigger += "ALT+";
  if (modifiers & MOD_SHIFT) trigger += "SHIFT+";
  return trigger + key;
}

// Request and session paths are ours to predict: the portal builds them from
// our connection's unique name (":1.42" -> "1_42") and the token we give.
QString SenderPart(const QDBusConnection& bus) { return bus.baseService().mid(1).replace('.', '_'); }

// Whether a shortcut of ours has been bound or kept in this run.
bool gBound = false;

class Binding : public QObject {
  Q_OBJECT

 public:
  Binding(HWND hwnd, int id, UINT modifiers, UINT vk, void (*onUnavailable)())
      : hwnd_(hwnd), id_(id), modifiers_(modifiers), vk_(vk), onUnavailable_(onUnavailable) {
    static int serial = 0;
    token_ = ++serial == 1 ? QString(kSessionToken) : QString("%1_%2").arg(kSessionToken).arg(serial);
  }

  // Makes the session on the portal that runs now; a session on a portal
  // that has gone is forgotten.
  void Start() {
    if (closing_) return;
    session_.clear();
    ++round_;
    QVariantMap options{{"handle_token", RequestToken("create")},
                        {"session_handle_token", token_},
                        {"shortcuts", QVariant::fromValue(Wanted(true))}};
    Ask("CreateSession", {options}, RequestToken("create"), SLOT(OnCreated(QDBusMessage)));
  }

  // The portal that appeared has no global shortcuts: said once.
  void Unavailable() {
    if (onUnavailable_) onUnavailable_();
    onUnavailable_ = nullptr;
  }

  // Closes the session now, or as soon as the portal has made it.
  void Close() {
    closing_ = true;
    if (session_.isEmpty()) return;
    QDBusMessage close =
        QDBusMessage::createMethodCall(kService, session_, "org.freedesktop.portal.Session", "Close");
    QDBusConnection::sessionBus().call(close, QDBus::Block, 5000);
    deleteLater();
  }

 private slots:
  void OnCreated(const QDBusMessage& response) {
    QVariantMap results;
    if (!Answered(response, &results)) return;
    const QVariant handle = results.value("session_handle");
    session_ = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path() : handle.toString();
    if (session_.isEmpty()) {
      Note("the desktop made no shortcut session");
      return;
    }
    if (closing_) {
      Close();
      return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(kService, kPath, kInterface, "Activated", this, SLOT(OnActivated(QDBusMessage)));
    bus.connect(kService, kPath, kInterface, "ShortcutsChanged", this, SLOT(OnChanged(QDBusMessage)));
    // A round trip to the bus: once it is back, the bus has our
    // subscriptions, so no activation after the note below is missed.
    bus.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                            "GetId"),
             QDBus::Block, 5000);
    const Shortcuts told = ShortcutsOf(results.value("shortcuts"));
    if (const Shortcut* known = Find(told, kShortcutId)) {
      Kept(*known);
    } else {
      Ask("ListShortcuts",
          {QVariant::fromValue(QDBusObjectPath(session_)), QVariantMap{{"handle_token", RequestToken("list")}}},
          RequestToken("list"), SLOT(OnListed(QDBusMessage)));
    }
  }

  void OnListed(const QDBusMessage& response) {
    QVariantMap results;
    // A portal that cannot list still binds: as a new shortcut.
    const bool listed = Answered(response, &results, false);
    if (closing_) return;
    const Shortcuts list = ShortcutsOf(results.value("shortcuts"));
    if (const Shortcut* known = listed ? Find(list, kShortcutId) : nullptr) {
      Kept(*known);
    } else {
      BindShortcut();
    }
  }

  void OnBound(const QDBusMessage& response) {
    QVariantMap results;
    if (!Answered(response, &results)) return;
    const Shortcuts bound = ShortcutsOf(results.value("shortcuts"));
    if (const Shortcut* s = Find(bound, kShortcutId)) {
      gBound = true;
      Note(QString("hot key bound by the desktop: %1").arg(TriggerText(*s)));
    }
  }

  void OnActivated(const QDBusMessage& signal) {
    const QVariantList args = signal.arguments();
    if (args.size() < 4 || !Ours(args[0]) || args[1].toString() != kShortcutId) return;
    // Whatever the interface's version says: a frontend of version 1 passes
    // on a token that its backend sent.
    const std::string token = qdbus_cast<QVariantMap>(args[3]).value("activation_token").toString().toStdString();
    if (!token.empty()) activation::Offer(token);
    PostMessageA(hwnd_, WM_HOTKEY, static_cast<WPARAM>(id_), static_cast<LPARAM>((vk_ << 16) | modifiers_));
  }

  void OnChanged(const QDBusMessage& signal) {
    const QVariantList args = signal.arguments();
    if (args.size() < 2 || !Ours(args[0])) return;
    Shortcuts list;
    args[1].value<QDBusArgument>() >> list;
    if (const Shortcut* s = Find(list, kShortcutId))
      Note(QString("hot key changed by the user: %1").arg(TriggerText(*s)));
  }

 private:
  // What we ask the desktop to bind: the description, and the trigger we
  // prefer, which a desktop takes only for a shortcut it does not know yet.
  Shortcuts Wanted(bool withTrigger) const {
    QVariantMap properties{{"description", QString::fromUtf8(kDescription)}};
    const QString trigger = TriggerOf(modifiers_, vk_);
    if (withTrigger && !trigger.isEmpty()) properties.insert("preferred_trigger", trigger);
    return {{kShortcutId, properties}};
  }

  void BindShortcut() {
    Ask("BindShortcuts",
        {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(Wanted(true)), QString(),
         QVariantMap{{"handle_token", RequestToken("bind")}}},
        RequestToken("bind"), SLOT(OnBound(QDBusMessage)));
  }

  // The desktop has the shortcut bound from an earlier run: it stays as the
  // user left it, and the desktop is not asked again.
  void Kept(const Shortcut& known) {
    gBound = true;
    Note(QString("hot key kept as the desktop has it: %1").arg(TriggerText(known)));
  }

  // Request tokens are new for each session made, so an answer to an
  // earlier portal's request never passes for one of the portal's now.
  QString RequestToken(const char* what) const { return QString("%1_%2%3").arg(token_, what).arg(round_); }

  // Calls a method of the portal that answers through a Request, subscribed
  // to the predicted request path first. When the portal names another
  // path, that one is subscribed as well.
  void Ask(const QString& method, const QVariantList& args, const QString& handleToken, const char* slot) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString predicted = QString("%1/request/%2/%3").arg(kPath, SenderPart(bus), handleToken);
    bus.connect(kService, predicted, "org.freedesktop.portal.Request", "Response", this, slot);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(args);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, predicted, method, slot](QDBusPendingCallWatcher* w) {
      w->deleteLater();
      const QDBusMessage reply = w->reply();
      if (reply.type() == QDBusMessage::ErrorMessage) {
        Note(QString("the desktop refused the hot key (%1: %2)").arg(method, reply.errorMessage()));
        return;
      }
      const QString path = reply.arguments().value(0).value<QDBusObjectPath>().path();
      if (!path.isEmpty() && path != predicted)
        QDBusConnection::sessionBus().connect(kService, path, "org.freedesktop.portal.Request", "Response", this, slot);
    });
  }

  // Takes a Request's Response: true with its results when the desktop
  // granted it. (Each request path serves one request: its subscription
  // stays, never to fire again.)
  bool Answered(const QDBusMessage& response, QVariantMap* results, bool noteRefusal = true) {
    const QVariantList args = response.arguments();
    if (args.size() < 2) return false;
    *results = qdbus_cast<QVariantMap>(args[1]);
    const uint code = args[0].toUInt();
    if (code != 0 && noteRefusal)
      Note(QString("the desktop did not bind the hot key (%1)").arg(code == 1 ? "cancelled" : "failed"));
    return code == 0;
  }

  bool Ours(const QVariant& sessionHandle) const {
    return !closing_ && sessionHandle.value<QDBusObjectPath>().path() == session_;
  }

  static QString TriggerText(const Shortcut& s) {
    const QString text = s.properties.value("trigger_description").toString();
    return text.isEmpty() ? QString("(none)") : text;
  }

  HWND hwnd_;
  int id_;
  UINT modifiers_;
  UINT vk_;
  void (*onUnavailable_)();
  QString token_;
  QString session_;
  int round_ = 0;
  bool closing_ = false;
};

std::map<std::pair<HWND, int>, QPointer<Binding>> gBindings;
shortcut_portal::TPresence gPresence = shortcut_portal::TPresence::NoBus;

void RegisterTypes() {
  static const bool registered = [] {
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<Shortcuts>();
    return true;
  }();
  (void)registered;
}

// Tells a portal that has a host registry who we are, before any other
// call reaches it; once for each portal that appears. A portal without one
// answers with an error, which changes nothing.
void RegisterAppId(QDBusConnection& bus) {
  static QString registeredWith;
  const QString owner = bus.interface()->serviceOwner(kService).value();
  if (owner.isEmpty() || owner == registeredWith) return;
  registeredWith = owner;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, "org.freedesktop.host.portal.Registry", "Register");
  call << QString(kAppId) << QVariantMap();
  call.setAutoStartService(false);
  bus.call(call, QDBus::Block, 5000);
}

// The running portal's global shortcuts: asked by their interface's
// version, which starts nothing (introspection would D-Bus-activate a
// second frontend).
bool HasShortcuts(QDBusConnection& bus) {
  RegisterAppId(bus);
  QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, "org.freedesktop.DBus.Properties", "Get");
  get << QString(kInterface) << QString("version");
  get.setAutoStartService(false);
  const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  return reply.arguments()[0].value<QDBusVariant>().variant().toUInt() != 0;
}

// Watches the portal's name for the whole run: each time a portal takes it,
// the bindings are made on that one.
void WatchThePortal() {
  static QDBusServiceWatcher* watcher = nullptr;
  if (watcher) return;
  watcher = new QDBusServiceWatcher(kService, QDBusConnection::sessionBus(),
                                    QDBusServiceWatcher::WatchForRegistration, QCoreApplication::instance());
  QObject::connect(watcher, &QDBusServiceWatcher::serviceRegistered, [] {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const bool shortcuts = HasShortcuts(bus);
    for (auto& [key, binding] : gBindings) {
      if (!binding) continue;
      if (shortcuts) binding->Start();
      else binding->Unavailable();
    }
  });
}

}  // namespace

namespace shortcut_portal {

TPresence Presence() {
  if (!QCoreApplication::instance()) return TPresence::NoBus;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return TPresence::NoBus;
  RegisterTypes();
  WatchThePortal();
  // NameHasOwner first: a portal that runs is asked, never started again.
  if (bus.interface()->isServiceRegistered(kService).value())
    return gPresence = HasShortcuts(bus) ? TPresence::Here : TPresence::NotHere;
  if (!bus.interface()->activatableServiceNames().value().contains(kService)) return gPresence = TPresence::NotHere;
  // The bus starts it; the watch above sees it come.
  static bool asked = false;
  if (!asked) {
    asked = true;
    QDBusMessage start =
        QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       "StartServiceByName");
    start << QString(kService) << 0u;
    // A portal that the bus cannot start leaves the bindings without a hot
    // key: said as for a portal without global shortcuts.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(start), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher* w) {
      w->deleteLater();
      if (!w->isError()) return;
      for (auto& [key, binding] : gBindings)
        if (binding) binding->Unavailable();
    });
  }
  return gPresence = TPresence::Starting;
}

void Bind(HWND hwnd, int id, UINT modifiers, UINT vk, void (*onUnavailable)()) {
  auto* binding = new Binding(hwnd, id, modifiers, vk, onUnavailable);
  binding->setParent(QCoreApplication::instance());
  gBindings[{hwnd, id}] = binding;
  if (gPresence == TPresence::Here) binding->Start();
}

bool Bound() { return gBound; }

bool Unbind(HWND hwnd, int id) {
  auto it = gBindings.find({hwnd, id});
  if (it == gBindings.end()) return false;
  if (it->second) it->second->Close();
  gBindings.erase(it);
  return true;
}

}  // namespace shortcut_portal

#include "ShortcutPortal.moc"
