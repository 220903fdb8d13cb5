// Power notifications and what a resume does to the LCD controller.

#include <cstring>
#include <vector>

#include "device/display/Display.h"
#include "device/display/LcdController.h"
#include "device/display/PowerManager.h"
#include "platform/display.h"
#include "platform/errors.h"
#include "platform/kernel.h"
#include "tests/support/DeviceTest.h"

namespace {

using device::LcdController;
using testing_support::DeviceTest;

// The queue a program makes for power notifications.
HANDLE makeQueue() {
    // Size, flags, at most 8 messages of at most 32 bytes each, and read access, so the handle is
    // the read end that RequestPowerNotifications accepts.
    MSGQUEUEOPTIONS options{sizeof(MSGQUEUEOPTIONS), 0, 8, 32, TRUE};
    return CreateMsgQueue(nullptr, &options);
}

// Every notification waiting in the queue, as {Message, Flags, Length, bytes read}.
std::vector<std::array<DWORD, 4>> drain(HANDLE queue) {
    std::vector<std::array<DWORD, 4>> got;
    for (;;) {
        POWER_BROADCAST record;
        // Filling with 0xCC first makes any byte the queue did not write show up in the checks
        // below.
        std::memset(&record, 0xCC, sizeof record);
        DWORD read = 0, flags = 0;
        // A zero timeout makes ReadMsgQueue fail at once on an empty queue, which ends the loop.
        if (!ReadMsgQueue(queue, &record, sizeof record, &read, 0, &flags))
            return got;
        // The 16 bytes read are three DWORD header fields plus Length's 4 bytes of state
        // characters, and these characters must be zero.
        EXPECT_EQ(record.SystemPowerState[0], 0);
        EXPECT_EQ(record.SystemPowerState[1], 0);
        got.push_back({record.Message, record.Flags, record.Length, read});
    }
}

class PowerTest : public DeviceTest {
protected:
    // Shortcut to the device's power manager for every test in the fixture.
    device::PowerManager& power() { return dev().power(); }
};

TEST_F(PowerTest, TransitionsReachTheQueuesThatAskedForThem) {
    runInProcess([&] {
        HANDLE transitions = makeQueue();
        HANDLE resumes = makeQueue();
        HANDLE all = makeQueue();
        // Each registration filters by its mask: transitions only, resumes only, or every kind
        // with POWER_NOTIFY_ALL.
        HANDLE a = RequestPowerNotifications(transitions, PBT_TRANSITION);
        HANDLE b = RequestPowerNotifications(resumes, PBT_RESUME);
        HANDLE c = RequestPowerNotifications(all, POWER_NOTIFY_ALL);
        ASSERT_TRUE(a && b && c);

        EXPECT_TRUE(power().suspend());
        // suspend and resume return false when already in the target state, and the drained
        // records show such calls queue nothing.
        EXPECT_FALSE(power().suspend()) << "already suspended";
        EXPECT_TRUE(power().resume());
        EXPECT_FALSE(power().resume()) << "already on";

        using Records = std::vector<std::array<DWORD, 4>>;
        EXPECT_EQ(drain(transitions), (Records{{PBT_TRANSITION, POWER_STATE_SUSPEND, 4, 16},
                                               {PBT_TRANSITION, POWER_STATE_ON, 4, 16}}));
        EXPECT_EQ(drain(resumes), (Records{{PBT_RESUME, 0, 4, 16}}));
        // The full queue shows the order: the suspend transition, then on resume the PBT_RESUME
        // record before the transition to POWER_STATE_ON.
        EXPECT_EQ(drain(all), (Records{{PBT_TRANSITION, POWER_STATE_SUSPEND, 4, 16},
                                       {PBT_RESUME, 0, 4, 16},
                                       {PBT_TRANSITION, POWER_STATE_ON, 4, 16}}));

        // Stopped: nothing more arrives; a handle stops once.
        EXPECT_TRUE(StopPowerNotifications(a));
        // A registration handle is valid only until its first stop. The second call fails and sets
        // ERROR_INVALID_HANDLE.
        EXPECT_FALSE(StopPowerNotifications(a));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
        power().suspend();
        power().resume();
        EXPECT_TRUE(drain(transitions).empty());
        // CloseHandle ends a registration too.
        EXPECT_TRUE(CloseHandle(c));
        EXPECT_TRUE(StopPowerNotifications(b));
        // With a stopped, c closed and b stopped, no registration is left.
        EXPECT_EQ(power().registrations(), 0u);
        CloseMsgQueue(transitions);
        CloseMsgQueue(resumes);
        CloseMsgQueue(all);
    });
}

TEST_F(PowerTest, OnlyReadEndsOfQueuesRegister) {
    runInProcess([&] {
        MSGQUEUEOPTIONS writeOptions{sizeof(MSGQUEUEOPTIONS), 0, 8, 32, FALSE};
        HANDLE writeEnd = CreateMsgQueue(u"power-test", &writeOptions);
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // A write-end queue, an event, a null handle and a made-up value are each refused.
        for (HANDLE h : {writeEnd, event, HANDLE{}, HANDLE{0x1234}}) {
            // Clearing the error first proves that each refusal set ERROR_INVALID_HANDLE itself.
            SetLastError(0);
            EXPECT_FALSE(RequestPowerNotifications(h, PBT_TRANSITION));
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
        }
        CloseHandle(event);
        CloseMsgQueue(writeEnd);
    });
}

TEST_F(PowerTest, RegistrationsEndWithTheirProcess) {
    runInProcess([&] {
        HANDLE queue = makeQueue();
        EXPECT_TRUE(RequestPowerNotifications(queue, PBT_TRANSITION));
        // Neither the registration nor the queue is closed: the process's end does it.
    });
    // Checked after runInProcess returns, when the process has ended. Suspend and resume still
    // succeed with the queue gone.
    EXPECT_EQ(power().registrations(), 0u);
    EXPECT_TRUE(power().suspend());
    EXPECT_TRUE(power().resume());
}

TEST_F(PowerTest, ResumeLeavesTheControllerInNativeScanOut) {
    auto& lcd = dev().display().lcd();
    // Every register gets a value differing from what resume leaves, so each check after resume
    // shows a rewrite.
    lcd.write(LcdController::kSizeOffset, 0xFFC00000 | 0x07793F);
    lcd.write(LcdController::kControlOffset, 0xA0000001);
    lcd.write(LcdController::kPitchOffset, 0x07400000);
    lcd.write(LcdController::kStartOffset, 0x13840);
    power().suspend();
    // The existing message covers control; suspend also sends its notification without touching
    // the controller.
    EXPECT_EQ(lcd.read(LcdController::kControlOffset), 0xA0000001u) << "suspend changes nothing";
    power().resume();
    // The high bits written with the size survive resume; only the low part is replaced.
    EXPECT_EQ(lcd.read(LcdController::kSizeOffset), 0xFFC00000u | 0x0EFA7F);
    EXPECT_EQ(lcd.read(LcdController::kControlOffset), 0x00000001u);
    EXPECT_EQ(lcd.read(LcdController::kPitchOffset), 0x0EC00000u);
    EXPECT_EQ(lcd.read(LcdController::kStartOffset), 0x10000u);
}

TEST_F(PowerTest, AProgramSeesItsQueueSignalledOnResume) {
    // A watcher thread as a program writes it: it waits on the queue and reads the record.
    std::vector<DWORD> seen;
    runInProcess([&] {
        HANDLE queue = makeQueue();
        HANDLE registration = RequestPowerNotifications(queue, PBT_TRANSITION);
        ASSERT_TRUE(registration);
        power().suspend();
        power().resume();
        // A zero-timeout wait reports the queue signalled while records remain, so the loop reads
        // until the queue is empty.
        while (WaitForSingleObject(queue, 0) == WAIT_OBJECT_0) {
            BYTE buffer[16];
            DWORD read = 0, flags = 0;
            ASSERT_TRUE(ReadMsgQueue(queue, buffer, sizeof buffer, &read, 0, &flags));
            ASSERT_EQ(read, 16u);
            DWORD state;
            // Bytes 4 to 7 of the raw 16-byte record are its Flags field.
            std::memcpy(&state, buffer + 4, 4);
            // Only the high 16 bits are kept, the part compared against POWER_STATE_SUSPEND and
            // POWER_STATE_ON.
            seen.push_back(state & 0xFFFF0000);
        }
        StopPowerNotifications(registration);
        CloseMsgQueue(queue);
    });
    // seen is filled inside the process and checked after runInProcess has returned.
    EXPECT_EQ(seen, (std::vector<DWORD>{POWER_STATE_SUSPEND, POWER_STATE_ON}));
}

} // namespace
