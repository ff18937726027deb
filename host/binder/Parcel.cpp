/*
 * Parcel for the host: a growable byte buffer with the device's wire layout.
 *
 * Every value takes a whole number of 32-bit little-endian slots; the bytes that pad a value to
 * its slot are zero, so two parcels with the same content compare equal byte for byte.
 * Binder objects and file descriptors are not supported: there is no driver to carry them.
 *
 * Reads never touch memory outside [data(), data() + dataSize()). A read that does not fit
 * fails with NOT_ENOUGH_DATA (BAD_VALUE for malformed lengths), yields 0 or an empty string,
 * and leaves the position where it was.
 */

#define LOG_TAG "HostParcel"

#include <binder/IPCThreadState.h>
#include <binder/Parcel.h>
#include <hostbinder/WireFormat.h>
#include <log/log.h>
#include <utils/String8.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the parcel wire layout is little-endian and values are copied as they are");
static_assert(android::host::kUnsetWorkSource == android::IPCThreadState::kUnsetWorkSource);

namespace android {

namespace {

// Larger sizes most likely come from a negative int converted to size_t; the device rejects
// them too.
constexpr size_t kMaxParcelSize = INT32_MAX;

// Rounds len up to a whole number of 32-bit slots; false when it is out of range.
bool padSize(size_t len, size_t* padded) {
    if (len > kMaxParcelSize) return false;
    *padded = (len + 3) & ~static_cast<size_t>(3);
    return true;
}

// Reads `units` units of `unitSize` bytes and the zero unit after them, in place: the text of a
// String8 or a String16. On failure the position goes back to `start`, the string's length word.
status_t readTerminatedInplace(const Parcel& parcel, size_t start, size_t units, size_t unitSize,
                               const void** out) {
    static constexpr char16_t kZeroUnit = 0;
    const auto* text = static_cast<const uint8_t*>(parcel.readInplace((units + 1) * unitSize));
    status_t err = NO_ERROR;
    if (text == nullptr) {
        err = NOT_ENOUGH_DATA;
    } else if (memcmp(text + units * unitSize, &kZeroUnit, unitSize) != 0) {
        err = BAD_VALUE;
    }
    if (err != NO_ERROR) {
        parcel.setDataPosition(start);
        return err;
    }
    *out = text;
    return NO_ERROR;
}

// Reads a String16's length word and its units in place. Shared by readString16Inplace(),
// which can only answer null, and readString16(), which reports why.
status_t readString16Raw(const Parcel& parcel, const char16_t** out, size_t* outLen) {
    *out = nullptr;
    *outLen = 0;
    const size_t start = parcel.dataPosition();
    int32_t len = 0;
    status_t err = parcel.readInt32(&len);
    if (err != NO_ERROR) return err;
    if (len == host::kNullStringLength) return UNEXPECTED_NULL;
    // The bound keeps (len + 1) * sizeof(char16_t) inside size_t and int32 alike.
    if (len < 0 || static_cast<size_t>(len) >= kMaxParcelSize / sizeof(char16_t)) {
        parcel.setDataPosition(start);
        return BAD_VALUE;
    }
    const void* text = nullptr;
    err = readTerminatedInplace(parcel, start, static_cast<size_t>(len), sizeof(char16_t), &text);
    if (err != NO_ERROR) return err;
    *out = static_cast<const char16_t*>(text);
    *outLen = static_cast<size_t>(len);
    return NO_ERROR;
}

}  // namespace

Parcel::Parcel() {
    initState();
}

Parcel::~Parcel() {
    freeDataNoInit();
}

void Parcel::initState() {
    mError = NO_ERROR;
    mData = nullptr;
    mDataSize = 0;
    mDataCapacity = 0;
    mDataPos = 0;
    mObjects = nullptr;
    mObjectsSize = 0;
    mObjectsCapacity = 0;
    mNextObjectHint = 0;
    mObjectsSorted = false;
    mRequestHeaderPresent = false;
    mWorkSourceRequestHeaderPosition = 0;
    mFdsKnown = true;
    mHasFds = false;
    mAllowFds = true;
    mOwner = nullptr;
    mOwnerCookie = nullptr;
}

void Parcel::freeDataNoInit() {
    free(mData);
    free(mObjects);
}

void Parcel::freeData() {
    freeDataNoInit();
    initState();
}

const uint8_t* Parcel::data() const {
    return mData;
}

size_t Parcel::dataSize() const {
    return mDataSize;
}

size_t Parcel::dataAvail() const {
    return mDataPos < mDataSize ? mDataSize - mDataPos : 0;
}

size_t Parcel::dataPosition() const {
    return mDataPos;
}

size_t Parcel::dataCapacity() const {
    return mDataCapacity;
}

void Parcel::setDataPosition(size_t pos) const {
    // A position past the data is allowed: reads there fail, writes fill the gap with zeros.
    LOG_ALWAYS_FATAL_IF(pos > kMaxParcelSize, "Parcel::setDataPosition(%zu) is out of range", pos);
    mDataPos = pos;
}

// Makes the buffer hold at least `desired` bytes; shrinks the data when it is smaller.
status_t Parcel::continueWrite(size_t desired) {
    if (desired > kMaxParcelSize) return BAD_VALUE;
    if (desired > mDataCapacity) {
        auto* data = static_cast<uint8_t*>(realloc(mData, desired));
        if (data == nullptr) {
            mError = NO_MEMORY;
            return NO_MEMORY;
        }
        mData = data;
        mDataCapacity = desired;
    }
    if (desired < mDataSize) mDataSize = desired;
    if (mDataPos > mDataSize) mDataPos = mDataSize;
    return NO_ERROR;
}

status_t Parcel::setDataCapacity(size_t size) {
    if (size > kMaxParcelSize) return BAD_VALUE;
    if (size <= mDataCapacity) return NO_ERROR;
    return continueWrite(size);
}

status_t Parcel::setDataSize(size_t size) {
    if (size > kMaxParcelSize) return BAD_VALUE;
    if (size > mDataCapacity) {
        status_t err = continueWrite(size);
        if (err != NO_ERROR) return err;
    }
    if (size > mDataSize) memset(mData + mDataSize, 0, size - mDataSize);
    mDataSize = size;
    if (mDataPos > mDataSize) mDataPos = mDataSize;
    return NO_ERROR;
}

status_t Parcel::setData(const uint8_t* buffer, size_t len) {
    if (len > kMaxParcelSize) return BAD_VALUE;
    if (len > 0 && buffer == nullptr) return BAD_VALUE;
    freeData();
    status_t err = continueWrite(len);
    if (err != NO_ERROR) return err;
    if (len > 0) memcpy(mData, buffer, len);
    mDataSize = len;
    return NO_ERROR;
}

status_t Parcel::errorCheck() const {
    return mError;
}

void Parcel::setError(status_t err) {
    mError = err;
}

// Grows the buffer for `len` more bytes at the current position, by half again as much so that
// a run of small writes reallocates rarely.
status_t Parcel::growData(size_t len) {
    if (len > kMaxParcelSize || mDataPos > kMaxParcelSize - len) return BAD_VALUE;
    const size_t needed = mDataPos + len;
    size_t capacity = needed + needed / 2;
    if (capacity > kMaxParcelSize) capacity = kMaxParcelSize;
    if (capacity < 16) capacity = 16;
    return continueWrite(capacity);
}

status_t Parcel::finishWrite(size_t len) {
    mDataPos += len;
    if (mDataPos > mDataSize) mDataSize = mDataPos;
    return NO_ERROR;
}

void* Parcel::writeInplace(size_t len) {
    size_t padded;
    if (!padSize(len, &padded) || mDataPos > kMaxParcelSize - padded) return nullptr;
    if (mDataPos + padded > mDataCapacity && growData(padded) != NO_ERROR) return nullptr;
    // A write past the data (after setDataPosition) leaves no uninitialized gap behind it.
    if (mDataPos > mDataSize) memset(mData + mDataSize, 0, mDataPos - mDataSize);
    uint8_t* out = mData + mDataPos;
    memset(out + len, 0, padded - len);
    finishWrite(padded);
    return out;
}

status_t Parcel::write(const void* data, size_t len) {
    if (len > kMaxParcelSize) return BAD_VALUE;
    if (len == 0) return NO_ERROR;
    void* out = writeInplace(len);
    if (out == nullptr) return mError == NO_MEMORY ? NO_MEMORY : BAD_VALUE;
    memcpy(out, data, len);
    return NO_ERROR;
}

template <class T>
status_t Parcel::writeAligned(T val) {
    static_assert(sizeof(T) % 4 == 0, "values must fill whole slots");
    return write(&val, sizeof(val));
}

status_t Parcel::writeInt32(int32_t val) {
    return writeAligned(val);
}

status_t Parcel::writeUint32(uint32_t val) {
    return writeAligned(val);
}

status_t Parcel::writeInt64(int64_t val) {
    return writeAligned(val);
}

status_t Parcel::writeUint64(uint64_t val) {
    return writeAligned(val);
}

status_t Parcel::writeFloat(float val) {
    return writeAligned(val);
}

status_t Parcel::writeDouble(double val) {
    return writeAligned(val);
}

status_t Parcel::writeBool(bool val) {
    return writeInt32(val ? 1 : 0);
}

// An empty String8 is its length word alone; otherwise the bytes follow with a NUL.
status_t Parcel::writeString8(const String8& str) {
    const size_t len = str.bytes();
    if (len >= kMaxParcelSize) return BAD_VALUE;
    status_t err = writeInt32(static_cast<int32_t>(len));
    if (err == NO_ERROR && len > 0) err = write(str.string(), len + 1);
    return err;
}

status_t Parcel::writeString16(const String16& str) {
    return writeString16(str.string(), str.size());
}

status_t Parcel::writeString16(const std::unique_ptr<String16>& str) {
    if (str == nullptr) return writeInt32(host::kNullStringLength);
    return writeString16(*str);
}

// Length in UTF-16 units, the units, a NUL unit; null is the length -1 alone.
status_t Parcel::writeString16(const char16_t* str, size_t len) {
    if (str == nullptr) return writeInt32(host::kNullStringLength);
    if (len >= kMaxParcelSize / sizeof(char16_t)) return BAD_VALUE;
    status_t err = writeInt32(static_cast<int32_t>(len));
    if (err != NO_ERROR) return err;
    const size_t bytes = len * sizeof(char16_t);
    auto* out = static_cast<uint8_t*>(writeInplace(bytes + sizeof(char16_t)));
    if (out == nullptr) return NO_MEMORY;
    memcpy(out, str, bytes);
    memset(out + bytes, 0, sizeof(char16_t));
    return NO_ERROR;
}

// Strict-mode word, work-source word, descriptor.
status_t Parcel::writeInterfaceToken(const String16& interface) {
    status_t err = writeInt32(host::kStrictModeHeader);
    if (err != NO_ERROR) return err;
    mWorkSourceRequestHeaderPosition = dataPosition();
    mRequestHeaderPresent = true;
    err = writeInt32(host::kUnsetWorkSource);
    if (err != NO_ERROR) return err;
    return writeString16(interface);
}

// The host keeps no thread state, so the policy and work-source words are read and dropped.
bool Parcel::enforceInterface(const String16& interface, IPCThreadState* /*threadState*/) const {
    int32_t strictPolicy = 0;
    int32_t workSource = 0;
    if (readInt32(&strictPolicy) != NO_ERROR || readInt32(&workSource) != NO_ERROR) {
        ALOGW("enforceInterface: no interface token");
        return false;
    }
    size_t len = 0;
    const char16_t* str = readString16Inplace(&len);
    if (str != nullptr && len == interface.size() &&
        memcmp(str, interface.string(), len * sizeof(char16_t)) == 0) {
        return true;
    }
    ALOGW("enforceInterface: expected '%s', read '%s'", String8(interface).string(),
          str != nullptr ? String8(str, len).string() : "(none)");
    return false;
}

bool Parcel::checkInterface(IBinder* binder) const {
    return binder != nullptr && enforceInterface(binder->getInterfaceDescriptor());
}

const void* Parcel::readInplace(size_t len) const {
    size_t padded;
    if (!padSize(len, &padded)) return nullptr;
    if (mDataPos > mDataSize || padded > mDataSize - mDataPos || mData == nullptr) return nullptr;
    const void* data = mData + mDataPos;
    mDataPos += padded;
    return data;
}

status_t Parcel::read(void* outData, size_t len) const {
    if (len > kMaxParcelSize) return BAD_VALUE;
    if (len == 0) return NO_ERROR;
    const void* data = readInplace(len);
    if (data == nullptr) return NOT_ENOUGH_DATA;
    memcpy(outData, data, len);
    return NO_ERROR;
}

template <class T>
status_t Parcel::readAligned(T* pArg) const {
    static_assert(sizeof(T) % 4 == 0, "values must fill whole slots");
    status_t err = read(pArg, sizeof(T));
    if (err != NO_ERROR) *pArg = T();
    return err;
}

template <class T>
T Parcel::readAligned() const {
    T val;
    readAligned(&val);
    return val;
}

int32_t Parcel::readInt32() const {
    return readAligned<int32_t>();
}

status_t Parcel::readInt32(int32_t* pArg) const {
    return readAligned(pArg);
}

uint32_t Parcel::readUint32() const {
    return readAligned<uint32_t>();
}

status_t Parcel::readUint32(uint32_t* pArg) const {
    return readAligned(pArg);
}

int64_t Parcel::readInt64() const {
    return readAligned<int64_t>();
}

status_t Parcel::readInt64(int64_t* pArg) const {
    return readAligned(pArg);
}

uint64_t Parcel::readUint64() const {
    return readAligned<uint64_t>();
}

status_t Parcel::readUint64(uint64_t* pArg) const {
    return readAligned(pArg);
}

float Parcel::readFloat() const {
    return readAligned<float>();
}

status_t Parcel::readFloat(float* pArg) const {
    return readAligned(pArg);
}

double Parcel::readDouble() const {
    return readAligned<double>();
}

status_t Parcel::readDouble(double* pArg) const {
    return readAligned(pArg);
}

bool Parcel::readBool() const {
    return readInt32() != 0;
}

status_t Parcel::readBool(bool* pArg) const {
    int32_t val = 0;
    status_t err = readInt32(&val);
    *pArg = val != 0;
    return err;
}

String8 Parcel::readString8() const {
    String8 str;
    readString8(&str);
    return str;
}

status_t Parcel::readString8(String8* pArg) const {
    *pArg = String8();
    const size_t start = dataPosition();
    int32_t len = 0;
    status_t err = readInt32(&len);
    if (err != NO_ERROR) return err;
    if (len == 0) return NO_ERROR;
    if (len < 0 || len == INT32_MAX) {
        setDataPosition(start);
        return BAD_VALUE;
    }
    const void* text = nullptr;
    err = readTerminatedInplace(*this, start, static_cast<size_t>(len), sizeof(char), &text);
    if (err != NO_ERROR) return err;
    return pArg->setTo(static_cast<const char*>(text), static_cast<size_t>(len));
}

String16 Parcel::readString16() const {
    String16 str;
    readString16(&str);
    return str;
}

status_t Parcel::readString16(String16* pArg) const {
    const char16_t* str = nullptr;
    size_t len = 0;
    status_t err = readString16Raw(*this, &str, &len);
    if (err != NO_ERROR) {
        *pArg = String16();
        return err;
    }
    return pArg->setTo(str, len);
}

status_t Parcel::readString16(std::unique_ptr<String16>* pArg) const {
    const char16_t* str = nullptr;
    size_t len = 0;
    status_t err = readString16Raw(*this, &str, &len);
    if (err == UNEXPECTED_NULL) {
        pArg->reset();
        return NO_ERROR;
    }
    if (err != NO_ERROR) {
        pArg->reset();
        return err;
    }
    *pArg = std::make_unique<String16>(str, len);
    return NO_ERROR;
}

const char16_t* Parcel::readString16Inplace(size_t* outLen) const {
    const char16_t* str = nullptr;
    readString16Raw(*this, &str, outLen);
    return str;
}

}  // namespace android
