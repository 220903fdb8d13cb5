// Every file of every fuzz target's corpus, fed to the target's entry as libFuzzer would: the
// inputs that once found faults stay fixed, and the corpora stay valid for the fuzzers.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/FuzzTargets.h"

namespace {

TEST(FuzzCorpus, EveryTargetTakesEveryFileOfItsCorpus) {
    for (const auto& target : pocket_fuzz::kTargets) {
        const std::filesystem::path folder =
            std::filesystem::path(POCKET_FUZZ_CORPUS) / target.name;
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
        int files = 0;
        for (const auto& item : std::filesystem::directory_iterator(folder)) {
            SCOPED_TRACE(item.path().string());
            std::ifstream in(item.path(), std::ios::binary);
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
            EXPECT_EQ(target.entry(bytes.data(), bytes.size()), 0);
            ++files;
        }
        EXPECT_GT(files, 0) << target.name << " has an empty corpus";
    }
}

} // namespace
