#include "support/TestDatabase.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>

#include "dbcreate/DbCreator.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace {

struct FileLock {
    int fd = -1;
    explicit FileLock(const std::string& path) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) throw std::runtime_error("cannot open lock file " + path);
        ::fchmod(fd, 0666);
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) throw std::runtime_error("cannot lock " + path);
        }
    }
    ~FileLock() {
        if (fd >= 0) {
            ::flock(fd, LOCK_UN);
            ::close(fd);
        }
    }
};

std::string hex(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// Removes copies (and half-made templates) left by test processes that no longer run.
void removeStaleCopies(const fs::path& dir) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string f = e.path().filename().string();
        std::size_t skip = f.rfind("copy-", 0) == 0 ? 5 : f.rfind("building-", 0) == 0 ? 9 : 0;
        if (skip == 0) continue;
        long pid = std::strtol(f.c_str() + skip, nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove(e.path(), ec);
    }
}

}  // namespace

std::string TestDbDir() {
    const char* v = std::getenv("RODERAD_TEST_DB_DIR");
    return (v && *v) ? std::string(v) : std::string("/tmp/roderad-test-db");
}

std::vector<std::string> ConnectionParams() { return dbcreate::Credentials::FromEnvironment().Params(); }

namespace {

// The template of the current schema; the caller holds the folder's lock.
fs::path ensureTemplateLocked(const fs::path& dir) {
    std::error_code ec;
    removeStaleCopies(dir);
    // "-async": made with the write mode below (an older template is made again).
    const std::string prefix = "template-" + hex(dbcreate::SchemaHash()) + "-async";
    fs::path tmpl = dir / (prefix + ".fdb");
    if (fs::exists(tmpl)) return tmpl;
    // Templates of another schema go, with what was made from them.
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string f = e.path().filename().string();
        if (f.rfind("template-", 0) == 0 && f.rfind(prefix, 0) != 0 && f.size() > 4 && f.substr(f.size() - 4) == ".fdb")
            fs::remove(e.path(), ec);
    }
    fs::path building = dir / ("building-" + std::to_string(::getpid()) + ".fdb");
    fs::remove(building, ec);
    dbcreate::CreateDatabase("localhost:" + building.string(), dbcreate::Credentials::FromEnvironment());
    // A test's database is thrown away with its suite: its commits need not
    // reach the disk before they return (a store's database keeps its forced
    // writes). The copies inherit the template's write mode; without this
    // every commit of every test waited on the disk.
    {
        auto params = ConnectionParams();
        params.push_back("force_write=0");
        db::Database d("localhost:" + building.string(), params);
        d.Connect();
    }
    // Detached again, so the server no longer holds the file.
    fs::rename(building, tmpl);
    ::chmod(tmpl.c_str(), 0666);
    return tmpl;
}

// The schema's template filled once by `fill` for this variant; the caller
// holds the folder's lock. Variants made more than a few hours ago (by builds
// that have been replaced since) go when a new one is made.
fs::path ensureVariantLocked(const fs::path& dir, const std::string& variant,
                             const std::function<void(db::Database&)>& fill) {
    fs::path base = ensureTemplateLocked(dir);
    std::string safe;
    for (char c : variant) safe.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    const std::string stem = base.stem().string();
    fs::path tmpl = dir / (stem + "-" + safe + ".fdb");
    if (fs::exists(tmpl)) return tmpl;
    std::error_code ec;
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(6);
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string f = e.path().filename().string();
        if (f.rfind(stem + "-", 0) == 0 && f.size() > 4 && f.substr(f.size() - 4) == ".fdb" &&
            fs::last_write_time(e.path(), ec) < old)
            fs::remove(e.path(), ec);
    }
    fs::path building = dir / ("building-" + std::to_string(::getpid()) + "-" + safe + ".fdb");
    fs::copy_file(base, building, fs::copy_options::overwrite_existing);
    ::chmod(building.c_str(), 0666);
    try {
        db::Database d("localhost:" + building.string(), ConnectionParams());
        d.Connect();
        fill(d);
    } catch (...) {
        fs::remove(building, ec);
        throw;
    }
    fs::rename(building, tmpl);
    return tmpl;
}

std::string copyName(std::string_view label) {
    static std::atomic<int> counter{0};
    std::string safe;
    for (char c : label) safe.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return "copy-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + safe + ".fdb";
}

// Makes the folder, takes its lock and hands both to `work`.
template <class Work>
auto underLock(Work&& work) {
    fs::path dir = TestDbDir();
    std::error_code ec;
    fs::create_directories(dir, ec);
    ::chmod(dir.c_str(), 0777);  // the server runs as another user
    FileLock lock((dir / "template.lock").string());
    return work(dir);
}

}  // namespace

std::string EnsureTemplate() {
    return underLock([](const fs::path& dir) { return ensureTemplateLocked(dir).string(); });
}

// The copy is taken under the lock too, so a template being replaced (a
// schema changed, a variant out of date) is never copied half-way.
TestDatabase::TestDatabase(std::string_view label) {
    path_ = underLock([&](const fs::path& dir) {
        fs::path copy = dir / copyName(label);
        fs::copy_file(ensureTemplateLocked(dir), copy, fs::copy_options::overwrite_existing);
        ::chmod(copy.c_str(), 0666);
        return copy.string();
    });
    // A benchmark (a program named bench_*) measures the program beside its
    // bare floor as a store's database runs them, every commit on the disk.
    std::error_code ec;
    if (fs::read_symlink("/proc/self/exe", ec).filename().string().rfind("bench_", 0) == 0) {
        auto params = ConnectionParams();
        params.push_back("force_write=1");
        db::Database d(Name(), params);
        d.Connect();
    }
}

TestDatabase::TestDatabase(std::string_view label, const std::string& variant,
                           const std::function<void(db::Database&)>& fill) {
    path_ = underLock([&](const fs::path& dir) {
        fs::path copy = dir / copyName(label);
        fs::copy_file(ensureVariantLocked(dir, variant, fill), copy, fs::copy_options::overwrite_existing);
        ::chmod(copy.c_str(), 0666);
        return copy.string();
    });
}

TestDatabase::~TestDatabase() {
    std::error_code ec;
    fs::remove(path_, ec);
}

std::unique_ptr<db::Database> TestDatabase::Connect() const {
    auto d = std::make_unique<db::Database>(Name(), Params());
    d->Connect();
    return d;
}

std::unique_ptr<TestDatabase> DatabaseTest::db_;

void DatabaseTest::SetUpTestSuite() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_suite();
    db_ = std::make_unique<TestDatabase>(info ? info->name() : "suite");
}

void DatabaseTest::SetUpTestSuiteFrom(const std::string& variant, const std::function<void(db::Database&)>& fill) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_suite();
    db_ = std::make_unique<TestDatabase>(info ? info->name() : "suite", variant, fill);
}

void DatabaseTest::TearDownTestSuite() { db_.reset(); }

TestDatabase& DatabaseTest::Db() {
    if (!db_) db_ = std::make_unique<TestDatabase>("suite");
    return *db_;
}

}  // namespace testsupport
