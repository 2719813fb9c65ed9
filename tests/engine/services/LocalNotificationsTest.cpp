#include <cstdlib>
#include <optional>

#include "engine/services/LocalNotifications.h"
#include "engine/services/Services.h"
#include "tests/engine/services/ServicesTestSupport.h"

namespace {

using engine::LocalNotifications;
using engine::Notification;
using engine::NotificationChannel;
using namespace std::chrono_literals;

class LocalNotificationsTest : public servicestest::ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        now = Notification::Clock::time_point(std::chrono::hours(24 * 20000));
        LocalNotifications::SetClock([this] { return now; });
        ASSERT_TRUE(LocalNotifications::Open());
        LocalNotifications::RegisterNotificationChannel(General());
        LocalNotifications::notificationReceived().Add([this](const Notification& n) { received.push_back(n.title); });
    }

    static NotificationChannel General()
    {
        NotificationChannel c;
        c.id = "general_notifications";
        c.name = "General notifications";
        c.description = "General notifications";
        c.importance = 3;
        c.enableLights = false;
        c.enableVibration = false;
        c.canBypassDnd = false;
        c.canShowBadge = false;
        c.lockScreenVisibility = NotificationChannel::LockScreenVisibility::Private;
        return c;
    }

    static Notification Make(const std::string& title, Notification::Clock::time_point at)
    {
        Notification n;
        n.title = title;
        n.text = title + " text";
        n.fireTime = at;
        return n;
    }

    // Restarts the services as a new run would, keeping the injected clock and listener.
    void Restart()
    {
        engine::Services::Stop();
        LocalNotifications::SetClock([this] { return now; });
        ASSERT_TRUE(LocalNotifications::Open());
        LocalNotifications::notificationReceived().Add([this](const Notification& n) { received.push_back(n.title); });
    }

    Notification::Clock::time_point now;
    std::vector<std::string> received;
};

TEST_F(LocalNotificationsTest, ChannelsKeepEveryAttributeAcrossRuns)
{
    NotificationChannel loud;
    loud.id = "loud";
    loud.name = "Loud";
    loud.description = "with everything on";
    loud.importance = 5;
    loud.enableLights = true;
    loud.enableVibration = true;
    loud.vibrationPattern = {0, 250, 100, 250};
    loud.canBypassDnd = true;
    loud.canShowBadge = true;
    loud.lockScreenVisibility = NotificationChannel::LockScreenVisibility::Secret;
    LocalNotifications::RegisterNotificationChannel(loud);
    Restart();

    for (const NotificationChannel& expected : {General(), loud}) {
        SCOPED_TRACE(expected.id);
        const auto c = LocalNotifications::GetNotificationChannel(expected.id);
        ASSERT_TRUE(c.has_value());
        EXPECT_EQ(c->name, expected.name);
        EXPECT_EQ(c->description, expected.description);
        EXPECT_EQ(c->importance, expected.importance);
        EXPECT_EQ(c->enableLights, expected.enableLights);
        EXPECT_EQ(c->enableVibration, expected.enableVibration);
        EXPECT_EQ(c->vibrationPattern, expected.vibrationPattern);
        EXPECT_EQ(c->canBypassDnd, expected.canBypassDnd);
        EXPECT_EQ(c->canShowBadge, expected.canShowBadge);
        EXPECT_EQ(c->lockScreenVisibility, expected.lockScreenVisibility);
    }
    EXPECT_FALSE(LocalNotifications::GetNotificationChannel("other").has_value());
}

TEST_F(LocalNotificationsTest, DueNotificationsFireInOrderFromTheFrame)
{
    // One day and thirty minutes: 24.5 hours from now.
    const int reminder = LocalNotifications::SendNotification(Make("A", now + 24h + 30min), "general_notifications");
    LocalNotifications::SendNotification(Make("soon", now + 1h), "general_notifications");
    LocalNotifications::SendNotification(Make("sooner", now + 1h - 1ms), "general_notifications");
    EXPECT_GT(reminder, 0);
    EXPECT_EQ(LocalNotifications::SendNotification(Make("lost", now), "unregistered"), -1);
    EXPECT_TRUE(engine::Log::Contains("channel \"unregistered\" is not registered"));

    Step(3);
    EXPECT_TRUE(received.empty());
    now += 1h;
    Step();
    EXPECT_EQ(received, (std::vector<std::string>{"sooner", "soon"}));

    now += 23h + 29min;
    Step();
    EXPECT_EQ(received.size(), 2u); // a minute early
    now += 1min;
    Step(2);
    EXPECT_EQ(received, (std::vector<std::string>{"sooner", "soon", "A"}));
    EXPECT_TRUE(LocalNotifications::ScheduledNotifications().empty());
}

TEST_F(LocalNotificationsTest, CancelledNotificationsNeverFireAndPendingOnesOutliveARun)
{
    LocalNotifications::SendNotification(Make("cancelled", now + 1h), "general_notifications");
    LocalNotifications::CancelAllNotifications();
    LocalNotifications::SendNotification(Make("kept", now + 2h), "general_notifications");
    Restart();

    const auto scheduled = LocalNotifications::ScheduledNotifications();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].title, "kept");
    EXPECT_EQ(scheduled[0].text, "kept text");
    EXPECT_EQ(scheduled[0].channelId, "general_notifications");
    EXPECT_EQ(scheduled[0].fireTime, now + 2h);

    now += 3h;
    Step();
    EXPECT_EQ(received, std::vector<std::string>{"kept"});
    // Delivered once: not again in this run or the next.
    Restart();
    Step(2);
    EXPECT_EQ(received, std::vector<std::string>{"kept"});
}

} // namespace

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) previous_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (previous_) setenv(name_, previous_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

TEST_F(LocalNotificationsTest, AnUnreachableDesktopServiceFallsBackToTheLog)
{
    // A session bus that is named but not there: libnotify is tried and fails.
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir / "no-bus"));
    LocalNotifications::SendNotification(Make("Reminder", now), "general_notifications");
    Step();
    EXPECT_EQ(received, std::vector<std::string>{"Reminder"});
    EXPECT_TRUE(engine::Log::Contains("notification \"Reminder\" not shown on the desktop"));
    EXPECT_TRUE(engine::Log::Contains("notification: \"Reminder\" - Reminder text"));
}

} // namespace
