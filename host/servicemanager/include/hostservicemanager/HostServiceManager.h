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

#include <chrono>
#include <condition_variable>
#include <map>
#include <shared_mutex>

namespace android {
namespace host {

// Bound of getService(): default 100 ms or ZELK_HOST_GETSERVICE_TIMEOUT_MS. Thread-safe.
// A negative value is taken as zero (no wait).
void setGetServiceTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds getServiceTimeout();

class HostServiceManager : public IServiceManager {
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

    sp<IBinder> waitFor(const String16& name, std::chrono::milliseconds timeout) const;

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
