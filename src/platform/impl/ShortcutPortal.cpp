// The global hot key through the desktop portal (org.freedesktop.portal.
// GlobalShortcuts).
//
// Copies of the original: a registered combination pressed anywhere posts
// WM_HOTKEY to the window. Here the desktop decides: the combination is only
// the trigger we prefer the first time, and the user may change or remove it
// in the desktop's settings, which we then leave alone. A refusal by the
// desktop (or a backend that never answers) is not seen by the caller, who
// got success at once: the binding goes on in the background. Left out: a
// portal that appears after the first check, and rebinding when the portal
// restarts.
//
// Each binding is a portal session: CreateSession, then BindShortcuts with
// one shortcut. Both answer through a Request object whose Response signal
// we subscribe to before calling, at the path the portal will use (our
// connection's unique name and our own token), so no answer is missed. The
// same shortcut also travels in CreateSession's options: KDE Plasma 5.27's
// backend registers shortcuts only from there.
#include "ShortcutPortal.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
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

class Binding : public QObject {
  Q_OBJECT

 public:
  Binding(HWND hwnd, int id, UINT modifiers, UINT vk) : hwnd_(hwnd), id_(id), modifiers_(modifiers), vk_(vk) {
    static int serial = 0;
    token_ = QString("pelomira%1").arg(++serial);
  }

  void Start() {
    QVariantMap options{{"handle_token", token_ + "_create"},
                        {"session_handle_token", token_},
                        {"shortcuts", QVariant::fromValue(Wanted(true))}};
    Ask("CreateSession", {options}, token_ + "_create", SLOT(OnCreated(QDBusMessage)));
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
    if (Find(ShortcutsOf(results.value("shortcuts")), kShortcutId)) {
      BindShortcut(false);
    } else {
      Ask("ListShortcuts", {QVariant::fromValue(QDBusObjectPath(session_)), QVariantMap{{"handle_token", token_ + "_list"}}},
          token_ + "_list", SLOT(OnListed(QDBusMessage)));
    }
  }

  void OnListed(const QDBusMessage& response) {
    QVariantMap results;
    // A portal that cannot list still binds: as a new shortcut.
    const bool listed = Answered(response, &results, false);
    if (!closing_) BindShortcut(!listed || !Find(ShortcutsOf(results.value("shortcuts")), kShortcutId));
  }

  void OnBound(const QDBusMessage& response) {
    QVariantMap results;
    if (!Answered(response, &results)) return;
    const Shortcuts bound = ShortcutsOf(results.value("shortcuts"));
    if (const Shortcut* s = Find(bound, kShortcutId))
      Note(QString("hot key bound by the desktop: %1").arg(TriggerText(*s)));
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
  // What we ask the desktop to bind. The preferred trigger goes only with a
  // shortcut that the desktop does not know yet.
  Shortcuts Wanted(bool withTrigger) const {
    QVariantMap properties{{"description", QString::fromUtf8(kDescription)}};
    const QString trigger = TriggerOf(modifiers_, vk_);
    if (withTrigger && !trigger.isEmpty()) properties.insert("preferred_trigger", trigger);
    return {{kShortcutId, properties}};
  }

  void BindShortcut(bool withTrigger) {
    Ask("BindShortcuts",
        {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(Wanted(withTrigger)), QString(),
         QVariantMap{{"handle_token", token_ + "_bind"}}},
        token_ + "_bind", SLOT(OnBound(QDBusMessage)));
  }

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
  QString token_;
  QString session_;
  bool closing_ = false;
};

std::map<std::pair<HWND, int>, QPointer<Binding>> gBindings;

}  // namespace

namespace shortcut_portal {

bool Available() {
  static const bool available = [] {
    if (!QCoreApplication::instance()) return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    // NameHasOwner, then the interface's version: neither starts a portal
    // (introspection would D-Bus-activate a second frontend).
    if (!bus.interface()->isServiceRegistered(kService).value()) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, "org.freedesktop.DBus.Properties", "Get");
    get << QString(kInterface) << QString("version");
    get.setAutoStartService(false);
    const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    const uint version = reply.arguments()[0].value<QDBusVariant>().variant().toUInt();
    if (version == 0) return false;
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<Shortcuts>();
    return true;
  }();
  return available;
}

void Bind(HWND hwnd, int id, UINT modifiers, UINT vk) {
  auto* binding = new Binding(hwnd, id, modifiers, vk);
  binding->setParent(QCoreApplication::instance());
  gBindings[{hwnd, id}] = binding;
  binding->Start();
}

bool Unbind(HWND hwnd, int id) {
  auto it = gBindings.find({hwnd, id});
  if (it == gBindings.end()) return false;
  if (it->second) it->second->Close();
  gBindings.erase(it);
  return true;
}

}  // namespace shortcut_portal

#include "ShortcutPortal.moc"
