// Many device threads on the registry at once.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/registry.h"
#include "tests/device/registry/RegTestSupport.h"
#include "tests/support/DeviceTest.h"

using namespace regtest;

namespace {

using RegistryConcurrency = testing_support::DeviceTest;

// Three writers, one thread that deletes and recreates a subtree, and three readers run together,
// and every call they make is checked. Return codes are compared with 0, the value of
// ERROR_SUCCESS.
TEST_F(RegistryConcurrency, ReadersWritersAndDeletersDoNotDisturbOneAnother) {
    constexpr int kWriters = 3, kReaders = 3, kRounds = 300;
    HKEY shared;
    DWORD disposition;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Shared", 0, nullptr, 0, 0, nullptr, &shared,
                              &disposition),
              0);
    // The shared value always holds 8 bytes whose halves are equal.
    auto pair = [](DWORD v) {
        Bytes b = dword(v), c = dword(v);
        b.insert(b.end(), c.begin(), c.end());
        return b;
    };
    ASSERT_EQ(RegSetValueExW(shared, u"pair", 0, REG_BINARY, pair(0).data(), 8), 0);

    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // Each writer creates its own key WriterN, stores its round number there, and rewrites the
    // shared pair. For example, writer 2 in round 5 writes 2005 into both halves.
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            std::u16string path = u"Writer" + std::u16string(1, char16_t(u'0' + w));
            for (int i = 0; i < kRounds; ++i) {
                HKEY key;
                DWORD d;
                if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr,
                                    &key, &d) != 0) {
                    ++failures;
                    continue;
                }
                DWORD value = DWORD(i);
                if (RegSetValueExW(key, u"count", 0, REG_DWORD,
                                   reinterpret_cast<const BYTE*>(&value), 4) != 0)
                    ++failures;
                Bytes p = pair(DWORD(w * 1000 + i));
                if (RegSetValueExW(shared, u"pair", 0, REG_BINARY, p.data(), 8) != 0)
                    ++failures;
                RegCloseKey(key);
            }
        });
    }
    // One thread keeps deleting and re-creating a subtree that the readers walk.
    threads.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i) {
            HKEY key;
            DWORD d;
            if (RegCreateKeyExW(shared, u"Churn\\A\\B", 0, nullptr, 0, 0, nullptr, &key, &d) != 0)
                ++failures;
            // The result here is not checked.
            RegSetValueExW(key, u"v", 0, REG_DWORD, dword(1).data(), 4);
            RegCloseKey(key);
            // Deleting Churn removes A and B as well, so every round starts from an empty subtree.
            LONG r = RegDeleteKeyW(shared, u"Churn");
            if (r != 0)
                ++failures;
        }
    });
    // Readers run until stop is set. A pair whose halves differ means a reader saw a partly
    // written value.
    for (int r = 0; r < kReaders; ++r) {
        threads.emplace_back([&] {
            while (!stop.load()) {
                BYTE data[8];
                DWORD size = 8, type;
                if (RegQueryValueExW(shared, u"pair", nullptr, &type, data, &size) != 0 ||
                    size != 8 || std::memcmp(data, data + 4, 4) != 0)
                    ++failures;
                HKEY churn;
                // The open fails whenever Churn is absent, which is expected.
                if (RegOpenKeyExW(shared, u"Churn\\A", 0, KEY_READ, &churn) == 0) {
                    WCHAR name[8];
                    DWORD length = 8;
                    LONG e =
                        RegEnumKeyExW(churn, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
                    // The subtree may be deleted (and made again) under the open handle.
                    if (e != 0 && e != ERROR_KEY_DELETED && e != ERROR_NO_MORE_ITEMS)
                        ++failures;
                    RegCloseKey(churn);
                }
            }
        });
    }
    // The first kWriters + 1 threads are the writers and the churn thread. The readers stop only
    // after these have finished.
    for (int i = 0; i < kWriters + 1; ++i)
        threads[std::size_t(i)].join();
    stop = true;
    for (std::size_t i = kWriters + 1; i < threads.size(); ++i)
        threads[i].join();

    EXPECT_EQ(failures.load(), 0);
    for (int w = 0; w < kWriters; ++w) {
        std::u16string path = u"Writer" + std::u16string(1, char16_t(u'0' + w));
        // Each writer's last round is 299, so that is the count it leaves.
        EXPECT_EQ(read(dev().registry(), HKEY_LOCAL_MACHINE, path, u"count"),
                  (Value{REG_DWORD, dword(kRounds - 1)}));
    }
    RegCloseKey(shared);
    // All handles opened by the threads were closed, and shared was the last one.
    EXPECT_EQ(dev().registry().openHandles(), 0u);
    // What the threads left is what the store holds.
    const std::string before = *dev().registry().exportText(u"");
    reboot();
    EXPECT_EQ(*dev().registry().exportText(u""), before);
}

} // namespace
