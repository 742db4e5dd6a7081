/*
 * Implements the process-wide analytics service. configure stores the ports and drops any
 * instance; shared builds one lazily from them; and every public call does nothing unless all
 * seven ports are set. track merges the common properties with the caller's, files the event under
 * a time-based key in an ordered queue and posts a one-second hand-over to the main loop, where
 * flushEvent removes the entry and passes it to the client. shutdown ends the session, drains what
 * remains in tracking order and then flushes the client. Prompt identifiers reach events only as a
 * hash.
 */
#include "foundation/AnalyticsService.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "common/WebAddress.h"
#include "foundation/LogService.h"

namespace quorvel {

namespace {

// The configured environment and the instance built from it, kept together so configure can
// replace both.
struct SharedAnalytics {
    AnalyticsEnvironment environment;
    std::unique_ptr<AnalyticsService> instance;
};

SharedAnalytics& sharedAnalytics() {
    // A function-local static, created on the first call.
    static SharedAnalytics shared;
    return shared;
}

// The shortest decimal text that reads back to the same number, always with a
// fractional part: 1767225600 gives "1767225600.0".
std::string decimalText(double value) {
    // Room for the fixed-notation text of any finite double, whose longest forms run to a few
    // hundred characters.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    std::string decimal(text, result.ptr);
    // Whole numbers print without a point, so ".0" is added: 1767225600 becomes "1767225600.0",
    // while 1767225600.25 is left as it is.
    if (decimal.find('.') == std::string::npos) decimal += ".0";
    return decimal;
}

// ISO 8601 in UTC with whole seconds, e.g. "2026-01-01T00:00:00Z".
std::string internetDateTime(Date date) {
    // Flooring drops the fraction, also before 1970: -0.5 seconds gives -1, which is 23:59:59 on
    // the last day of 1969.
    const auto seconds = static_cast<std::time_t>(std::floor(date.secondsSince1970()));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace

std::int64_t promptHash(std::string_view promptId) {
    // The 64-bit FNV offset basis. Each byte is XORed in and then multiplied by the FNV prime, in
    // that order. Because of the case folding, "ab" and "AB" give the same hash.
    std::uint64_t hash = 14695981039346656037ULL;
    for (char c : promptId) {
        // Identifiers are ASCII (UUID text); only their letters change case.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    // Hashes with the top bit set come out negative.
    return static_cast<std::int64_t>(hash);
}

void AnalyticsService::configure(AnalyticsEnvironment environment) {
    SharedAnalytics& shared = sharedAnalytics();
    // The old instance goes before the environment changes; shared() builds the next one from the
    // new environment on its next call.
    shared.instance.reset();
    shared.environment = std::move(environment);
}

AnalyticsService& AnalyticsService::shared() {
    SharedAnalytics& shared = sharedAnalytics();
    // The constructor is private, so the instance is made with new inside the class rather than
    // with make_unique.
    if (!shared.instance) shared.instance.reset(new AnalyticsService(shared.environment));
    return *shared.instance;
}

AnalyticsService::AnalyticsService(AnalyticsEnvironment environment) : environment_(std::move(environment)) {}

bool AnalyticsService::isBound() const {
    const AnalyticsEnvironment& e = environment_;
    // Only the seven ports count here; the host and project key may be empty.
    return e.loop && e.clock && e.uuids && e.preferences && e.client && e.http && e.systemInfo;
}

void AnalyticsService::initialize() {
    if (!isBound()) return;
    AnalyticsClientConfiguration configuration;
    configuration.projectKey = environment_.projectKey;
    configuration.host = environment_.host;
    // The client captures no lifecycle events itself; sessions are reported through startSession
    // and endSession.
    configuration.captureApplicationLifecycleEvents = false;
    configuration.debug = true;
    environment_.client->setup(configuration);
    // anonymousUserId stores a new identifier on first use, so later launches identify as the same
    // user.
    environment_.client->identify(anonymousUserId(), deviceProperties());
    logSuccess("Analytics client initialized", LogCategory::app);
    testNetworkConnectivity();
}

void AnalyticsService::track(AnalyticsEvent event, const AnalyticsProperties& properties) {
    if (!isBound()) return;
    const std::string name(rawValue(event));
    AnalyticsProperties merged = baseProperties();
    // Caller properties override base ones of the same name; for example, a caller's "timestamp"
    // replaces the generated one.
    for (const auto& [property, value] : properties) merged.insert_or_assign(property, value);
    // Set last, so no caller property can turn it on.
    merged.insert_or_assign("$process_person_profile", false);

    const std::string key = queueKey(name);
    // queueKey never returns a key already in the queue, so this always makes a fresh entry, and
    // two events are never merged.
    QueuedEvent& queued = eventQueue_[key];
    queued.name = name;
    queued.properties = std::move(merged);
    queued.sequence = nextSequence_++;
    // The timer finds the entry later by its key, not by an iterator. If shutdown flushed the
    // entry first, flushEvent finds nothing and returns.
    queued.handOver = environment_.loop->postAfter(handOverDelay, [this, key] { flushEvent(key); });
    logDebug("Analytics event queued: " + name, LogCategory::performance);
}

// The event name, "_" and the time in seconds since 1970. Two events of the same name
// in the same instant must not share a key (the later one would replace the earlier),
// so a clash gets a sequence suffix.
std::string AnalyticsService::queueKey(std::string_view eventName) const {
    // For an event "e" at 1767225600.5 the key is "e_1767225600.5"; a second one in the same
    // instant gets "e_1767225600.5-2", and a third gets "-3".
    const std::string base = std::string(eventName) + "_" + decimalText(environment_.clock->now().secondsSince1970());
    std::string key = base;
    for (int clash = 2; eventQueue_.contains(key); ++clash) key = base + "-" + std::to_string(clash);
    return key;
}

void AnalyticsService::flushEvent(const std::string& key) {
    const auto found = eventQueue_.find(key);
    if (found == eventQueue_.end()) return;
    // The entry leaves the queue before the client is called, so a second flush of the same key
    // does nothing.
    const QueuedEvent event = std::move(eventQueue_.extract(found).mapped());
    logInfo(
        "Sending analytics event: " + event.name + " with " + std::to_string(event.properties.size()) + " properties",
        LogCategory::performance);
    environment_.client->capture(event.name, event.properties);
    logDebug("Analytics event sent: " + event.name, LogCategory::performance);
}

void AnalyticsService::startSession() {
    if (!isBound()) return;
    sessionStartTime_ = environment_.clock->now();
    track(AnalyticsEvent::sessionStarted);
    logInfo("Analytics session started", LogCategory::app);
}

void AnalyticsService::endSession() {
    if (!isBound() || !sessionStartTime_) return;
    // The cast truncates toward zero: a session of 90.9 seconds reports 90.
    const auto duration = static_cast<std::int64_t>(environment_.clock->now().secondsSince(*sessionStartTime_));
    track(AnalyticsEvent::sessionEnded, {{"session_duration_seconds", duration}});
    // Reset only after tracking, so sessionEnded itself still carries session_duration_so_far; a
    // second endSession then returns early.
    sessionStartTime_.reset();
    logInfo("Analytics session ended - duration: " + std::to_string(duration) + "s", LogCategory::app);
}

AnalyticsProperties AnalyticsService::deviceProperties() const {
    AnalyticsProperties properties;
    if (!isBound()) return properties;
    const SystemInfo& system = *environment_.systemInfo;
    // Values the system cannot give are left out rather than sent empty.
    if (auto version = system.appVersion()) properties.emplace("app_version", std::move(*version));
    if (auto build = system.buildNumber()) properties.emplace("build_number", std::move(*build));
    properties.emplace("os_version", system.osVersion());
    properties.emplace("app_locale", system.localeIdentifier());
    if (const auto screen = system.mainScreenSize()) {
        // Screen sizes are truncated to whole numbers.
        properties.emplace("screen_width", static_cast<std::int64_t>(screen->width));
        properties.emplace("screen_height", static_cast<std::int64_t>(screen->height));
    }
    return properties;
}

AnalyticsProperties AnalyticsService::baseProperties() const {
    AnalyticsProperties properties = deviceProperties();
    if (!isBound()) return properties;
    const Date now = environment_.clock->now();
    properties.emplace("timestamp", internetDateTime(now));
    if (sessionStartTime_) {
        // Present only between startSession and endSession.
        properties.emplace("session_duration_so_far", static_cast<std::int64_t>(now.secondsSince(*sessionStartTime_)));
    }
    return properties;
}

void AnalyticsService::trackPromptEvent(AnalyticsEvent event, const std::optional<std::string>& promptId,
                                        const std::optional<std::string>& method) {
    AnalyticsProperties properties;
    if (method) properties.emplace("method", *method);
    // Only the hash is sent, never the identifier itself.
    if (promptId) properties.emplace("prompt_hash", promptHash(*promptId));
    track(event, properties);
}

void AnalyticsService::trackError(AnalyticsEvent event, const std::string& message,
                                  const std::optional<std::string>& context) {
    AnalyticsProperties properties{{"error_message", message}};
    if (context) properties.emplace("context", *context);
    track(event, properties);
}

void AnalyticsService::testNetworkConnectivity() {
    if (!isBound()) return;
    std::string host = environment_.host;
    while (!host.empty() && host.back() == '/') host.pop_back();
    const std::string address = host + "/health";
    if (!isValidWebAddress(address)) {
        logError("Analytics connectivity test skipped: invalid address \"" + address + "\"", LogCategory::app);
        return;
    }
    if (!isSecureWebAddress(address)) {
        logError("Analytics connectivity test skipped: \"" + address + "\" is not an https address", LogCategory::app);
        return;
    }
    // The completion may come on another thread; the outcome is logged on the main loop.
    environment_.http->get(address, [loop = environment_.loop](HttpResult result) {
        loop->post([result = std::move(result)] {
            if (result.transportError) {
                logError("Analytics connectivity test failed: " + *result.transportError, LogCategory::app);
            } else if (result.statusCode) {
                logInfo("Analytics connectivity test answered with HTTP " + std::to_string(*result.statusCode),
                        LogCategory::app);
            } else {
                logInfo("Analytics connectivity test completed", LogCategory::app);
            }
        });
    });
}

void AnalyticsService::shutdown() {
    if (!isBound()) return;
    endSession();
    // Everything still queued goes to the client now, in the order it was tracked; the
    // delayed hand-overs are cancelled with their entries.
    std::vector<std::pair<std::uint64_t, std::string>> pending;
    for (const auto& [key, event] : eventQueue_) pending.emplace_back(event.sequence, key);
    // Keys sort by name and time, not by tracking order, so the pending events are reordered by
    // sequence: events tracked as "b" and then "a" are handed over "b" first.
    std::sort(pending.begin(), pending.end());
    for (const auto& [sequence, key] : pending) flushEvent(key);
    // The client's own flush comes after the hand-overs, so the events just captured are part of
    // it.
    environment_.client->flush();
    logInfo("Analytics service shutdown", LogCategory::app);
}

std::string AnalyticsService::anonymousUserId() {
    if (!isBound()) return {};
    // A stored identifier wins; otherwise a new UUID is stored before it is returned, so later
    // calls and launches reuse it.
    if (auto stored = environment_.preferences->string(anonymousUserIdKey)) return std::move(*stored);
    std::string created = environment_.uuids->newUuid();
    environment_.preferences->set(anonymousUserIdKey, created);
    return created;
}

}  // namespace quorvel
