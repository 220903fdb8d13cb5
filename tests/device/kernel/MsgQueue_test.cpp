// Point-to-point message queues.

#include <atomic>
#include <cstring>

#include "platform/kernel.h"
#include "tests/support/DeviceTest.h"

namespace {

using testing_support::DeviceTest;

// Adds nothing to DeviceTest; each test below runs its body through runInProcess, and the later
// tests in this file rely on the process ending to drop the queue names they used.
class MsgQueueTest : public DeviceTest {};

// Fills MSGQUEUEOPTIONS in field order: size, flags, maximum message count, maximum message size
// and the read flag. For example, options(TRUE, 1, 8) gives a read end of a queue that holds one
// message of at most 8 bytes.
MSGQUEUEOPTIONS options(BOOL read, DWORD maxMessages = 2, DWORD maxMessage = 16, DWORD flags = 0) {
    return {sizeof(MSGQUEUEOPTIONS), flags, maxMessages, maxMessage, read};
}

TEST_F(MsgQueueTest, NamedEndsCarryMessagesInOrder) {
    runInProcess([] {
        // The writer asks for 99 messages of 99 bytes, yet the queue is expected to be full after
        // two writes, so the limits given by the end created first govern the shared queue.
        auto ro = options(TRUE), wo = options(FALSE, 99, 99);
        HANDLE reader = CreateMsgQueue(u"power", &ro);
        ASSERT_TRUE(reader);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
        // Creating by the same name opens the same queue. ERROR_ALREADY_EXISTS is set even though
        // the call succeeds, so a caller must read the error right after the call to tell the
        // cases apart.
        HANDLE writer = CreateMsgQueue(u"power", &wo);
        ASSERT_TRUE(writer);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));

        // A read handle is signalled while a message is pending, and a write handle while there is
        // room.
        EXPECT_EQ(WaitForSingleObject(reader, 0), WAIT_TIMEOUT) << "nothing waits yet";
        EXPECT_EQ(WaitForSingleObject(writer, 0), WAIT_OBJECT_0) << "room to write";
        DWORD one = 1, two = 2;
        EXPECT_TRUE(WriteMsgQueue(writer, &one, 4, 0, 0));
        // MSGQUEUE_MSGALERT travels with this one message and comes back in the flags of the read
        // that takes it; the first message carried 0.
        EXPECT_TRUE(WriteMsgQueue(writer, &two, 4, 0, MSGQUEUE_MSGALERT));
        EXPECT_EQ(WaitForSingleObject(reader, 0), WAIT_OBJECT_0);
        // A zero time-out wait only tests the state; the message is still there for the reads
        // below.
        EXPECT_EQ(WaitForSingleObject(reader, 0), WAIT_OBJECT_0) << "waiting does not read";
        EXPECT_EQ(WaitForSingleObject(writer, 0), WAIT_TIMEOUT) << "full: the first end's limit";

        // flags starts at 9 so that reading 0 afterwards proves the read wrote it rather than
        // leaving it untouched.
        DWORD got = 0, flags = 9, value = 0;
        EXPECT_TRUE(ReadMsgQueue(reader, &value, sizeof value, &got, 0, &flags));
        EXPECT_EQ(value, 1u);
        EXPECT_EQ(got, 4u);
        EXPECT_EQ(flags, 0u);
        EXPECT_TRUE(ReadMsgQueue(reader, &value, sizeof value, &got, 0, &flags));
        EXPECT_EQ(value, 2u);
        EXPECT_EQ(flags, MSGQUEUE_MSGALERT);
        EXPECT_EQ(WaitForSingleObject(reader, 0), WAIT_TIMEOUT);

        // The error is cleared first so that ERROR_ACCESS_DENIED can only have come from these
        // calls.
        SetLastError(0);
        // Each handle is one-way: reading through the write end and writing through the read end
        // both fail with ERROR_ACCESS_DENIED.
        EXPECT_FALSE(ReadMsgQueue(writer, &value, 4, &got, 0, &flags));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
        EXPECT_FALSE(WriteMsgQueue(reader, &value, 4, 0, 0));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
        EXPECT_TRUE(CloseMsgQueue(reader));
        EXPECT_TRUE(CloseMsgQueue(writer));
        // The handle is gone after the first close, so closing it again fails.
        EXPECT_FALSE(CloseMsgQueue(writer));
    });
}

TEST_F(MsgQueueTest, SizesTimeOutsAndBadArguments) {
    runInProcess([] {
        // Both ends allow one message of 8 bytes, so the second 8-byte write in the table finds
        // the queue full.
        auto ro = options(TRUE, 1, 8), wo = options(FALSE, 1, 8);
        HANDLE reader = CreateMsgQueue(nullptr, &ro);
        // OpenMsgQueue, given the current process and the read handle, gives the unnamed queue its
        // write end.
        HANDLE writer = OpenMsgQueue(GetCurrentProcess(), reader, &wo);
        ASSERT_TRUE(reader);
        ASSERT_TRUE(writer);
        char big[9] = {}, buf[8] = {}, small[2] = {};
        DWORD got = 0, flags = 0;
        struct Case {
            const char* name;
            std::function<BOOL()> call;
            // When error is 0 the call must return TRUE, and GetLastError is not checked.
            DWORD error; // 0: succeeds
        };
        // The cases run in order on one queue, so each depends on the ones before it: the 8-byte
        // write fills the queue, the short read leaves the message in place, and the read that
        // fits then takes it.
        const Case cases[] = {
            {"read of an empty queue times out",
             [&] { return ReadMsgQueue(reader, buf, 8, &got, 20, &flags); }, ERROR_TIMEOUT},
            {"message longer than cbMaxMessage",
             [&] { return WriteMsgQueue(writer, big, 9, 0, 0); }, ERROR_INSUFFICIENT_BUFFER},
            {"empty message", [&] { return WriteMsgQueue(writer, buf, 0, 0, 0); },
             ERROR_INVALID_PARAMETER},
            {"write of 8 bytes", [&] { return WriteMsgQueue(writer, buf, 8, 0, 0); }, 0},
            {"write to the full queue times out",
             [&] { return WriteMsgQueue(writer, buf, 8, 20, 0); }, ERROR_TIMEOUT},
            {"read into a short buffer keeps the message",
             [&] { return ReadMsgQueue(reader, small, 2, &got, 0, &flags); },
             ERROR_INSUFFICIENT_BUFFER},
            {"then a read that fits", [&] { return ReadMsgQueue(reader, buf, 8, &got, 0, &flags); },
             0},
            {"a handle that is no queue",
             [&] { return ReadMsgQueue(HANDLE{0x4444}, buf, 8, &got, 0, &flags); },
             ERROR_INVALID_HANDLE},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SetLastError(0);
            // Maps the case to the BOOL it expects: FALSE when an error is listed, otherwise TRUE.
            EXPECT_EQ(c.call(), c.error ? FALSE : TRUE);
            if (c.error) {
                EXPECT_EQ(GetLastError(), c.error);
            }
        }
        // got holds 8 from the read that fits; the failing bad-handle read after it is expected to
        // leave got alone.
        EXPECT_EQ(got, 8u);

        MSGQUEUEOPTIONS bad = options(TRUE);
        // A dwSize that does not match the structure is rejected with ERROR_INVALID_PARAMETER.
        bad.dwSize = 16;
        EXPECT_FALSE(CreateMsgQueue(nullptr, &bad));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        // Missing options are rejected as well.
        EXPECT_FALSE(CreateMsgQueue(nullptr, nullptr));
        // A maximum message size of 0 is also rejected.
        bad = options(TRUE, 1, 0);
        EXPECT_FALSE(CreateMsgQueue(nullptr, &bad));
    });
}

TEST_F(MsgQueueTest, BlockedReadWakesOnWriteFromAnotherThread) {
    runInProcess([] {
        // Static because the thread procedure is a captureless lambda converted to a function
        // pointer and cannot capture the handle.
        static HANDLE s_writer;
        auto ro = options(TRUE), wo = options(FALSE);
        HANDLE reader = CreateMsgQueue(nullptr, &ro);
        s_writer = OpenMsgQueue(GetCurrentProcess(), reader, &wo);
        HANDLE t = CreateThread(
            nullptr, 0,
            [](LPVOID) -> DWORD {
                // The 30 ms delay makes it likely that the read below is already blocked when the
                // write arrives, so the test checks the wake-up rather than a message that was
                // already waiting.
                Sleep(30);
                DWORD v = 0x1234;
                // The thread's exit code is the BOOL result of the write.
                return WriteMsgQueue(s_writer, &v, 4, INFINITE, 0);
            },
            nullptr, 0, nullptr);
        DWORD value = 0, got = 0, flags = 0;
        // The 5000 ms bound turns a lost wake-up into a failure instead of a hang.
        EXPECT_TRUE(ReadMsgQueue(reader, &value, 4, &got, 5000, &flags));
        EXPECT_EQ(value, 0x1234u);
        WaitForSingleObject(t, INFINITE);

        // And through a wait on the read handle, as a watcher thread does.
        HANDLE list[] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), reader};
        // The message is written before the wait, so the read handle at index 1 is already
        // signalled while the event at index 0 never is, giving WAIT_OBJECT_0 + 1.
        WriteMsgQueue(s_writer, &value, 4, 0, 0);
        EXPECT_EQ(WaitForMultipleObjects(2, list, FALSE, 1000), WAIT_OBJECT_0 + 1);
    });
}

TEST_F(MsgQueueTest, ClosingOneEnd) {
    runInProcess([] {
        auto ro = options(TRUE), wo = options(FALSE);
        DWORD v = 1, got = 0, flags = 0;

        HANDLE reader = CreateMsgQueue(u"q", &ro);
        HANDLE writer = CreateMsgQueue(u"q", &wo);
        // The message is queued before the writer closes, so the read below must still return it.
        WriteMsgQueue(writer, &v, 4, 0, 0);
        CloseMsgQueue(writer);
        EXPECT_TRUE(ReadMsgQueue(reader, &v, 4, &got, 0, &flags)) << "what was written stays";
        // With no writer left, the read with an INFINITE time-out is expected to fail at once with
        // ERROR_PIPE_NOT_CONNECTED.
        SetLastError(0);
        EXPECT_FALSE(ReadMsgQueue(reader, &v, 4, &got, INFINITE, &flags))
            << "no writer left: fails instead of waiting for ever";
        EXPECT_EQ(GetLastError(), DWORD(ERROR_PIPE_NOT_CONNECTED));
        CloseMsgQueue(reader);

        // No read end was ever created under "q2", so this writer has no reader.
        writer = CreateMsgQueue(u"q2", &wo);
        SetLastError(0);
        EXPECT_FALSE(WriteMsgQueue(writer, &v, 4, 0, 0)) << "no reader";
        EXPECT_EQ(GetLastError(), DWORD(ERROR_PIPE_NOT_CONNECTED));
        // MSGQUEUE_ALLOW_BROKEN lets a write end with no reader still accept the message.
        auto broken = options(FALSE, 2, 16, MSGQUEUE_ALLOW_BROKEN);
        HANDLE lenient = CreateMsgQueue(nullptr, &broken);
        EXPECT_TRUE(WriteMsgQueue(lenient, &v, 4, 0, 0));
    });
}

} // namespace
