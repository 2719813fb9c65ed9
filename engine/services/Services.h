#pragma once
// Starts and stops the local services (analytics, remote configuration, the social SDK
// stand-in, local notifications) and ticks them once per frame through one engine system.

namespace engine {

class Services {
public:
    // Registers the frame hook; every service calls this on first use, so it is idempotent.
    static void Start();
    // Closes every service (files flushed, transfers dropped). Runs at application shutdown.
    static void Stop();
    // One pass over every service; the frame hook calls it at the end of each frame.
    static void Tick();
};

} // namespace engine
