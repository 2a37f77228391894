#include "vivirovar/common_driver.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/zorerror.h"

namespace {

using vov::common_driver::_common_driver;
using vov::common_driver::_common_pool;
using vov::common_driver::_common_subdriver;
using vov::configuration::_config_node;

// A member that records its destruction in a log the test owns.
class fake_subdriver : public _common_subdriver {
public:
    fake_subdriver(std::string name, std::set<std::string> aliases, std::vector<std::string>* log)
        : name_(std::move(name)), aliases_(std::move(aliases)), log_(log) {}
    ~fake_subdriver() override {
        if (log_) log_->push_back(name_);
    }
    _config_node get_schema() const override { return _config_node(name_, "test member", aliases_); }

private:
    std::string name_;
    std::set<std::string> aliases_;
    std::vector<std::string>* log_;
};

class front_end : public _common_driver {
public:
    explicit front_end(std::string id) : id_(std::move(id)) {}
    std::string driver_id() const override { return id_; }

private:
    std::string id_;
};

std::string name_of(const _common_subdriver* s) { return s ? s->get_schema().name() : "<null>"; }

TEST(DriverRegistry, FindsByNameAndAliasExactly) {
    const std::string id = "test_find_pool";
    _common_driver::register_subdriver(id, new fake_subdriver("jpeg", {"jpg", "jpe"}, nullptr));
    _common_driver::register_subdriver(id, new fake_subdriver("tiff", {"tif"}, nullptr));
    const front_end fe(id);

    struct Case {
        const char* key;
        const char* found;
    };
    const Case cases[] = {
        {"jpeg", "jpeg"}, {"jpg", "jpeg"}, {"jpe", "jpeg"},   {"tiff", "tiff"},
        {"tif", "tiff"},  {"JPEG", "<null>"}, {"Tif", "<null>"}, {"jp", "<null>"},
        {"tiffs", "<null>"}, {"", "<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(name_of(fe.pool()->find_subdriver(c.key)), c.found);
    }
}

TEST(DriverRegistry, RefusesConflictingMemberAndDeletesIt) {
    const std::string id = "test_conflict_pool";
    std::vector<std::string> deleted;
    // Accepted members outlive this test: they log nowhere.
    _common_driver::register_subdriver(id, new fake_subdriver("jpeg", {"jpg"}, nullptr));
    _common_driver::register_subdriver(id, new fake_subdriver("png", {}, nullptr));

    struct Case {
        const char* name;
        std::set<std::string> aliases;
    };
    const Case refused[] = {
        {"jpg", {}},             // name equals an alias
        {"jpeg", {}},            // same name twice
        {"joint", {"jpeg"}},     // alias equals a name
        {"photo", {"x", "jpg"}}, // alias equals an alias
        {"png", {"y"}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        deleted.clear();
        try {
            _common_driver::register_subdriver(id, new fake_subdriver(c.name, c.aliases, &deleted));
            ADD_FAILURE() << "accepted";
        } catch (const vov::_brxerror_logic& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Subdriver pool: subdriver '" + std::string(c.name) +
                          "' conflicts with already registered or aliased one");
            EXPECT_STREQ(e.where(), "zuzivu/vivirovar/common_driver, 181");
            EXPECT_STREQ(e.why(), "");
        }
        EXPECT_EQ(deleted, std::vector<std::string>{c.name});
    }

    const front_end fe(id);
    EXPECT_EQ(name_of(fe.pool()->find_subdriver("jpg")), "jpeg");
    std::vector<std::string> order;
    for (const _common_subdriver* m : fe.pool()->members()) order.push_back(name_of(m));
    EXPECT_EQ(order, (std::vector<std::string>{"jpeg", "png"}));
}

TEST(DriverRegistry, SameNameInTwoPools) {
    _common_driver::register_subdriver("test_two_pools_in", new fake_subdriver("jpeg", {}, nullptr));
    EXPECT_NO_THROW(_common_driver::register_subdriver("test_two_pools_out",
                                                       new fake_subdriver("jpeg", {}, nullptr)));
    const front_end in("test_two_pools_in"), out("test_two_pools_out");
    EXPECT_NE(in.pool(), out.pool());
    EXPECT_NE(in.pool()->find_subdriver("jpeg"), out.pool()->find_subdriver("jpeg"));
    EXPECT_NE(out.pool()->find_subdriver("jpeg"), nullptr);
}

TEST(DriverRegistry, UnknownPoolIsEmptyAndSharedByFrontEnds) {
    const front_end a("test_nothing_registered"), b("test_nothing_registered");
    ASSERT_NE(a.pool(), nullptr);
    EXPECT_EQ(a.pool(), b.pool());
    EXPECT_TRUE(a.pool()->members().empty());
    EXPECT_EQ(a.pool()->find_subdriver("jpeg"), nullptr);

    // The base front end names the pool of the empty id.
    const _common_driver base;
    EXPECT_EQ(base.driver_id(), "");
    EXPECT_EQ(base.pool(), front_end("").pool());
}

// A front end that counts how often it is asked for its id, and takes its
// time to answer, so that other threads arrive meanwhile.
class slow_front_end : public _common_driver {
public:
    explicit slow_front_end(std::string id) : id_(std::move(id)) {}
    std::string driver_id() const override {
        ++asked_;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return id_;
    }
    int asked() const { return asked_; }

private:
    std::string id_;
    mutable std::atomic<int> asked_{0};
};

// The batch's workers begin their images together on the editor's shared
// front ends: the first pool() of each happens on several threads at once,
// and pools of new ids are added to the registry meanwhile.
TEST(DriverRegistry, FreshFrontEndReachedFromThreadsAtOnce) {
    constexpr int kThreads = 8;
    const slow_front_end shared("test_threads_pool");
    std::vector<const _common_pool*> found(kThreads, nullptr);
    std::vector<const _common_pool*> own(kThreads, nullptr);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            found[t] = shared.pool();
            own[t] = front_end("test_threads_pool_" + std::to_string(t)).pool();
        });
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(shared.asked(), 1);
    const _common_pool* pool = front_end("test_threads_pool").pool();
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(found[t], pool);
        EXPECT_EQ(own[t], front_end("test_threads_pool_" + std::to_string(t)).pool());
        EXPECT_NE(own[t], pool);
    }
}

// A schema that cannot be built: the candidate is deleted, the error passes.
class failing_subdriver : public _common_subdriver {
public:
    explicit failing_subdriver(bool* deleted) : deleted_(deleted) {}
    ~failing_subdriver() override { *deleted_ = true; }
    _config_node get_schema() const override {
        throw vov::_brxerror_runtime("no schema", "", "test", 1);
    }

private:
    bool* deleted_;
};

TEST(DriverRegistry, CandidateWithoutSchemaIsDeleted) {
    bool deleted = false;
    EXPECT_THROW(_common_driver::register_subdriver("test_failing_pool", new failing_subdriver(&deleted)),
                 vov::_brxerror_runtime);
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(front_end("test_failing_pool").pool()->members().empty());
}

// Destructors at exit write their names; pools go in ascending id order,
// members in registration order.
// A static object of this unit, long enough to live on the heap: a clean-up
// running after its destruction would read freed memory.
const std::string g_exit_prefix = "member deleted at exit: ";

class loud_subdriver : public _common_subdriver {
public:
    explicit loud_subdriver(std::string name) : name_(std::move(name)) {}
    ~loud_subdriver() override { std::fprintf(stderr, "[%s%s]", g_exit_prefix.c_str(), name_.c_str()); }
    _config_node get_schema() const override { return _config_node(name_, "", {}); }

private:
    std::string name_;
};

TEST(DriverRegistryDeathTest, DeletesMembersAtExitInOrder) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            _common_driver::register_subdriver("zz_exit_b", new loud_subdriver("b1"));
            _common_driver::register_subdriver("zz_exit_a", new loud_subdriver("a1"));
            _common_driver::register_subdriver("zz_exit_b", new loud_subdriver("b2"));
            _common_driver::register_subdriver("zz_exit_a", new loud_subdriver("a2"));
            std::fflush(stderr);
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "\\[member deleted at exit: a1\\]\\[member deleted at exit: a2\\]"
        "\\[member deleted at exit: b1\\]\\[member deleted at exit: b2\\]");
}

}  // namespace
