#define LOG_TAG "zelksvc-service"

#include "ZelkService.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <binder/Parcel.h>
#include <log/log.h>
#include <utils/String8.h>

#include "VisibleText.h"

using android::Parcel;
using android::status_t;
using android::String8;

namespace {

// The request's bytes as they crossed the driver, for the record.
std::string hexOf(const Parcel& data) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(data.dataSize() * 2);
    const uint8_t* bytes = data.data();
    for (size_t i = 0; i < data.dataSize(); ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0xf];
    }
    return hex;
}

}  // namespace

// The call as zelksvc-conformance names what it sent, so that the two compare line for line.
// Every byte of both strings is shown, an embedded NUL and bytes past it too.
std::string setAppInfoText(unsigned int pid, const String8& pkg_name, const String8& ver) {
    const auto quoted = [](const String8& text) {
        return "\"" + visibleText(std::string(text.c_str(), text.size())) + "\"";
    };
    return "setAppInfo(" + std::to_string(pid) + ", " + quoted(pkg_name) + ", " + quoted(ver) +
           ")";
}

thread_local std::string ZelkService::tRequestHex;

ZelkService::ZelkService(FILE* out, ZelkServiceOptions options)
    : mOut(out), mOptions(std::move(options)) {
    if (!mOptions.recordPath.empty()) {
        mRecordFd = open(mOptions.recordPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                         0644);
        if (mRecordFd < 0) ALOGE("cannot open record %s", mOptions.recordPath.c_str());
    }
}

ZelkService::~ZelkService() {
    if (mRecordFd >= 0) close(mRecordFd);
}

status_t ZelkService::onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                                 uint32_t flags) {
    if (mOptions.delayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(mOptions.delayMs));
    }
    if (code == SET_APP_INFO && mRecordFd >= 0) tRequestHex = hexOf(data);
    const status_t status = code == GET_TEMPERATURE_VALUES && hostileReply()
                                    ? writeHostileReply(data, reply)
                                    : BnZelksvc::onTransact(code, data, reply, flags);
    if (status != android::NO_ERROR) {
        std::lock_guard<std::mutex> lock(mLock);
        fprintf(mOut, "[zelksvc] transaction %u refused: status %d\n", code, status);
        fflush(mOut);
    }
    return status;
}

bool ZelkService::hostileReply() const {
    return mOptions.replyCount.has_value() || mOptions.replyCut > 0;
}

// The normal reply, then the count overwritten and the tail cut off as the options say.
status_t ZelkService::writeHostileReply(const Parcel& data, Parcel* reply) {
    const status_t status = BnZelksvc::onTransact(GET_TEMPERATURE_VALUES, data, reply, 0);
    if (status != android::NO_ERROR) return status;
    if (mOptions.replyCount) {
        reply->setDataPosition(0);
        reply->writeInt32(*mOptions.replyCount);
    }
    const size_t size = reply->dataSize();
    reply->setDataSize(size - std::min(size, mOptions.replyCut));
    reply->setDataPosition(0);
    return android::NO_ERROR;
}

void ZelkService::setAppInfo(unsigned int pid, String8 pkg_name, String8 ver) {
    if (mOptions.dieOnSetAppInfo) _exit(3);
    if (mOptions.quiet && mRecordFd < 0) return;
    std::lock_guard<std::mutex> lock(mLock);
    if (!mOptions.quiet) {
        fprintf(mOut, "[zelksvc] %s\n", setAppInfoText(pid, pkg_name, ver).c_str());
        fflush(mOut);
    }
    if (mRecordFd < 0) return;
    // One line per hint, written whole with one write() so concurrent binder threads never
    // interleave, and synced before the reply goes out.
    const std::string line = "pid=" + std::to_string(static_cast<int>(pid)) + " pkg_name=" +
                             pkg_name.c_str() + " ver=" + ver.c_str() + " bytes=" + tRequestHex +
                             "\n";
    if (write(mRecordFd, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
        fdatasync(mRecordFd) != 0) {
        ALOGE("cannot record a hint in %s", mOptions.recordPath.c_str());
    }
}

std::vector<float> ZelkService::getTemperatureValues() {
    if (mOptions.quiet) return mOptions.temperatures;
    std::lock_guard<std::mutex> lock(mLock);
    fprintf(mOut, "[zelksvc] getTemperatureValues: serving %zu values\n",
            mOptions.temperatures.size());
    fflush(mOut);
    return mOptions.temperatures;
}
