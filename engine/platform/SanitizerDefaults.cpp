// Defaults for the sanitizer build, compiled into every program that links the engine.
//
// Mesa's software rasteriser keeps thread-local state in dynamically loaded libraries. The
// address sanitizer's tracking of that dynamic TLS can hold a stale block after driver threads
// come and go, and the leak checker then crashes while scanning it ("Tracer caught signal 11"),
// depending only on memory layout. Not tracking dynamic TLS avoids it; what the driver keeps
// there is the driver's, not ours. Options given in ASAN_OPTIONS still apply on top.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define THRESHOLD_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define THRESHOLD_ASAN 1
#endif

#ifdef THRESHOLD_ASAN
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif
