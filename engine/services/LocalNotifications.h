#pragma once
// Local notifications: channels and scheduled notifications kept in SQLite in the user data
// folder. Due notifications raise notificationReceived from the frame and are shown on the
// desktop's notification service when one is reachable, else written to the log.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Callbacks.h"

namespace engine {

struct NotificationChannel {
    enum class LockScreenVisibility : int { Secret = -1, Private = 0, Public = 1 };

    std::string id;
    std::string name;
    std::string description;
    int importance = 3; // the platform's default importance
    bool enableLights = false;
    bool enableVibration = false;
    std::vector<int64_t> vibrationPattern;
    bool canBypassDnd = false;
    bool canShowBadge = true;
    LockScreenVisibility lockScreenVisibility = LockScreenVisibility::Public;
};

struct Notification {
    using Clock = std::chrono::system_clock;

    int id = 0; // given by Send
    std::string channelId; // set by Send
    std::string title;
    std::string text;
    Clock::time_point fireTime{};
};

class LocalNotifications {
public:
    static constexpr const char* kFileName = "notifications.sqlite";
    static constexpr int kSchemaVersion = 1;
    using Clock = Notification::Clock;
    using Now = std::function<Clock::time_point()>;

    // Opens the store in `folder` (the user data folder when empty). Every other call opens
    // it there on first use. False with one log line when it cannot be used; notifications
    // then live in memory for the run.
    static bool Open(const std::string& folder = {});
    static bool isPersistent();

    // Registers or replaces a channel; every attribute is kept as given.
    static void RegisterNotificationChannel(const NotificationChannel& channel);
    static std::optional<NotificationChannel> GetNotificationChannel(const std::string& id);

    // Schedules on a registered channel; returns the notification's id, or -1 (logged) when
    // the channel is unknown.
    static int SendNotification(const Notification& notification, const std::string& channelId);
    static void CancelAllNotifications();
    static std::vector<Notification> ScheduledNotifications();

    // Raised from the frame for each notification that has fallen due, in firing order.
    static Callbacks<const Notification&>& notificationReceived();

    // The clock deciding what is due; the system clock when unset.
    static void SetClock(Now now);
    static Clock::time_point CurrentTime();

    static void Tick();
    static void Shutdown();
};

} // namespace engine
