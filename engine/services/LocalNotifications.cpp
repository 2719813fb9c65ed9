#include "engine/services/LocalNotifications.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include <libnotify/notify.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "engine/storage/Paths.h"
#include "engine/storage/SqliteDatabase.h"

namespace engine {

namespace {

constexpr const char* kCreate =
    "CREATE TABLE channels (id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, description TEXT NOT NULL, "
    "importance INTEGER NOT NULL, lights INTEGER NOT NULL, vibration INTEGER NOT NULL, pattern TEXT NOT NULL, "
    "bypass_dnd INTEGER NOT NULL, badge INTEGER NOT NULL, lock_screen INTEGER NOT NULL);"
    "CREATE TABLE notifications (id INTEGER PRIMARY KEY NOT NULL, channel TEXT NOT NULL, title TEXT NOT NULL, "
    "text TEXT NOT NULL, fire_ms INTEGER NOT NULL);";

using Clock = LocalNotifications::Clock;

int64_t ToMs(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

Clock::time_point FromMs(int64_t ms)
{
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(ms)));
}

struct State {
    SqliteDatabase db;
    bool opened = false; // Open was tried (successfully or not)
    std::map<std::string, NotificationChannel> channels;
    std::vector<Notification> scheduled; // kept sorted by firing time, then id
    int nextId = 1;
    LocalNotifications::Now now;
    Callbacks<const Notification&> received;
    bool notifyReady = false;
};

State& S()
{
    static State s;
    return s;
}

void EnsureOpen()
{
    if (!S().opened) LocalNotifications::Open();
}

void Sort(std::vector<Notification>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const Notification& a, const Notification& b) {
        return a.fireTime != b.fireTime ? a.fireTime < b.fireTime : a.id < b.id;
    });
}

void Load(State& s)
{
    {
        SqliteDatabase::Statement q(s.db, "SELECT id, name, description, importance, lights, vibration, pattern, "
                                          "bypass_dnd, badge, lock_screen FROM channels");
        while (q.Next()) {
            NotificationChannel c;
            c.id = q.Text(0);
            c.name = q.Text(1);
            c.description = q.Text(2);
            c.importance = static_cast<int>(q.Int(3));
            c.enableLights = q.Int(4) != 0;
            c.enableVibration = q.Int(5) != 0;
            const nlohmann::json pattern = nlohmann::json::parse(q.Text(6), nullptr, false);
            if (pattern.is_array())
                for (const auto& v : pattern)
                    if (v.is_number_integer()) c.vibrationPattern.push_back(v.get<int64_t>());
            c.canBypassDnd = q.Int(7) != 0;
            c.canShowBadge = q.Int(8) != 0;
            c.lockScreenVisibility = static_cast<NotificationChannel::LockScreenVisibility>(std::clamp<int64_t>(q.Int(9), -1, 1));
            s.channels[c.id] = std::move(c);
        }
    }
    SqliteDatabase::Statement q(s.db, "SELECT id, channel, title, text, fire_ms FROM notifications");
    while (q.Next()) {
        Notification n;
        n.id = static_cast<int>(q.Int(0));
        n.channelId = q.Text(1);
        n.title = q.Text(2);
        n.text = q.Text(3);
        n.fireTime = FromMs(q.Int(4));
        s.nextId = std::max(s.nextId, n.id + 1);
        s.scheduled.push_back(std::move(n));
    }
    Sort(s.scheduled);
}

void Persist(State& s, const char* what, bool ok)
{
    if (!ok) Log::Error("notification store \"", s.db.path(), "\": ", what, " failed (", s.db.LastError(), ")");
}

// A notification service is reachable only over a session bus; without one, libnotify would
// try to start a bus of its own, which a headless run must not do.
bool DesktopNotificationsReachable()
{
    if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS"); bus && *bus) return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
    }
    return false;
}

void Show(State& s, const Notification& n)
{
    if (DesktopNotificationsReachable()) {
        if (!s.notifyReady) s.notifyReady = notify_init("Threshold");
        if (s.notifyReady) {
            NotifyNotification* shown = notify_notification_new(n.title.c_str(), n.text.c_str(), nullptr);
            GError* error = nullptr;
            const bool ok = notify_notification_show(shown, &error);
            if (!ok) Log::Info("notification \"", n.title, "\" not shown on the desktop (", error ? error->message : "unknown", ")");
            if (error) g_error_free(error);
            g_object_unref(G_OBJECT(shown));
            if (ok) return;
        }
    }
    Log::Info("notification: \"", n.title, "\" - ", n.text);
}

} // namespace

bool LocalNotifications::Open(const std::string& folder)
{
    Services::Start();
    State& s = S();
    s.db.Close();
    s.channels.clear();
    s.scheduled.clear();
    s.nextId = 1;
    s.opened = true;
    const std::string path = Paths::Join(folder.empty() ? Paths::userDataFolder() : folder, kFileName);
    if (!s.db.Open(path, kSchemaVersion, kCreate, "notification store", "notifications are kept in memory for this run"))
        return false;
    Load(s);
    return true;
}

bool LocalNotifications::isPersistent() { return S().db.isOpen(); }

void LocalNotifications::RegisterNotificationChannel(const NotificationChannel& channel)
{
    EnsureOpen();
    State& s = S();
    s.channels[channel.id] = channel;
    if (!s.db.isOpen()) return;
    nlohmann::json pattern = channel.vibrationPattern;
    SqliteDatabase::Statement put(s.db, "INSERT OR REPLACE INTO channels (id, name, description, importance, lights, "
                                        "vibration, pattern, bypass_dnd, badge, lock_screen) "
                                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    put.Bind(1, std::string_view(channel.id)).Bind(2, std::string_view(channel.name))
        .Bind(3, std::string_view(channel.description)).Bind(4, int64_t{channel.importance})
        .Bind(5, int64_t{channel.enableLights}).Bind(6, int64_t{channel.enableVibration})
        .Bind(7, std::string_view(pattern.dump())).Bind(8, int64_t{channel.canBypassDnd})
        .Bind(9, int64_t{channel.canShowBadge}).Bind(10, int64_t{static_cast<int>(channel.lockScreenVisibility)});
    Persist(s, "saving a channel", put.Run());
}

std::optional<NotificationChannel> LocalNotifications::GetNotificationChannel(const std::string& id)
{
    EnsureOpen();
    const auto& channels = S().channels;
    auto it = channels.find(id);
    if (it == channels.end()) return std::nullopt;
    return it->second;
}

int LocalNotifications::SendNotification(const Notification& notification, const std::string& channelId)
{
    EnsureOpen();
    State& s = S();
    if (!s.channels.contains(channelId)) {
        Log::Warning("notification \"", notification.title, "\" not scheduled: channel \"", channelId, "\" is not registered");
        return -1;
    }
    Notification n = notification;
    n.id = s.nextId++;
    n.channelId = channelId;
    if (s.db.isOpen()) {
        SqliteDatabase::Statement put(s.db, "INSERT INTO notifications (id, channel, title, text, fire_ms) VALUES (?1, ?2, ?3, ?4, ?5)");
        put.Bind(1, int64_t{n.id}).Bind(2, std::string_view(n.channelId)).Bind(3, std::string_view(n.title))
            .Bind(4, std::string_view(n.text)).Bind(5, ToMs(n.fireTime));
        Persist(s, "scheduling a notification", put.Run());
    }
    const int id = n.id;
    s.scheduled.push_back(std::move(n));
    Sort(s.scheduled);
    return id;
}

void LocalNotifications::CancelAllNotifications()
{
    EnsureOpen();
    State& s = S();
    s.scheduled.clear();
    if (s.db.isOpen()) Persist(s, "cancelling notifications", s.db.Exec("DELETE FROM notifications"));
}

std::vector<Notification> LocalNotifications::ScheduledNotifications()
{
    EnsureOpen();
    return S().scheduled;
}

Callbacks<const Notification&>& LocalNotifications::notificationReceived() { return S().received; }

void LocalNotifications::SetClock(Now now) { S().now = std::move(now); }

LocalNotifications::Clock::time_point LocalNotifications::CurrentTime()
{
    return S().now ? S().now() : Clock::now();
}

void LocalNotifications::Tick()
{
    State& s = S();
    if (s.scheduled.empty()) return;
    const Clock::time_point now = CurrentTime();
    if (s.scheduled.front().fireTime > now) return;
    // Taken off the schedule before anyone hears of them, so a listener that schedules or
    // cancels sees a consistent list.
    const auto firstLater = std::find_if(s.scheduled.begin(), s.scheduled.end(),
                                         [&](const Notification& n) { return n.fireTime > now; });
    std::vector<Notification> due(std::make_move_iterator(s.scheduled.begin()), std::make_move_iterator(firstLater));
    s.scheduled.erase(s.scheduled.begin(), firstLater);
    if (s.db.isOpen()) {
        SqliteDatabase::Statement erase(s.db, "DELETE FROM notifications WHERE id = ?1");
        bool ok = true;
        for (const Notification& n : due) {
            erase.Reset();
            ok = erase.Bind(1, int64_t{n.id}).Run() && ok;
        }
        Persist(s, "removing delivered notifications", ok);
    }
    for (const Notification& n : due) {
        Show(s, n);
        s.received.Invoke(n);
    }
}

void LocalNotifications::Shutdown()
{
    State& s = S();
    s.db.Close();
    if (s.notifyReady) notify_uninit();
    s.notifyReady = false;
    s.opened = false;
    s.channels.clear();
    s.scheduled.clear();
    s.nextId = 1;
    s.now = nullptr;
    s.received.Clear();
}

} // namespace engine
