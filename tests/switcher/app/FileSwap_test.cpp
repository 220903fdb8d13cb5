/*
 * Tests for SwapFiles. On each mode switch it saves every listed file under the backup name of the
 * mode being left, replacing any older backup, then copies the entered mode's backup over the file
 * when there is one; that backup stays. SwitchTo turns a target mode into the two backup
 * extensions. ExpectFiles checks the file and both its backups at once, with nullopt meaning the
 * file is absent.
 */
#include "switcher/app/FileSwap.h"

#include "device/files/FileSystem.h"
#include "switcher/app/Mode.h"
#include "tests/switcher/app/SwitcherTest.h"

namespace switcher_test {
namespace {

const std::u16string kFile = u"\\Windows\\claunch.dat";
const std::u16string kSE = kFile + u".~SE";
const std::u16string kYQ = kFile + u".~YQ";

void SwitchTo(Mode target, const std::u16string& list) {
    // The other mode is the one being left, so its extension receives the current file, and
    // target's extension is the one restored from.
    SwapFiles(list, BackupExtension(OtherMode(target)), BackupExtension(target));
}

struct Files {
    std::optional<std::string> file, se, yq;
};

void ExpectFiles(const Files& want) {
    EXPECT_EQ(ReadFileText(kFile), want.file);
    EXPECT_EQ(ReadFileText(kSE), want.se);
    EXPECT_EQ(ReadFileText(kYQ), want.yq);
}

void RemoveAll() {
    for (const auto& path : {kFile, kSE, kYQ})
        DeleteFileW(path.c_str());
}

// The life of one listed file that starts in SE mode as S0.
TEST_F(SwitcherTest, AListedFileFollowsTheMode) {
    struct Step {
        const char* what;
        std::function<void()> act;
        Files want;
    };
    const std::u16string list = kFile;
    // The first switch finds no YQ backup, so the file keeps S0 and only gains its SE backup. Each
    // later switch leaves the entered mode's backup in place, which is why .~YQ still reads Y1
    // after the return to YQ.
    const Step steps[] = {
        {"first switch to YQ mode", [&] { SwitchTo(Mode::YQ, list); }, {"S0", "S0", std::nullopt}},
        {"changed in YQ mode", [] { WriteFileText(kFile, "Y1"); }, {"Y1", "S0", std::nullopt}},
        {"switch to SE mode", [&] { SwitchTo(Mode::SE, list); }, {"S0", "S0", "Y1"}},
        {"changed in SE mode", [] { WriteFileText(kFile, "S1"); }, {"S1", "S0", "Y1"}},
        {"switch to YQ mode", [&] { SwitchTo(Mode::YQ, list); }, {"Y1", "S1", "Y1"}},
        {"switch to SE mode again", [&] { SwitchTo(Mode::SE, list); }, {"S1", "S1", "Y1"}},
    };
    runInProcess([&] {
        WriteFileText(kFile, "S0");
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            step.act();
            ExpectFiles(step.want);
        }
    });
}

TEST_F(SwitcherTest, FileSwapEdgeCases) {
    struct Row {
        const char* what;
        Files before;
        std::u16string list;
        Files after;
    };
    const std::optional<std::string> none;
    // A missing file still loses the leaving mode's stale backup, since there is nothing to save
    // in its place. Empty entries are skipped and a wildcard matches nothing. A file listed twice,
    // even in another case, is swapped once; a second pass would turn the SE backup into yq.
    const Row rows[] = {
        {"missing file, backup waiting", {none, "stale", "yq"}, kFile, {"yq", none, "yq"}},
        {"missing file, no backup", {none, "stale", none}, kFile, {none, none, none}},
        {"empty entries around the file",
         {"se", none, "yq"},
         u";;" + kFile + u";",
         {"yq", "se", "yq"}},
        {"only empty entries", {"se", none, "yq"}, u";;", {"se", none, "yq"}},
        {"a wildcard names no file",
         {"se", "old se", "yq"},
         u"\\Windows\\claunch.*",
         {"se", "old se", "yq"}},
        {"listed twice", {"se", none, "yq"}, kFile + u";" + kFile, {"yq", "se", "yq"}},
        {"listed twice in other case",
         {"se", none, "yq"},
         kFile + u";\\WINDOWS\\CLAUNCH.DAT",
         {"yq", "se", "yq"}},
    };
    runInProcess([&] {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            RemoveAll();
            for (auto [path, content] :
                 {std::pair{kFile, row.before.file}, std::pair{kSE, row.before.se},
                  std::pair{kYQ, row.before.yq}})
                if (content)
                    WriteFileText(path, *content);
            SwitchTo(Mode::YQ, row.list);
            ExpectFiles(row.after);
            // Empty entries must not become a bare backup name in the current folder or the root.
            EXPECT_FALSE(FileExists(u".~SE"));
            EXPECT_FALSE(FileExists(u"\\.~SE"));
        }
    });
}

TEST_F(SwitcherTest, SeveralFilesAreSwappedInOneList) {
    runInProcess([&] {
        const std::u16string a = u"\\Windows\\a.dat", b = u"\\Windows\\b.dat";
        WriteFileText(a, "a se");
        WriteFileText(b, "b se");
        WriteFileText(b + u".~YQ", "b yq");
        // a has no YQ backup and keeps its content, while b takes the one waiting for it; both
        // gain SE backups.
        SwitchTo(Mode::YQ, a + u";" + b);
        EXPECT_EQ(ReadFileText(a), "a se");
        EXPECT_EQ(ReadFileText(a + u".~SE"), "a se");
        EXPECT_EQ(ReadFileText(b), "b yq");
        EXPECT_EQ(ReadFileText(b + u".~SE"), "b se");
    });
}

// A file that is in use cannot be given its backup name: it stays as it is, and only its old
// backup of the mode being left is gone.
TEST_F(SwitcherTest, AFileInUseStaysAsItIs) {
    runInProcess([&] {
        WriteFileText(kFile, "se");
        WriteFileText(kSE, "old se");
        WriteFileText(kYQ, "yq");
        // The file is marked in use in the device's file system only for the length of the switch.
        dev().files().addInUse(kFile);
        SwitchTo(Mode::YQ, kFile);
        dev().files().releaseInUse(kFile);
        ExpectFiles({"se", std::nullopt, "yq"});
    });
}

// When the backup of the mode being left cannot be replaced, the file keeps its place: copying
// the other mode's backup over it would lose the file's only copy.
TEST_F(SwitcherTest, AFileWhoseBackupCannotBeReplacedIsNotOverwritten) {
    runInProcess([&] {
        WriteFileText(kFile, "se now");
        WriteFileText(kSE, "se before");
        WriteFileText(kYQ, "yq");
        // This time the old SE backup is the one in use, so it cannot be replaced.
        dev().files().addInUse(kSE);
        SwitchTo(Mode::YQ, kFile);
        dev().files().releaseInUse(kSE);
        ExpectFiles({"se now", "se before", "yq"});
    });
}

// A path so long that its backup name does not fit loses nothing.
TEST_F(SwitcherTest, AFileWithoutRoomForItsBackupNameStays) {
    runInProcess([&] {
        // The path is 259 characters long, so with .~SE its backup name would be 263.
        const std::u16string path = u"\\Windows\\" + std::u16string(250, u'n');
        WriteFileText(path, "content");
        // ASSERT first: if the long path cannot be written at all, the later check would prove
        // nothing.
        ASSERT_EQ(ReadFileText(path), "content");
        SwitchTo(Mode::YQ, path);
        EXPECT_EQ(ReadFileText(path), "content");
    });
}

} // namespace
} // namespace switcher_test
