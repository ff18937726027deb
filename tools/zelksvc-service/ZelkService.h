// The reference "zelksvc" service, built on BnZelksvc as a vendor writes one: it prints what it
// decoded, and plays a slow, dying or hostile service on request.

#ifndef ZELK_TOOLS_ZELK_SERVICE_H
#define ZELK_TOOLS_ZELK_SERVICE_H

#include <stdint.h>
#include <stdio.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <binder/Parcel.h>
#include <utils/String8.h>

#include "BnZelksvc.h"

struct ZelkServiceOptions {
    std::vector<float> temperatures;
    // Each setAppInfo is appended here and synced to disk before the reply: a client that saw
    // the transaction succeed can count on finding it. Empty: no record.
    std::string recordPath;
    // Milliseconds each transaction takes, to play a slow service.
    unsigned delayMs = 0;
    // The process exits inside its first setAppInfo, before recording or replying: the client's
    // transaction then fails with DEAD_OBJECT on a real driver.
    bool dieOnSetAppInfo = false;
    // Print nothing per transaction (benchmarks: no shared lock, no write per call).
    bool quiet = false;
    // Hostile replies to getTemperatureValues, as a faulty or malicious service sends them:
    // the count written in place of the real one, and bytes cut off the end of the reply.
    std::optional<int32_t> replyCount;
    size_t replyCut = 0;
};

// setAppInfo(pid, "pkg_name", "ver") with the strings' bytes as the checker quotes them.
std::string setAppInfoText(unsigned int pid, const android::String8& pkg_name,
                           const android::String8& ver);

class ZelkService : public BnZelksvc {
  public:
    ZelkService(FILE* out, ZelkServiceOptions options);
    ~ZelkService() override;

    void setAppInfo(unsigned int pid, android::String8 pkg_name, android::String8 ver) override;
    std::vector<float> getTemperatureValues() override;

  protected:
    android::status_t onTransact(uint32_t code, const android::Parcel& data,
                                 android::Parcel* reply, uint32_t flags) override;

  private:
    bool hostileReply() const;
    android::status_t writeHostileReply(const android::Parcel& data, android::Parcel* reply);

    FILE* const mOut;
    const ZelkServiceOptions mOptions;
    std::mutex mLock;
    int mRecordFd = -1;
    // Hex of the request being handled on this binder thread, for the record.
    static thread_local std::string tRequestHex;
};

#endif  // ZELK_TOOLS_ZELK_SERVICE_H
