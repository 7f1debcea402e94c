#include "platform/file.h"

#include "support/file_size_limit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

int count_temp_files(const fs::path& folder)
{
    int count = 0;
    for (auto& entry : fs::directory_iterator(folder))
        count += entry.path().extension() == ".tmp";
    return count;
}

} // namespace

TEST(File, ReplaceSwapsInTheWholeContentAndNeverWritesThroughAStaleTemp)
{
    test::TempDir dir;
    auto target = dir / "store.json";
    test::write_file(target, "first");
    // Links left under the next temporary names must be passed over, not
    // followed or removed.
    auto given = platform::unique_temp_path(target).string();
    auto number_at = given.rfind('.', given.size() - 5) + 1;
    auto number = std::stoull(given.substr(number_at, given.size() - 4 - number_at));
    std::vector<fs::path> planted;
    for (unsigned n = 1; n <= 3; ++n) {
        planted.push_back(given.substr(0, number_at) + std::to_string(number + n) + ".tmp");
        fs::create_symlink(dir / "victim", planted.back());
    }

    std::string big(300'000, 'x');
    ASSERT_TRUE(platform::replace_file(target, big, 0600));
    EXPECT_EQ(test::read_file(target), big);
    EXPECT_FALSE(fs::exists(dir / "victim"));
    for (const auto& link : planted)
        EXPECT_TRUE(fs::is_symlink(link)) << link;
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A new file needs no old one.
    ASSERT_TRUE(platform::replace_file(dir / "new", "n"));
    EXPECT_EQ(test::read_file(dir / "new"), "n");
    EXPECT_EQ(count_temp_files(dir.path()), 3);
}

TEST(File, FailedReplaceKeepsTheOldFileAndRemovesTheTemp)
{
    test::TempDir dir;
    auto target = dir / "config.json";

    {
        SCOPED_TRACE("the write fails part way");
        test::write_file(target, "old");
        auto writer = platform::ReplacingWriter::create(target);
        ASSERT_TRUE(writer) << writer.error().message();
        std::string written;
        {
            test::FileSizeLimit limit(4096);
            auto result = writer->write(std::string(10'000, 'n'));
            ASSERT_TRUE(result.is_error());
            EXPECT_EQ(result.error().code(), EFBIG);
            EXPECT_EQ(result.error().message(), "write " + writer->temp_path().string() + ": " + std::strerror(EFBIG));
        }
        // What got through must not be committed.
        EXPECT_TRUE(writer->commit().is_error());
        EXPECT_EQ(test::read_file(target), "old");
    }
    EXPECT_EQ(count_temp_files(dir.path()), 0);

    {
        SCOPED_TRACE("the rename fails");
        fs::remove(target);
        test::write_file(target / "inside", "keep");
        auto result = platform::replace_file(target, "new");
        ASSERT_TRUE(result.is_error());
        EXPECT_TRUE(result.error().message().starts_with("rename " + target.string() + ": "))
            << result.error().message();
        EXPECT_EQ(test::read_file(target / "inside"), "keep");
    }
    EXPECT_EQ(count_temp_files(dir.path()), 0);

    {
        SCOPED_TRACE("the writer goes without committing");
        fs::remove_all(target);
        test::write_file(target, "old");
        {
            auto writer = platform::ReplacingWriter::create(target);
            ASSERT_TRUE(writer);
            ASSERT_TRUE(writer->write("new"));
            ASSERT_TRUE(writer->finish());
            EXPECT_TRUE(fs::exists(writer->temp_path()));
        }
        EXPECT_EQ(test::read_file(target), "old");
    }
    EXPECT_EQ(count_temp_files(dir.path()), 0);
}

TEST(File, TwoWritesOfOneFileNeverShareATempName)
{
    test::TempDir dir;
    auto target = dir / "config.json";
    test::write_file(target, "old");
    // Two saves of one file in flight at once, as from two threads.
    auto first = platform::ReplacingWriter::create(target);
    auto second = platform::ReplacingWriter::create(target);
    ASSERT_TRUE(first) << first.error().message();
    ASSERT_TRUE(second) << second.error().message();
    EXPECT_NE(first->temp_path(), second->temp_path());
    EXPECT_EQ(count_temp_files(dir.path()), 2);

    ASSERT_TRUE(first->write("first"));
    ASSERT_TRUE(second->write("second"));
    ASSERT_TRUE(first->commit());
    EXPECT_EQ(test::read_file(target), "first");
    ASSERT_TRUE(second->commit());
    EXPECT_EQ(test::read_file(target), "second");
    EXPECT_EQ(count_temp_files(dir.path()), 0);
}

TEST(File, TempNamesAreRecognised)
{
    auto name = platform::unique_temp_path("/x/config.json");
    auto next = platform::unique_temp_path("/x/config.json");
    EXPECT_NE(name, next);
    EXPECT_TRUE(name.string().starts_with("/x/config.json." + std::to_string(::getpid()) + ".")) << name;
    EXPECT_TRUE(platform::is_temp_file_name(name.filename().string())) << name;
    struct Case {
        const char* name;
        bool ours;
    } cases[] = {
        { "config.json.26781.tmp", true },
        { "config.json.26781.3.tmp", true },
        { "pending-deep-link.7.12.tmp", true },
        { "a.1.tmp", true },
        { "config.json.tmp", false },
        { "notes.tmp", false },
        { ".5.tmp", false },
        { "5.tmp", false },
        { "config.json.12ab.tmp", false },
        { "config.json.1.tmp.bak", false },
        { "config.json.1.TMP", false },
        { "config.json.1.partial", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::is_temp_file_name(c.name), c.ours) << c.name;
}

TEST(File, StaleTempFilesOfGoneWritersAreRemoved)
{
    test::TempDir dir;
    for (auto name : { "config.json.26781.tmp", "themes.json.1507.2.tmp" })
        test::write_file(dir / name, "{\"cut\": ");
    test::write_file(dir / "config.json", "{}");
    test::write_file(dir / "notes.tmp", "keep");
    test::write_file(dir / "below" / "store.json.12.tmp", "keep");
    fs::create_directories(dir / "folder.json.3.tmp");
    fs::create_symlink(dir / "notes.tmp", dir / "link.json.4.tmp");
    // A save in flight, of this process: its file stays and still commits.
    auto live = platform::ReplacingWriter::create(dir / "saved_themes.json");
    ASSERT_TRUE(live) << live.error().message();
    ASSERT_TRUE(live->write("[]"));
    ASSERT_TRUE(live->finish());

    EXPECT_EQ(platform::remove_stale_temp_files(dir.path()), 2u);
    EXPECT_FALSE(fs::exists(dir / "config.json.26781.tmp"));
    EXPECT_FALSE(fs::exists(dir / "themes.json.1507.2.tmp"));
    EXPECT_EQ(test::read_file(dir / "config.json"), "{}");
    EXPECT_EQ(test::read_file(dir / "notes.tmp"), "keep");
    EXPECT_EQ(test::read_file(dir / "below" / "store.json.12.tmp"), "keep");
    EXPECT_TRUE(fs::is_directory(dir / "folder.json.3.tmp"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.json.4.tmp"));
    EXPECT_TRUE(fs::exists(live->temp_path()));
    ASSERT_TRUE(live->commit());
    EXPECT_EQ(test::read_file(dir / "saved_themes.json"), "[]");
    // A folder that is not there: nothing to do.
    EXPECT_EQ(platform::remove_stale_temp_files(dir / "missing"), 0u);
}

TEST(File, WriteAllFinishesOnAShortWritingPipe)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    platform::Fd reader(ends[0]);
    platform::Fd writer(ends[1]);
    // Non-blocking, the pipe takes at most its capacity (64 KiB) per write
    // and then says EAGAIN until the reader has made room.
    ASSERT_EQ(::fcntl(writer.get(), F_SETFL, O_NONBLOCK), 0);

    std::string sent(1 << 20, '\0');
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = char('a' + i % 26);
    std::string received;
    std::thread drain([&] {
        auto all = platform::read_all(reader.get());
        if (all)
            received = all.release_value();
    });
    auto written = platform::write_all(writer.get(), sent);
    writer.reset();
    drain.join();
    ASSERT_TRUE(written) << written.error().message();
    EXPECT_TRUE(received == sent) << received.size() << " of " << sent.size() << " bytes arrived";
}

TEST(File, WriteAllKeepsTheErrnoOfTheFailedWrite)
{
    auto old_pipe_handler = ::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    platform::Fd broken(ends[1]);
    ::close(ends[0]);
    auto full = platform::open_file("/dev/full", O_WRONLY);
    ASSERT_TRUE(full);
    auto read_only = platform::open_file("/dev/null", O_RDONLY);
    ASSERT_TRUE(read_only);

    struct Case {
        const char* name;
        int fd;
        int code;
    } cases[] = {
        { "no space", full->get(), ENOSPC },
        { "reader gone", broken.get(), EPIPE },
        { "not open for writing", read_only->get(), EBADF },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errno = 0;
        auto result = platform::write_all(c.fd, "bytes");
        int const after = errno;
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(after, c.code);
        EXPECT_EQ(result.error().code(), c.code);
        EXPECT_EQ(result.error().message(), std::string("write: ") + std::strerror(c.code));
    }
    ::signal(SIGPIPE, old_pipe_handler);
}

TEST(File, ReadFileGivesTheWholeContentOrTheCallThatFailed)
{
    test::TempDir dir;
    std::string big(200'000, 'b');
    big += "end";
    test::write_file(dir / "big", big);
    auto read = platform::read_file(dir / "big");
    ASSERT_TRUE(read);
    EXPECT_TRUE(*read == big);

    auto missing = platform::read_file(dir / "missing");
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error().code(), ENOENT);
    EXPECT_EQ(missing.error().message(), "open " + (dir / "missing").string() + ": " + std::strerror(ENOENT));

    auto folder = platform::read_file(dir.path());
    ASSERT_TRUE(folder.is_error());
    EXPECT_EQ(folder.error().code(), EISDIR);
    EXPECT_TRUE(folder.error().message().starts_with("read ")) << folder.error().message();
}

TEST(File, PrivateFileRefusesAnExistingNameOrALink)
{
    test::TempDir dir;
    auto fd = platform::create_private_file(dir / "a");
    ASSERT_TRUE(fd);
    ASSERT_TRUE(platform::write_all(fd->get(), "mine"));
    ASSERT_TRUE(fd->close());
    struct stat info {};
    ASSERT_EQ(::stat((dir / "a").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    auto again = platform::create_private_file(dir / "a");
    ASSERT_TRUE(again.is_error());
    EXPECT_EQ(again.error().code(), EEXIST);
    EXPECT_EQ(test::read_file(dir / "a"), "mine");

    fs::create_symlink(dir / "target", dir / "link");
    auto through_link = platform::create_private_file(dir / "link");
    ASSERT_TRUE(through_link.is_error());
    EXPECT_EQ(through_link.error().code(), EEXIST);
    EXPECT_FALSE(fs::exists(dir / "target"));
}

TEST(File, TempFileGuardRemovesUnlessDisarmed)
{
    test::TempDir dir;
    test::write_file(dir / "dropped", "x");
    test::write_file(dir / "kept", "x");
    test::write_file(dir / "moved", "x");
    {
        platform::TempFileGuard dropped(dir / "dropped");
        platform::TempFileGuard kept(dir / "kept");
        kept.disarm();
        platform::TempFileGuard moved;
        {
            platform::TempFileGuard inner(dir / "moved");
            moved = std::move(inner);
        }
        EXPECT_TRUE(fs::exists(dir / "moved"));
    }
    EXPECT_FALSE(fs::exists(dir / "dropped"));
    EXPECT_TRUE(fs::exists(dir / "kept"));
    EXPECT_FALSE(fs::exists(dir / "moved"));
}
