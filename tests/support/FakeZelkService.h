// An in-process "zelksvc" service for tests: a plain BBinder that speaks the wire protocol, so
// that the library's calls go through its proxy and a real transaction.

#ifndef ZELK_TESTS_FAKE_ZELK_SERVICE_H
#define ZELK_TESTS_FAKE_ZELK_SERVICE_H

#include <stdint.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <binder/Binder.h>
#include <binder/Parcel.h>

namespace zelktest {

struct AppInfo {
    int32_t pid;
    std::string pkg_name;
    std::string ver;

    bool operator==(const AppInfo& other) const {
        return pid == other.pid && pkg_name == other.pkg_name && ver == other.ver;
    }
};

inline void PrintTo(const AppInfo& info, std::ostream* os) {
    *os << "{" << info.pid << ", " << info.pkg_name << ", " << info.ver << "}";
}

class FakeZelkService : public android::BBinder {
  public:
    FakeZelkService() = default;

    // What transaction 1 delivered, in arrival order.
    std::vector<AppInfo> received() const;
    // Number of transactions with this code, including rejected ones.
    size_t transactionCount(uint32_t code) const;
    // Raw bytes and flags of the last request with this code.
    std::vector<uint8_t> lastRequest(uint32_t code) const;
    uint32_t lastFlags(uint32_t code) const;
    // Requests whose interface token did not name "Zelksvc".
    size_t rejectedCount() const;

    // Values served by transaction 2.
    void setTemperatures(std::vector<float> values);
    // Serve these bytes as the reply of transaction 2 instead, for peers that misbehave.
    void setRawTemperatureReply(std::vector<uint8_t> bytes);
    // Status every transaction returns; with an error, no reply, as across the driver.
    void setTransactStatus(android::status_t status);

  protected:
    android::status_t onTransact(uint32_t code, const android::Parcel& data,
                                 android::Parcel* reply, uint32_t flags) override;

  private:
    mutable std::mutex mMutex;
    std::vector<AppInfo> mReceived;
    std::map<uint32_t, size_t> mCounts;
    std::map<uint32_t, std::vector<uint8_t>> mLastRequest;
    std::map<uint32_t, uint32_t> mLastFlags;
    size_t mRejected = 0;
    std::vector<float> mTemperatures;
    std::optional<std::vector<uint8_t>> mRawReply;
    android::status_t mStatus = android::NO_ERROR;
};

// Bytes of a parcel, for comparing wire formats.
std::vector<uint8_t> parcelBytes(const android::Parcel& parcel);

}  // namespace zelktest

#endif  // ZELK_TESTS_FAKE_ZELK_SERVICE_H
