// A global shortcuts backend of the desktop portal for tests: it takes the
// place of a desktop's own (GNOME's, KDE's) behind the real
// xdg-desktop-portal frontend, logs what reaches it and plays the user's
// side on command.
//
//   --name NAME        the bus name to own
//   --version N        the interface version it reports (default 1)
//   --options-only     registers shortcuts only from CreateSession's
//                      "shortcuts" option and ignores BindShortcuts' list, as
//                      KDE Plasma 5.27's backend does
//   --known ID=TRIGGER a shortcut the desktop already knows from an earlier
//                      run, with the trigger the user left it with
//   --list-only        tells the shortcuts it knows only in ListShortcuts'
//                      results; CreateSession's are an empty list
//
// Output lines (one per call, options in a fixed order):
//   "ready"
//   "create <session> [<id>:<preferred trigger or -> ...]" ("none" when
//   the options hold no shortcuts)
//   "bind <session> [<id>:<preferred trigger or -> ...]"
//   "list <session>"
//   "close <session>"
// Commands on standard input:
//   "activate ID [TOKEN]"   emits Activated (with activation_token if given)
//   "change ID TRIGGER"     the user changed the trigger: ShortcutsChanged
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMap>
#include <QSet>
#include <QSocketNotifier>
#include <QStringList>
#include <cstdio>

namespace {

// The wire form of a shortcut, written out again here rather than shared with
// the program: the desktop's side must not inherit a mistake of ours.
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

constexpr char kPath[] = "/org/freedesktop/portal/desktop";
constexpr char kInterface[] = "org.freedesktop.impl.portal.GlobalShortcuts";

void Say(const QString& line) {
  std::fputs((line + "\n").toUtf8().constData(), stdout);
  std::fflush(stdout);
}

Shortcuts ShortcutsOf(const QVariant& value) {
  Shortcuts list;
  if (value.canConvert<QDBusArgument>()) value.value<QDBusArgument>() >> list;
  return list;
}

QString Describe(const Shortcuts& list) {
  QStringList parts;
  for (const Shortcut& s : list) {
    const QVariant trigger = s.properties.value("preferred_trigger");
    parts << s.id + ":" + (trigger.isValid() ? trigger.toString() : QString("-"));
  }
  return "[" + parts.join(' ') + "]";
}

class Backend : public QDBusVirtualObject {
 public:
  Backend(uint version, bool optionsOnly, bool listOnly, QMap<QString, QString> known)
      : version_(version), optionsOnly_(optionsOnly), listOnly_(listOnly), known_(std::move(known)) {}

  QString introspect(const QString&) const override {
    return QString("<interface name=\"%1\"><property name=\"version\" type=\"u\" access=\"read\"/></interface>")
        .arg(kInterface);
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString member = message.member();
    const QVariantList args = message.arguments();
    if (message.interface() == "org.freedesktop.DBus.Properties") {
      if (member == "Get") {
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(version_))));
      } else if (member == "GetAll") {
        connection.send(message.createReply(QVariant(QVariantMap{{"version", version_}})));
      } else {
        return false;
      }
      return true;
    }
    if (message.interface() == "org.freedesktop.impl.portal.Session" && member == "Close") {
      Say("close " + message.path());
      sessions_.remove(message.path());
      connection.send(message.createReply());
      return true;
    }
    if (message.interface() != kInterface) return false;
    if (member == "CreateSession" && args.size() == 4) {
      const QString session = args[1].value<QDBusObjectPath>().path();
      const QVariantMap options = args[3].toMap();
      const Shortcuts offered = ShortcutsOf(options.value("shortcuts"));
      Say("create " + session + " " + (options.contains("shortcuts") ? Describe(offered) : QString("none")));
      sessions_.insert(session);
      if (optionsOnly_) Register(offered);
      Reply(connection, message, {{"shortcuts", QVariant::fromValue(listOnly_ ? Shortcuts() : Known())}});
      return true;
    }
    if (member == "BindShortcuts" && args.size() == 5) {
      const QString session = args[1].value<QDBusObjectPath>().path();
      const Shortcuts asked = ShortcutsOf(args[2]);
      Say("bind " + session + " " + Describe(asked));
      if (!optionsOnly_) Register(asked);
      Reply(connection, message, {{"shortcuts", QVariant::fromValue(Known())}});
      return true;
    }
    if (member == "ListShortcuts" && args.size() == 2) {
      Say("list " + args[1].value<QDBusObjectPath>().path());
      Reply(connection, message, {{"shortcuts", QVariant::fromValue(Known())}});
      return true;
    }
    return false;
  }

  void Command(const QString& line) {
    const QStringList words = line.split(' ', Qt::SkipEmptyParts);
    if (words.size() < 2) return;
    for (const QString& session : sessions_) {
      QDBusMessage signal;
      if (words[0] == "activate") {
        QVariantMap options;
        if (words.size() > 2) options.insert("activation_token", words[2]);
        signal = QDBusMessage::createSignal(kPath, kInterface, "Activated");
        signal << QVariant::fromValue(QDBusObjectPath(session)) << words[1] << qulonglong(1234) << options;
      } else if (words[0] == "change" && words.size() > 2) {
        known_[words[1]] = words[2];
        signal = QDBusMessage::createSignal(kPath, kInterface, "ShortcutsChanged");
        signal << QVariant::fromValue(QDBusObjectPath(session)) << QVariant::fromValue(Known());
      } else {
        return;
      }
      QDBusConnection::sessionBus().send(signal);
    }
  }

 private:
  void Register(const Shortcuts& list) {
    for (const Shortcut& s : list) {
      if (!known_.contains(s.id)) known_[s.id] = s.properties.value("preferred_trigger").toString();
    }
  }

  Shortcuts Known() const {
    Shortcuts list;
    for (auto it = known_.begin(); it != known_.end(); ++it)
      list.push_back({it.key(), {{"description", it.key()}, {"trigger_description", it.value()}}});
    return list;
  }

  static void Reply(const QDBusConnection& connection, const QDBusMessage& message, const QVariantMap& results) {
    connection.send(message.createReply(QVariantList{uint(0), results}));
  }

  QVariant version_;
  bool optionsOnly_;
  bool listOnly_;
  QMap<QString, QString> known_;
  QSet<QString> sessions_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  qDBusRegisterMetaType<Shortcut>();
  qDBusRegisterMetaType<Shortcuts>();
  QString name;
  uint version = 1;
  bool optionsOnly = false;
  bool listOnly = false;
  QMap<QString, QString> known;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    const bool hasValue = i + 1 < args.size();
    if (args[i] == "--name" && hasValue) name = args[++i];
    else if (args[i] == "--version" && hasValue) version = args[++i].toUInt();
    else if (args[i] == "--options-only") optionsOnly = true;
    else if (args[i] == "--list-only") listOnly = true;
    else if (args[i] == "--known" && hasValue) {
      const QString pair = args[++i];
      known[pair.section('=', 0, 0)] = pair.section('=', 1);
    }
  }
  Backend backend(version, optionsOnly, listOnly, known);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (name.isEmpty() || !bus.isConnected() ||
      !bus.registerVirtualObject(kPath, &backend, QDBusConnection::SubPath) || !bus.registerService(name)) {
    std::fputs("fake backend: no bus\n", stderr);
    return 1;
  }
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QString pending;
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[512];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      app.quit();
      return;
    }
    pending += QString::fromUtf8(buffer, static_cast<int>(n));
    for (int end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) backend.Command(pending.left(end));
  });
  Say("ready");
  return app.exec();
}
