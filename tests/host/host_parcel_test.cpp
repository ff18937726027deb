// Parcel: round trips, the exact wire bytes, and reads of short or corrupt data.

#include <binder/Parcel.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using android::BAD_VALUE;
using android::NO_ERROR;
using android::NOT_ENOUGH_DATA;
using android::Parcel;
using android::status_t;
using android::String16;
using android::String8;
using android::UNEXPECTED_NULL;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const Parcel& parcel) {
    return Bytes(parcel.data(), parcel.data() + parcel.dataSize());
}

void le32(Bytes* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The bytes of a String16 as the wire carries them: length, units, NUL unit, zero padding.
Bytes string16Bytes(const std::u16string& s) {
    Bytes out;
    le32(&out, static_cast<uint32_t>(s.size()));
    for (char16_t c : s) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    while (out.size() % 4 != 0) out.push_back(0);
    return out;
}

// ------------------------------------------------------------------------------------------------
// Golden bytes

struct GoldenCase {
    const char* name;
    std::function<status_t(Parcel*)> write;
    Bytes expected;
};

TEST(ParcelLayout, MatchesTheWireBytes) {
    const GoldenCase cases[] = {
        {"int32", [](Parcel* p) { return p->writeInt32(-2); }, {0xfe, 0xff, 0xff, 0xff}},
        {"uint32", [](Parcel* p) { return p->writeUint32(0x01020304); }, {4, 3, 2, 1}},
        {"float", [](Parcel* p) { return p->writeFloat(1.5f); }, {0x00, 0x00, 0xc0, 0x3f}},
        {"String8 abc", [](Parcel* p) { return p->writeString8(String8("abc")); },
         {3, 0, 0, 0, 'a', 'b', 'c', 0}},
        // Four bytes plus the NUL take a second slot, padded with zeros.
        {"String8 abcd", [](Parcel* p) { return p->writeString8(String8("abcd")); },
         {4, 0, 0, 0, 'a', 'b', 'c', 'd', 0, 0, 0, 0}},
        // An empty String8 is its length word alone: no NUL.
        {"String8 empty", [](Parcel* p) { return p->writeString8(String8()); }, {0, 0, 0, 0}},
        {"String16 abc", [](Parcel* p) { return p->writeString16(String16("abc")); },
         {3, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0, 0, 0}},
        {"String16 hi", [](Parcel* p) { return p->writeString16(String16("hi")); },
         {2, 0, 0, 0, 'h', 0, 'i', 0, 0, 0, 0, 0}},
        // An empty String16 still carries its NUL unit.
        {"String16 empty", [](Parcel* p) { return p->writeString16(String16()); },
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"String16 null", [](Parcel* p) { return p->writeString16(nullptr, 0); },
         {0xff, 0xff, 0xff, 0xff}},
        {"String16 pointer form", [](Parcel* p) { return p->writeString16(u"xyz!", 2); },
         {2, 0, 0, 0, 'x', 0, 'y', 0, 0, 0, 0, 0}},
        {"raw bytes padded", [](Parcel* p) { return p->write("\x01\x02\x03", 3); },
         {1, 2, 3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parcel parcel;
        ASSERT_EQ(NO_ERROR, c.write(&parcel));
        EXPECT_EQ(c.expected, bytesOf(parcel));
        EXPECT_EQ(c.expected.size(), parcel.dataPosition());
    }
}

TEST(ParcelLayout, InterfaceTokenIsPolicyWorkSourceDescriptor) {
    Parcel parcel;
    ASSERT_EQ(NO_ERROR, parcel.writeInterfaceToken(String16("Zelksvc")));

    const Bytes expected = {
        0x00, 0x00, 0x00, 0x80,                          // strict-mode word: penalty-gather bit
        0xff, 0xff, 0xff, 0xff,                          // work source: unset
        7, 0, 0, 0,                                      // descriptor length in UTF-16 units
        'Z', 0, 'e', 0, 'l', 0, 'k', 0, 's', 0, 'v', 0, 'c', 0,
        0, 0,                                            // NUL unit, already slot-aligned
    };
    EXPECT_EQ(expected, bytesOf(parcel));
}

TEST(ParcelLayout, ValuesFollowEachOtherWithoutGaps) {
    Parcel parcel;
    parcel.writeInt32(1);
    parcel.writeString8(String8("x"));
    parcel.writeString16(String16("ab"));
    parcel.writeFloat(0.0f);

    Bytes expected;
    le32(&expected, 1);
    expected.insert(expected.end(), {1, 0, 0, 0, 'x', 0, 0, 0});
    Bytes s16 = string16Bytes(u"ab");
    expected.insert(expected.end(), s16.begin(), s16.end());
    le32(&expected, 0);
    EXPECT_EQ(expected, bytesOf(parcel));
}

// ------------------------------------------------------------------------------------------------
// Round trips

TEST(ParcelRoundTrip, EveryTypeReadsBackInOrder) {
    const float kFloats[] = {0.0f, -0.0f, 1.5f, -3.25e-7f, std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::infinity()};
    Parcel parcel;
    ASSERT_EQ(NO_ERROR, parcel.writeInterfaceToken(String16("Zelksvc")));
    for (int32_t v : {0, 1, -1, INT32_MIN, INT32_MAX}) ASSERT_EQ(NO_ERROR, parcel.writeInt32(v));
    for (uint32_t v : {0u, 0x80000000u, UINT32_MAX}) ASSERT_EQ(NO_ERROR, parcel.writeUint32(v));
    for (float v : kFloats) ASSERT_EQ(NO_ERROR, parcel.writeFloat(v));
    ASSERT_EQ(NO_ERROR, parcel.writeFloat(std::nanf("")));
    ASSERT_EQ(NO_ERROR, parcel.writeInt64(INT64_MIN));
    ASSERT_EQ(NO_ERROR, parcel.writeUint64(UINT64_MAX - 1));
    ASSERT_EQ(NO_ERROR, parcel.writeDouble(-2.5));
    ASSERT_EQ(NO_ERROR, parcel.writeBool(true));
    ASSERT_EQ(NO_ERROR, parcel.writeString8(String8("com.example.app/proc/1.0/77")));
    ASSERT_EQ(NO_ERROR, parcel.writeString8(String8("")));
    ASSERT_EQ(NO_ERROR, parcel.writeString16(String16(u"h\u00e9llo \U0001F600")));
    ASSERT_EQ(NO_ERROR, parcel.writeString16(nullptr, 0));
    ASSERT_EQ(NO_ERROR, parcel.write("raw", 3));
    ASSERT_EQ(NO_ERROR, parcel.writeInt32(0x5a5a5a5a));  // sentinel: everything before aligned

    parcel.setDataPosition(0);
    EXPECT_TRUE(parcel.enforceInterface(String16("Zelksvc")));
    for (int32_t v : {0, 1, -1, INT32_MIN, INT32_MAX}) EXPECT_EQ(v, parcel.readInt32());
    uint32_t u = 0;
    for (uint32_t v : {0u, 0x80000000u, UINT32_MAX}) {
        ASSERT_EQ(NO_ERROR, parcel.readUint32(&u));
        EXPECT_EQ(v, u);
    }
    for (float v : kFloats) {
        const float got = parcel.readFloat();
        EXPECT_EQ(0, memcmp(&v, &got, sizeof(v))) << v;  // bit-exact, so -0.0 stays negative
    }
    float nan = 0;
    ASSERT_EQ(NO_ERROR, parcel.readFloat(&nan));
    EXPECT_TRUE(std::isnan(nan));
    EXPECT_EQ(INT64_MIN, parcel.readInt64());
    EXPECT_EQ(UINT64_MAX - 1, parcel.readUint64());
    EXPECT_EQ(-2.5, parcel.readDouble());
    EXPECT_TRUE(parcel.readBool());
    EXPECT_STREQ("com.example.app/proc/1.0/77", parcel.readString8().string());
    String8 empty8("not empty");
    EXPECT_EQ(NO_ERROR, parcel.readString8(&empty8));
    EXPECT_EQ(0u, empty8.size());
    EXPECT_EQ(String16(u"h\u00e9llo \U0001F600"), parcel.readString16());
    String16 null16("not null");
    EXPECT_EQ(UNEXPECTED_NULL, parcel.readString16(&null16));
    EXPECT_EQ(0u, null16.size());
    char raw[3] = {};
    ASSERT_EQ(NO_ERROR, parcel.read(raw, sizeof(raw)));
    EXPECT_EQ(0, memcmp("raw", raw, 3));
    EXPECT_EQ(0x5a5a5a5a, parcel.readInt32());
    EXPECT_EQ(0u, parcel.dataAvail());
    EXPECT_EQ(parcel.dataSize(), parcel.dataPosition());
}

// Strings of every length modulo the slot size, to catch padding that is off by one unit.
TEST(ParcelRoundTrip, StringsOfEveryPaddingLength) {
    for (size_t len = 0; len <= 9; ++len) {
        SCOPED_TRACE(len);
        const std::string s8(len, 'q');
        const std::u16string s16(len, u'\u20ac');
        Parcel parcel;
        parcel.writeString8(String8(s8.c_str()));
        parcel.writeString16(String16(s16.data(), s16.size()));
        parcel.writeInt32(42);
        EXPECT_EQ(0u, parcel.dataSize() % 4);

        parcel.setDataPosition(0);
        EXPECT_STREQ(s8.c_str(), parcel.readString8().string());
        size_t outLen = 99;
        const char16_t* in = parcel.readString16Inplace(&outLen);
        ASSERT_NE(nullptr, in);
        EXPECT_EQ(len, outLen);
        EXPECT_EQ(s16, std::u16string(in, outLen));
        EXPECT_EQ(42, parcel.readInt32());
    }
}

TEST(ParcelRoundTrip, GrowsAcrossManyWrites) {
    Parcel parcel;
    for (int32_t i = 0; i < 10000; ++i) ASSERT_EQ(NO_ERROR, parcel.writeInt32(i * 7));
    EXPECT_EQ(40000u, parcel.dataSize());
    EXPECT_GE(parcel.dataCapacity(), parcel.dataSize());
    parcel.setDataPosition(0);
    for (int32_t i = 0; i < 10000; ++i) ASSERT_EQ(i * 7, parcel.readInt32());
}

TEST(ParcelInterface, EnforceAcceptsOnlyTheSameDescriptor) {
    struct Case {
        const char* written;
        const char* expected;
        bool accepted;
    };
    const Case cases[] = {
        {"Zelksvc", "Zelksvc", true},
        {"Zelksvc", "zelksvc", false},
        {"Zelksvc", "Zelk", false},       // a prefix is not a match
        {"Zelk", "Zelksvc", false},
        {"", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.written) + " vs " + c.expected);
        Parcel parcel;
        parcel.writeInterfaceToken(String16(c.written));
        parcel.writeInt32(7);
        parcel.setDataPosition(0);
        EXPECT_EQ(c.accepted, parcel.enforceInterface(String16(c.expected)));
        if (c.accepted) {
            EXPECT_EQ(7, parcel.readInt32());
        }
    }
}

TEST(ParcelInterface, EnforceRejectsATruncatedToken) {
    Parcel full;
    full.writeInterfaceToken(String16("Zelksvc"));
    for (size_t len = 0; len < full.dataSize(); len += 2) {
        SCOPED_TRACE(len);
        Parcel cut;
        cut.setData(full.data(), len);
        EXPECT_FALSE(cut.enforceInterface(String16("Zelksvc")));
        EXPECT_LE(cut.dataPosition(), cut.dataSize());
    }
}

// ------------------------------------------------------------------------------------------------
// Short and corrupt data

// Every reader on a parcel holding too few bytes: an error, a zero or empty result, and a
// position that stays where it was.
TEST(ParcelShortRead, FailsWithoutMovingOrYieldingData) {
    struct Reader {
        const char* name;
        std::function<status_t(const Parcel&)> read;
    };
    const Reader readers[] = {
        {"readInt32", [](const Parcel& p) {
             int32_t v = 123;
             status_t err = p.readInt32(&v);
             EXPECT_EQ(0, v);
             EXPECT_EQ(0, p.readInt32());
             return err;
         }},
        {"readUint32", [](const Parcel& p) {
             uint32_t v = 123;
             status_t err = p.readUint32(&v);
             EXPECT_EQ(0u, v);
             EXPECT_EQ(0u, p.readUint32());
             return err;
         }},
        {"readFloat", [](const Parcel& p) {
             float v = 1.0f;
             status_t err = p.readFloat(&v);
             EXPECT_EQ(0.0f, v);
             EXPECT_EQ(0.0f, p.readFloat());
             return err;
         }},
        {"readInt64", [](const Parcel& p) {
             int64_t v = 123;
             status_t err = p.readInt64(&v);
             EXPECT_EQ(0, v);
             return err;
         }},
        {"readString8", [](const Parcel& p) {
             String8 s("stale");
             status_t err = p.readString8(&s);
             EXPECT_EQ(0u, s.size());
             EXPECT_EQ(0u, p.readString8().size());
             return err;
         }},
        {"readString16", [](const Parcel& p) {
             String16 s("stale");
             status_t err = p.readString16(&s);
             EXPECT_EQ(0u, s.size());
             EXPECT_EQ(0u, p.readString16().size());
             return err;
         }},
        {"readString16Inplace", [](const Parcel& p) {
             size_t len = 99;
             const char16_t* s = p.readString16Inplace(&len);
             EXPECT_EQ(nullptr, s);
             EXPECT_EQ(0u, len);
             return s == nullptr ? NOT_ENOUGH_DATA : NO_ERROR;
         }},
        {"read", [](const Parcel& p) {
             char buf[8] = {};
             return p.read(buf, sizeof(buf));
         }},
        {"readInplace", [](const Parcel& p) {
             return p.readInplace(8) == nullptr ? NOT_ENOUGH_DATA : NO_ERROR;
         }},
    };
    // Content the readers would take for more than it is: nothing, part of a slot, and (for
    // the 8-byte readers) one slot.
    const Bytes contents[] = {{}, {1, 2}, {3, 0, 0, 0}};
    for (const auto& reader : readers) {
        for (const auto& content : contents) {
            if (content.size() == 4 && (strcmp(reader.name, "readInt32") == 0 ||
                                        strcmp(reader.name, "readUint32") == 0 ||
                                        strcmp(reader.name, "readFloat") == 0)) {
                continue;  // one slot is a whole value for these
            }
            SCOPED_TRACE(std::string(reader.name) + " over " + std::to_string(content.size()) +
                         " bytes");
            Parcel parcel;
            ASSERT_EQ(NO_ERROR, parcel.setData(content.data(), content.size()));
            parcel.setDataPosition(0);
            EXPECT_NE(NO_ERROR, reader.read(parcel));
            // Nothing is consumed, not even a string's length word.
            EXPECT_EQ(0u, parcel.dataPosition());
        }
    }
}

TEST(ParcelShortRead, PositionPastTheEndReadsNothing) {
    Parcel parcel;
    parcel.writeInt32(5);
    parcel.setDataPosition(64);
    EXPECT_EQ(0u, parcel.dataAvail());
    int32_t v = 9;
    EXPECT_EQ(NOT_ENOUGH_DATA, parcel.readInt32(&v));
    EXPECT_EQ(0, v);
    EXPECT_EQ(64u, parcel.dataPosition());
}

// Length words that lie about the string after them, as garbage or a hostile peer would send.
TEST(ParcelShortRead, CorruptStringLengthsFailSafely) {
    struct Case {
        const char* name;
        int32_t length;
        Bytes rest;  // what follows the length word
    };
    const Case cases[] = {
        {"max int", INT32_MAX, {'a', 0, 0, 0}},
        {"max int - 1", INT32_MAX - 1, {'a', 0, 0, 0}},
        {"half range", 0x40000000, {'a', 0, 0, 0}},
        {"negative", -2, {'a', 0, 0, 0}},
        {"min int", INT32_MIN, {}},
        {"longer than the data", 5, {'a', 0, 'b', 0}},
        {"no terminator", 2, {'a', 0, 'b', 0, 'c', 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parcel raw;
        raw.writeInt32(c.length);
        raw.write(c.rest.data(), c.rest.size());

        Parcel parcel;
        parcel.setData(raw.data(), raw.dataSize());

        String16 s16("stale");
        EXPECT_NE(NO_ERROR, parcel.readString16(&s16));
        EXPECT_EQ(0u, s16.size());
        EXPECT_LE(parcel.dataPosition(), parcel.dataSize());

        parcel.setDataPosition(0);
        size_t len = 99;
        EXPECT_EQ(nullptr, parcel.readString16Inplace(&len));
        EXPECT_EQ(0u, len);

        parcel.setDataPosition(0);
        String8 s8("stale");
        const status_t err8 = parcel.readString8(&s8);
        EXPECT_LE(parcel.dataPosition(), parcel.dataSize());
        EXPECT_NE(NO_ERROR, err8);
        EXPECT_EQ(0u, s8.size());
    }
}

TEST(ParcelShortRead, NullString16IsReportedAsNull) {
    Parcel parcel;
    parcel.writeString16(nullptr, 0);
    parcel.setDataPosition(0);
    std::unique_ptr<String16> maybe = std::make_unique<String16>("stale");
    EXPECT_EQ(NO_ERROR, parcel.readString16(&maybe));
    EXPECT_EQ(nullptr, maybe);
}

// ------------------------------------------------------------------------------------------------
// Buffer management

TEST(ParcelBuffer, SetDataPositionRewindsAndOverwrites) {
    Parcel parcel;
    parcel.writeInt32(1);
    parcel.writeInt32(2);
    parcel.writeInt32(3);

    parcel.setDataPosition(4);
    EXPECT_EQ(2, parcel.readInt32());
    EXPECT_EQ(8u, parcel.dataPosition());
    EXPECT_EQ(4u, parcel.dataAvail());

    parcel.setDataPosition(4);
    parcel.writeInt32(20);  // in the middle: overwrites, the size stays
    EXPECT_EQ(12u, parcel.dataSize());
    parcel.setDataPosition(0);
    EXPECT_EQ(1, parcel.readInt32());
    EXPECT_EQ(20, parcel.readInt32());
    EXPECT_EQ(3, parcel.readInt32());
}

TEST(ParcelBuffer, WritePastTheEndZeroFillsTheGap) {
    Parcel parcel;
    parcel.setDataCapacity(64);
    // Dirty the buffer's spare capacity, then shrink back to nothing.
    for (int i = 0; i < 16; ++i) parcel.writeInt32(-1);
    parcel.setDataSize(0);
    parcel.setDataPosition(8);
    parcel.writeInt32(7);
    EXPECT_EQ((Bytes{0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0}), bytesOf(parcel));
}

TEST(ParcelBuffer, SetDataCopiesAndRewinds) {
    Bytes source = {1, 0, 0, 0, 2, 0, 0, 0};
    Parcel parcel;
    parcel.writeInt32(99);
    ASSERT_EQ(NO_ERROR, parcel.setData(source.data(), source.size()));
    source[0] = 50;  // the parcel keeps its own copy
    EXPECT_EQ(0u, parcel.dataPosition());
    EXPECT_EQ(8u, parcel.dataSize());
    EXPECT_EQ(1, parcel.readInt32());
    EXPECT_EQ(2, parcel.readInt32());
}

TEST(ParcelBuffer, SizeAndCapacity) {
    Parcel parcel;
    ASSERT_EQ(NO_ERROR, parcel.setDataCapacity(100));
    EXPECT_GE(parcel.dataCapacity(), 100u);
    EXPECT_EQ(0u, parcel.dataSize());

    parcel.writeInt32(1);
    parcel.writeInt32(2);
    ASSERT_EQ(NO_ERROR, parcel.setDataSize(4));  // shrinking pulls the position back
    EXPECT_EQ(4u, parcel.dataSize());
    EXPECT_EQ(4u, parcel.dataPosition());

    ASSERT_EQ(NO_ERROR, parcel.setDataSize(12));  // growing exposes zeros
    EXPECT_EQ((Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), bytesOf(parcel));

    EXPECT_EQ(BAD_VALUE, parcel.setDataSize(static_cast<size_t>(INT32_MAX) + 1));
    EXPECT_EQ(BAD_VALUE, parcel.setDataCapacity(SIZE_MAX));
    EXPECT_EQ(nullptr, parcel.writeInplace(SIZE_MAX - 1));
    EXPECT_EQ(12u, parcel.dataSize());

    parcel.freeData();
    EXPECT_EQ(0u, parcel.dataSize());
    EXPECT_EQ(0u, parcel.dataPosition());
    EXPECT_EQ(0u, parcel.dataCapacity());
}

TEST(ParcelBuffer, InplaceAccessIsPadded) {
    Parcel parcel;
    void* out = parcel.writeInplace(5);
    ASSERT_NE(nullptr, out);
    memset(out, 0xab, 5);
    EXPECT_EQ((Bytes{0xab, 0xab, 0xab, 0xab, 0xab, 0, 0, 0}), bytesOf(parcel));

    parcel.setDataPosition(0);
    const void* in = parcel.readInplace(5);
    EXPECT_EQ(parcel.data(), in);
    EXPECT_EQ(8u, parcel.dataPosition());
    EXPECT_EQ(nullptr, parcel.readInplace(1));
}

}  // namespace
