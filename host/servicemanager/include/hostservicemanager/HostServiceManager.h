/*
 * The host's service registry: an in-process stand-in for servicemanager, for processes that run
 * Android's libbinder with no driver (local binders only).
 *
 * A process installs one with android::host::installServiceManager() (or a registry of its own
 * with setDefaultServiceManager()) before anything calls defaultServiceManager(), which then
 * returns it; the platform's API has no such call. Tests may
 * install a subclass (for instance one that records lookups). Without one, defaultServiceManager()
 * returns libbinder's proxy for the context manager, which has no driver to reach: it finds
 * nothing and registers nothing.
 *
 * Lookup bounds:
 *   getService()     waits up to getServiceTimeout() for the name to be added, then returns null.
 *                    The default is 100 ms; the environment variable
 *                    ZELK_HOST_GETSERVICE_TIMEOUT_MS (a non-negative integer, read once on first
 *                    use) changes it, and setGetServiceTimeout() overrides both at run time.
 *   checkService()   never waits.
 */
#pragma once

#include <binder/IServiceManager.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace android {
namespace host {

// Bound of getService(): default 100 ms or ZELK_HOST_GETSERVICE_TIMEOUT_MS. Thread-safe.
// A negative value is taken as zero (no wait).
void setGetServiceTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds getServiceTimeout();

// The registry's base: IServiceManager as Android 10 declares it or, where the platform's
// IServiceManager has Android 11's additions (waitForService, isDeclared and the rest, as Android
// 14's does), with those answered for a process that has no VINTF manifest and no APEXes. The
// class is chosen by what the header declares, so the same registry builds on either version.
// `Registry` is the derived registry, which provides waitFor() and names().
template <typename Registry, typename Manager, typename = void>
class LaterServiceManagerCalls : public Manager {};

template <typename Registry, typename Manager>
class LaterServiceManagerCalls<Registry, Manager, std::void_t<decltype(&Manager::isDeclared)>>
    : public Manager {
  public:
    // Waits for the name to be added, with no bound, as the platform's does.
    sp<IBinder> waitForService(const String16& name) override {
        return registry().waitFor(name, std::nullopt);
    }
    // Nothing is declared in a VINTF manifest here, and no service is updatable through an APEX.
    bool isDeclared(const String16& /*name*/) override { return false; }
    Vector<String16> getDeclaredInstances(const String16& /*iface*/) override { return {}; }
    std::optional<String16> updatableViaApex(const String16& /*name*/) override {
        return std::nullopt;
    }
    Vector<String16> getUpdatableNames(const String16& /*apexName*/) override { return {}; }
    // Only RPC (socket) services have connection info.
    std::optional<typename Manager::ConnectionInfo> getConnectionInfo(
            const String16& /*name*/) override {
        return std::nullopt;
    }
    // Registration callbacks are not kept here.
    status_t registerForNotifications(
            const String16& /*name*/,
            const sp<typename Manager::LocalRegistrationCallback>& /*callback*/) override {
        return INVALID_OPERATION;
    }
    status_t unregisterForNotifications(
            const String16& /*name*/,
            const sp<typename Manager::LocalRegistrationCallback>& /*callback*/) override {
        return INVALID_OPERATION;
    }
    // Every service lives in this process.
    std::vector<typename Manager::ServiceDebugInfo> getServiceDebugInfo() override {
        std::vector<typename Manager::ServiceDebugInfo> info;
        for (const String16& name : registry().names()) {
            info.push_back({String8(name).c_str(), getpid()});
        }
        return info;
    }

  private:
    const Registry& registry() const { return static_cast<const Registry&>(*this); }
};

class HostServiceManager
    : public LaterServiceManagerCalls<HostServiceManager, IServiceManager> {
public:
    HostServiceManager();

    // IServiceManager. Lookups share one reader lock, so concurrent lookups run in parallel;
    // addService() and removeService() take it exclusively.
    sp<IBinder> getService(const String16& name) const override;
    sp<IBinder> checkService(const String16& name) const override;
    // A null service is rejected with BAD_VALUE; an existing name is replaced.
    status_t addService(const String16& name, const sp<IBinder>& service,
                        bool allowIsolated = false,
                        int dumpsysFlags = DUMP_FLAG_PRIORITY_DEFAULT) override;
    // Names in sorted order, of the services whose dump priority matches dumpsysFlags.
    Vector<String16> listServices(int dumpsysFlags = DUMP_FLAG_PRIORITY_ALL) override;

    // Host only: unregisters a name. NAME_NOT_FOUND when it was not registered.
    status_t removeService(const String16& name);

protected:
    ~HostServiceManager() override;
    // The registry is not itself a binder object: no process reaches it across a driver.
    IBinder* onAsBinder() override;

private:
    struct Entry {
        sp<IBinder> binder;
        int dumpsysFlags;
    };

    template <typename Registry, typename Manager, typename>
    friend class LaterServiceManagerCalls;
    // Waits up to `timeout` for the name to be added; without a timeout, until it is.
    sp<IBinder> waitFor(const String16& name,
                        std::optional<std::chrono::milliseconds> timeout) const;
    // Every registered name, in sorted order.
    std::vector<String16> names() const;

    mutable std::shared_mutex mLock;
    mutable std::condition_variable_any mAdded;
    std::map<String16, Entry> mServices;
};

// Installs `sm` as the process's registry, in the static that libbinder's defaultServiceManager()
// returns once it is set. Only before the first defaultServiceManager(): that call sets the static
// itself, and callers already holding a registry would keep talking to it. Aborts when called
// later, or twice, or with a null registry.
void setDefaultServiceManager(const sp<IServiceManager>& sm);

// Installs a new HostServiceManager as the process's registry, as setDefaultServiceManager()
// does, and returns it: what a process that serves its own binders in process starts with.
sp<HostServiceManager> installServiceManager();

}  // namespace host
}  // namespace android
