// Atomic files: the old file stays until the new one is complete, failures keep the system's
// reason, special files are written in place, batches replace all or nothing, long files
// streamed to the disk keep their bytes, and the signal-time removal of unfinished temporary
// files. PNG files go the same way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "files/atomic_file.h"
#include "files/png_file.h"
#include "support/bytes.h"
#include "support/small_file_system.h"

using namespace nimbrel;
namespace fs = std::filesystem;
using nimbrel::test::ReadAll;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int n = 0;
        dir_ = fs::temp_directory_path() / ("nimbrel_atomic_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    std::string File(const char* name) const { return (dir_ / name).string(); }
    // The names in the folder, so a temporary file left behind shows.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    static void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // n bytes that differ from place to place, so a piece written twice or out of place shows.
    static std::string Pattern(size_t n, unsigned seed)
    {
        std::string out(n, '\0');
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
        return out;
    }

    fs::path dir_;
};

}  // namespace

TEST_F(AtomicFileTest, TheOldFileStaysUntilTheNewOneIsComplete)
{
    const std::string path = File("a.txt");
    Put(path, "old");
    ::chmod(path.c_str(), 0640);

    CAtomicFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_FALSE(file.InPlace());
    file.Stream() << "new ";
    EXPECT_TRUE(file.Write("contents"));
    file.Stream().flush();
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(Names().size(), 2u);  // the old file and the temporary one beside it
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadAll(path), "new contents");
    EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0640));

    // Discarded, or dropped without a commit: nothing changes and nothing is left.
    for (const bool discard : {true, false}) {
        auto other = std::make_unique<CAtomicFile>();
        ASSERT_TRUE(other->Open(path));
        other->Write("half");
        if (discard) other->Discard();
        other.reset();
        EXPECT_EQ(ReadAll(path), "new contents");
        EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});
    }

    // A link (planted, perhaps) is replaced itself and what it points to is left alone,
    // unless the writer asks to follow it; a dangling link is replaced alike.
    const struct {
        const char* link;
        const char* pointsTo;
        LinkPolicy policy;
        bool staysALink;
    } links[] = {
        {"replaced.txt", "a.txt", LinkPolicy::kReplace, false},
        {"dangling.txt", "nowhere.txt", LinkPolicy::kReplace, false},
        {"followed.txt", "a.txt", LinkPolicy::kFollow, true},
    };
    for (const auto& l : links) {
        SCOPED_TRACE(l.link);
        fs::create_symlink(l.pointsTo, dir_ / l.link);
        CAtomicFile linked;
        ASSERT_TRUE(linked.Open(File(l.link), l.policy)) << linked.Reason();
        EXPECT_EQ(linked.ReplacedLink(), l.staysALink ? "" : l.pointsTo);
        linked.Write(l.link);
        ASSERT_TRUE(linked.Commit()) << linked.Reason();
        EXPECT_EQ(fs::is_symlink(dir_ / l.link), l.staysALink);
        EXPECT_EQ(ReadAll(File(l.link)), l.link);
        EXPECT_FALSE(fs::exists(dir_ / "nowhere.txt"));
        fs::remove(dir_ / l.link);
    }
    EXPECT_EQ(ReadAll(path), "followed.txt");

    // The stream seeks, as the chunk writer needs to patch sizes.
    ASSERT_TRUE(file.Open(File("b.bin")));
    file.Stream() << "abcdef";
    file.Stream().seekp(1);
    file.Stream() << "X";
    file.Stream().seekp(0, std::ios::end);
    file.Stream() << "g";
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadAll(File("b.bin")), "aXcdefg");
}

TEST_F(AtomicFileTest, ALargeReplacedFileIsReplacedAlike)
{
    // Large enough to be let go after the rename rather than in it; sparse, so it costs no
    // disk. A second name keeps the inode, which is then not held.
    const auto openDescriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
    };
    const auto before = openDescriptors();
    for (const bool linked : {false, true}) {
        for (const bool batched : {false, true}) {
            SCOPED_TRACE(std::string(linked ? "linked" : "single") + (batched ? ", batched" : ""));
            const std::string path = File("big.bin");
            {
                std::ofstream(path, std::ios::binary) << "old";
            }
            std::filesystem::resize_file(path, 96u << 20);
            if (linked) fs::create_hard_link(path, dir_ / "other.bin");
            auto batch = batched ? std::make_unique<CCommitBatch>() : nullptr;
            ASSERT_TRUE(WriteWholeFile(path, "new"));
            if (batch) {
                EXPECT_TRUE(batch->CommitAll().empty());
            }
            EXPECT_EQ(ReadAll(path), "new");
            if (linked) {
                EXPECT_EQ(fs::file_size(dir_ / "other.bin"), 96u << 20);
            }
            fs::remove(dir_ / "other.bin");
            EXPECT_EQ(Names(), std::vector<std::string>{"big.bin"});
        }
    }
    // Every replaced file held open is let go, by a thread of its own.
    for (int wait = 0; wait < 500 && openDescriptors() > before; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(AtomicFileTest, ALongFileStreamedToTheDiskKeepsItsBytes)
{
    // Small pieces and flushes so that a few megabytes pass through every step: pieces
    // handed to the disk, flushes on the streaming thread, large writes past the buffer
    // beside small ones, and a size patched by seeking back after all of that.
    const std::string path = File("long.bin");
    Put(path, "old");
    const DiskStreaming sizes{64 * 1024, 256 * 1024};
    CAtomicFile file;
    ASSERT_TRUE(file.Open(path));
    file.StreamToDisk(sizes);
    std::string expected;
    const size_t lengths[] = {5, 1 << 20, 65535, 65536, 65537, 3, 700000, 1, 2 << 20, 12};
    unsigned seed = 7;
    for (int round = 0; round < 2; ++round)
        for (const size_t n : lengths) {
            const std::string bytes = Pattern(n, ++seed);
            if (n < 16) file.Stream() << bytes;
            else ASSERT_TRUE(file.Write(bytes));
            expected += bytes;
        }
    file.Stream().seekp(1);
    file.Stream() << "PATCH";
    expected.replace(1, 5, "PATCH");
    file.Stream().seekp(0, std::ios::end);
    file.Stream() << "end";
    expected += "end";
    EXPECT_EQ(ReadAll(path), "old");
    ASSERT_TRUE(file.Commit()) << file.Reason();
    EXPECT_TRUE(ReadAll(path) == expected);
    EXPECT_EQ(Names(), std::vector<std::string>{"long.bin"});

    // A streamed file that cannot be written whole fails with the reason, at the write or at
    // the commit, and the old file stays.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limit = old;
    limit.rlim_cur = 3 << 20;
    ASSERT_TRUE(file.Open(path));
    file.StreamToDisk(sizes);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    for (int i = 0; i < 8; ++i) file.Write(Pattern(1 << 20, 1));
    EXPECT_FALSE(file.Commit());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(file.Reason(), "File too large");
    EXPECT_TRUE(ReadAll(path) == expected);
    EXPECT_EQ(Names(), std::vector<std::string>{"long.bin"});
}

TEST_F(AtomicFileTest, FailuresKeepTheSystemsReasonAndTheOldFile)
{
    Put(File("plain"), "x");
    fs::create_directories(dir_ / "folder");
    struct Case {
        std::string path;
        const char* reason;
    };
    std::vector<Case> cases = {
        {File("folder"), "Is a directory"},
        {File("missing/a.txt"), "No such file or directory"},
        {File("plain/a.txt"), "Not a directory"},
        {"", "No such file or directory"},
    };
    // Root writes anywhere; the folder without write permission tells only for other users.
    if (::geteuid() != 0) {
        fs::create_directories(dir_ / "locked");
        fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({File("locked/a.txt"), "Permission denied"});
    }
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_FALSE(WriteWholeFile(c.path, "data", &reason)) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
    EXPECT_EQ(ReadAll(File("plain")), "x");
}

TEST_F(AtomicFileTest, SpecialFilesAreWrittenInPlace)
{
    // A device that takes nothing: the write fails with its reason, the device stays.
    CAtomicFile full;
    ASSERT_TRUE(full.Open("/dev/full"));
    EXPECT_TRUE(full.InPlace());
    full.Write(std::string(100000, 'x'));
    EXPECT_FALSE(full.Commit());
    EXPECT_EQ(full.Reason(), "No space left on device");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(WriteWholeFile("/dev/null", "gone"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    // A FIFO: refused at once without a reader, written through with one.
    const std::string fifo = File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string reason;
    EXPECT_FALSE(WriteWholeFile(fifo, "nobody reads", &reason));
    EXPECT_EQ(reason, "No such device or address");
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(WriteWholeFile(fifo, "hello", &reason)) << reason;
    char text[16] = {};
    EXPECT_EQ(::read(reader, text, sizeof text), 5);
    EXPECT_STREQ(text, "hello");
    // A block larger than the pipe holds goes through in parts, after what was buffered.
    const std::string block = Pattern(1 << 20, 3);
    std::string received;
    CAtomicFile through;
    // Opened first: until a writer has the FIFO, the reader finds its end at once.
    ASSERT_TRUE(through.Open(fifo));
    std::thread drain([&] {
        char part[4096];
        for (;;) {
            const ssize_t n = ::read(reader, part, sizeof part);
            if (n > 0) received.append(part, static_cast<size_t>(n));
            else if (n == 0 || errno != EAGAIN) break;
            else std::this_thread::yield();
        }
    });
    through.Stream() << "head";
    EXPECT_TRUE(through.Write(block));
    EXPECT_TRUE(through.Commit()) << through.Reason();
    drain.join();
    EXPECT_TRUE(received == "head" + block);
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(fifo));

    // A name of an open descriptor (/dev/stdout, /proc/self/fd/N) writes through it, even to
    // a regular file, which stays the same file.
    const std::string held = File("held.txt");
    Put(held, "");
    struct stat before {}, after {};
    ASSERT_EQ(::stat(held.c_str(), &before), 0);
    const int fd = ::open(held.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(WriteWholeFile("/proc/self/fd/" + std::to_string(fd), "through the descriptor", &reason)) << reason;
    ::close(fd);
    ASSERT_EQ(::stat(held.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadAll(held), "through the descriptor");
    EXPECT_EQ(Names(), (std::vector<std::string>{"held.txt", "pipe"}));
}

TEST_F(AtomicFileTest, AFullDiskKeepsTheOldFile)
{
    test::SmallFileSystem small(64);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    const std::string path = (small.Folder() / "a.bin").string();
    Put(path, "old");
    std::string reason;
    EXPECT_FALSE(WriteWholeFile(path, std::string(256 * 1024, 'x'), &reason));
    EXPECT_EQ(reason, "No space left on device");
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(small.Folder()), fs::directory_iterator()), 1);

    // A picture as well: noise, which does not compress below the room left.
    CImage noise(300, 300, 0);
    uint32_t seed = 1;
    for (int y = 0; y < noise.Height(); ++y)
        for (int x = 0; x < noise.Width(); ++x) noise.SetPixel(x, y, seed = seed * 1664525u + 1013904223u);
    const std::string png = (small.Folder() / "p.png").string();
    EXPECT_FALSE(WritePng(png, noise, PngChannels::kRgba, &reason));
    EXPECT_EQ(reason, "No space left on device");
    EXPECT_FALSE(fs::exists(png));
}

TEST_F(AtomicFileTest, ABatchReplacesEveryFileAtTheEndOrNone)
{
    Put(File("a"), "old a");
    Put(File("b"), "old b");
    {
        CCommitBatch batch;
        EXPECT_EQ(CCommitBatch::Active(), &batch);
        ASSERT_TRUE(WriteWholeFile(File("a"), "new a"));
        ASSERT_TRUE(WriteWholeFile(File("b"), "new b"));
        EXPECT_EQ(ReadAll(File("a")), "old a");
        EXPECT_EQ(ReadAll(File("b")), "old b");
    }  // not committed
    EXPECT_EQ(CCommitBatch::Active(), nullptr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ReadAll(File("a")), "old a");

    // A target that turned into a folder meanwhile fails its rename: the file renamed before
    // it gets its old contents back, and one that had no old file is removed again.
    {
        CCommitBatch batch;
        ASSERT_TRUE(WriteWholeFile(File("a"), "new a"));
        ASSERT_TRUE(WriteWholeFile(File("c"), "new c"));
        ASSERT_TRUE(WriteWholeFile(File("b"), "new b"));
        fs::remove(File("b"));
        fs::create_directories(dir_ / "b" / "inside");
        const std::vector<CCommitBatch::Failure> failures = batch.CommitAll();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].path, File("b"));
        EXPECT_FALSE(failures[0].reason.empty());
        EXPECT_EQ(ReadAll(File("a")), "old a");
        EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
    }

    // Without a failure every file is replaced and no kept copy is left.
    fs::remove_all(dir_ / "b");
    CCommitBatch batch;
    ASSERT_TRUE(WriteWholeFile(File("a"), "new a"));
    ASSERT_TRUE(WriteWholeFile(File("b"), "new b"));
    EXPECT_TRUE(batch.CommitAll().empty());
    EXPECT_EQ(ReadAll(File("a")), "new a");
    EXPECT_EQ(ReadAll(File("b")), "new b");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
}

// A file joins the batch it is handed, whichever is in force; none renames it at once; an
// ended batch is refused, since it would neither rename the file nor remove it.
TEST_F(AtomicFileTest, AFileJoinsTheBatchItIsHanded)
{
    Put(File("a"), "old a");
    Put(File("b"), "old b");
    Put(File("c"), "old c");
    const auto commit = [](const std::string& path, const char* bytes, CCommitBatch* batch) {
        CAtomicFile file;
        return file.Open(path) && file.Write(bytes) && file.Commit(batch);
    };
    CCommitBatch outer;
    {
        CCommitBatch inner;
        ASSERT_EQ(CCommitBatch::Active(), &inner);
        ASSERT_TRUE(commit(File("a"), "new a", &outer));
        ASSERT_TRUE(commit(File("b"), "new b", nullptr));
        EXPECT_EQ(ReadAll(File("b")), "new b");
        EXPECT_TRUE(inner.CommitAll().empty());
        EXPECT_EQ(ReadAll(File("a")), "old a");
    }
    EXPECT_EQ(CCommitBatch::Active(), &outer);
    ReportList report;
    EXPECT_TRUE(outer.CommitAll(report));
    EXPECT_TRUE(report.empty());
    EXPECT_EQ(ReadAll(File("a")), "new a");

    CAtomicFile late;
    ASSERT_TRUE(late.Open(File("c")));
    late.Write("new c");
    EXPECT_FALSE(late.Commit(&outer));
    EXPECT_FALSE(late.Reason().empty());
    EXPECT_EQ(ReadAll(File("c")), "old c");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
}

// A batch's failures go into a report as files that could not be written, with the reason.
TEST_F(AtomicFileTest, ABatchReportsTheFilesItCouldNotReplace)
{
    CCommitBatch batch;
    ASSERT_TRUE(WriteWholeFile(File("a"), "new a"));
    fs::create_directories(dir_ / "a" / "inside");
    ReportList report;
    AddReportLine(report, "before");
    EXPECT_FALSE(batch.CommitAll(report));
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[1].kind, ReportKind::kFailed);
    EXPECT_EQ(report[1].file, File("a"));
    EXPECT_FALSE(report[1].reason.empty());
    EXPECT_EQ(Names(), std::vector<std::string>{"a"});
}

TEST_F(AtomicFileTest, StaleTemporariesOfEndedProcessesAreRemoved)
{
    // A process that has ended: its pid names no process now.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string dead = std::to_string(child);
    const std::string alive = std::to_string(::getppid());
    const std::string self = std::to_string(::getpid());
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {"L.nbm.part-" + dead + "-3", true},
        {"L.lwo.old-" + dead + "-1", true},
        {"L.nbm.part-" + alive + "-2", false},
        {"L.nbm.part-" + self + "-9", false},
        {"notes.part-x1-2", false},
        {"L.nbm", false},
        {"L.nbm.part-" + dead + "-", false},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        Put(File(c.name.c_str()), "x");
        if (c.removed) expected.push_back(c.name);
    }
    std::vector<std::string> removed = RemoveStaleTemporaries(dir_.string());
    std::sort(removed.begin(), removed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir_ / c.name), !c.removed) << c.name;
}

TEST_F(AtomicFileTest, AHastyQuitRemovesTheUnfinishedTemporaries)
{
    Put(File("a"), "old a");
    CAtomicFile open;
    ASSERT_TRUE(open.Open(File("a")));
    open.Write("half");
    CCommitBatch batch;
    ASSERT_TRUE(WriteWholeFile(File("b"), "waiting"));
    EXPECT_EQ(Names().size(), 3u);
    RemoveUnfinishedTemporaries();
    EXPECT_EQ(Names(), std::vector<std::string>{"a"});
    EXPECT_EQ(ReadAll(File("a")), "old a");
}
