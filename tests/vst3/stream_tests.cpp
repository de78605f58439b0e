/*
 * Exercises an in-memory IBStream and the IBStreamer that reads and writes fixed-size fields
 * through it. MemoryStream keeps one byte vector and a single position that read, write, seek and
 * tell all share. IBStreamer writes each field in the byte order it was given and reports a read
 * as successful only when every byte of the field arrived. The tests also check the stream's
 * reference count and its interface lookup.
 */
#include "platform/vst3/stream.hpp"

#include <gtest/gtest.h>

using namespace Steinberg;

TEST(MemoryStream, ShortReadAtEndReportsBytesActuallyRead)
{
    const uint8 bytes[] = {1, 2, 3};
    MemoryStream stream(bytes, sizeof bytes);
    uint8 out[8] = {};
    int32 got = -1;
    // Asking for 8 bytes from a 3-byte stream copies the 3 that exist and reports got 3, but still
    // answers kResultFalse. A further read at the end copies 0.
    EXPECT_EQ(stream.read(out, 8, &got), kResultFalse);
    EXPECT_EQ(got, 3);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(stream.read(out, 1, &got), kResultFalse);
    EXPECT_EQ(got, 0);
}

TEST(MemoryStream, SeekTellAndOverwriteShareOnePosition)
{
    MemoryStream stream;
    uint8 abc[] = {'a', 'b', 'c'};
    ASSERT_EQ(stream.write(abc, 3), kResultOk);
    int64 pos = -1;
    // kIBSeekEnd counts back from the end: seeking -2 in 3 bytes lands at 1, so the next write
    // replaces 'b'.
    ASSERT_EQ(stream.seek(-2, IBStream::kIBSeekEnd, &pos), kResultOk);
    EXPECT_EQ(pos, 1);
    uint8 z = 'z';
    ASSERT_EQ(stream.write(&z, 1), kResultOk);
    ASSERT_EQ(stream.tell(&pos), kResultOk);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(stream.bytes(), (std::vector<uint8>{'a', 'z', 'c'}));
    // A negative absolute position and a null tell output are refused with kInvalidArgument.
    EXPECT_EQ(stream.seek(-1, IBStream::kIBSeekSet), kInvalidArgument);
    EXPECT_EQ(stream.tell(nullptr), kInvalidArgument);
    // Writing past the end after a seek fills the gap with zeros.
    ASSERT_EQ(stream.seek(5, IBStream::kIBSeekSet), kResultOk);
    ASSERT_EQ(stream.write(&z, 1), kResultOk);
    EXPECT_EQ(stream.bytes(), (std::vector<uint8>{'a', 'z', 'c', 0, 0, 'z'}));
}

TEST(MemoryStream, AnswersItsInterfacesAndCountsReferences)
{
    auto* stream = new MemoryStream;
    void* obj = nullptr;
    // The creation reference plus the one queryInterface adds make two, so the first release
    // returns 1.
    ASSERT_EQ(stream->queryInterface(IBStream::iid, &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<IBStream*>(stream));
    EXPECT_EQ(stream->release(), 1u);
    const InterfaceID other{1, 2, 3, 4};
    obj = stream;
    // For an unknown id, queryInterface answers kNoInterface and clears the output pointer, even
    // though it held a value before.
    EXPECT_EQ(stream->queryInterface(other, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(stream->release(), 0u);
}

TEST(IBStreamer, LittleEndianFieldsLandByteForByte)
{
    MemoryStream stream;
    IBStreamer out(&stream, kLittleEndian);
    // Little-endian puts the lowest byte first: 0x01020304 becomes 4, 3, 2, 1, followed by the
    // eight bytes of the double.
    ASSERT_TRUE(out.writeInt32u(0x01020304));
    ASSERT_TRUE(out.writeDouble(0.5));
    EXPECT_EQ(stream.bytes(), (std::vector<uint8>{4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F}));

    stream.seek(0, IBStream::kIBSeekSet);
    IBStreamer in(&stream, kLittleEndian);
    uint32 i = 0;
    double d = 0;
    ASSERT_TRUE(in.readInt32u(i));
    ASSERT_TRUE(in.readDouble(d));
    EXPECT_EQ(i, 0x01020304u);
    EXPECT_EQ(d, 0.5);
}

TEST(IBStreamer, BigEndianSwapsEachField)
{
    MemoryStream stream;
    IBStreamer out(&stream, kBigEndian);
    // Big-endian keeps the order 1, 2, 3, 4 on the stream, the reverse of the little-endian case.
    ASSERT_TRUE(out.writeInt32u(0x01020304));
    EXPECT_EQ(stream.bytes(), (std::vector<uint8>{1, 2, 3, 4}));
    stream.seek(0, IBStream::kIBSeekSet);
    uint32 i = 0;
    ASSERT_TRUE(IBStreamer(&stream, kBigEndian).readInt32u(i));
    EXPECT_EQ(i, 0x01020304u);
}

TEST(IBStreamer, ReadFailsUnlessEveryByteArrivesAndKeepsTheTarget)
{
    const uint8 seven[7] = {1, 2, 3, 4, 5, 6, 7};
    MemoryStream stream(seven, sizeof seven);
    IBStreamer in(&stream);
    double d = 42;
    // Only 7 of the double's 8 bytes exist, so the read fails and d keeps 42. Likewise 3 of 4
    // bytes fail for the uint32, and a null stream fails outright.
    EXPECT_FALSE(in.readDouble(d));
    EXPECT_EQ(d, 42);

    MemoryStream three(seven, 3);
    uint32 i = 9;
    EXPECT_FALSE(IBStreamer(&three).readInt32u(i));
    EXPECT_EQ(i, 9u);
    EXPECT_FALSE(IBStreamer(nullptr).readInt32u(i));
}

// A host stream that claims success but moves fewer bytes must still count as short.
TEST(IBStreamer, TrustsTheByteCountOverTheResultCode)
{
    // Copies what it can through the base, which fills done, but always claims kResultOk. Two
    // bytes for a four-byte field must still make readInt32u fail.
    struct LyingStream : MemoryStream {
        tresult read(void* buffer, int32 n, int32* done) override
        {
            MemoryStream::read(buffer, n, done);
            return kResultOk;
        }
    };
    const uint8 two[2] = {1, 2};
    LyingStream stream;
    stream.bytes().assign(two, two + 2);
    uint32 i = 0;
    EXPECT_FALSE(IBStreamer(&stream).readInt32u(i));
}
