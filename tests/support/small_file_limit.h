#pragma once
// Test support: a full disk. While a SmallFileLimit lives, no file of the
// process may grow past the given size, so writes past it fail (the signal
// the kernel would send is ignored meanwhile). The limit is the process's,
// so it holds on every thread.
//
//   {
//       vov_test::SmallFileLimit full(8);
//       EXPECT_THROW(write(file), std::runtime_error);
//   }

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <csignal>

namespace vov_test {

class SmallFileLimit {
public:
    explicit SmallFileLimit(rlim_t bytes) {
        if (getrlimit(RLIMIT_FSIZE, &old_) != 0) {
            ADD_FAILURE() << "the file-size limit cannot be read";
            return;
        }
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        if (!set_) {
            ADD_FAILURE() << "the file-size limit cannot be set";
            return;
        }
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~SmallFileLimit() {
        if (!set_) return;
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    SmallFileLimit(const SmallFileLimit&) = delete;
    SmallFileLimit& operator=(const SmallFileLimit&) = delete;

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
    bool set_ = false;
};

}  // namespace vov_test
