// The task runner: a task on a worker thread behind the progress window,
// percentages handed to the bar, cancellation, the worker's stack.

#include <pthread.h>

#include <QEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/facade/progress_reporter.h"
#include "editor/support/recording_modal_runner.h"
#include "task/progress_task.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/dialogs/progress_reporter_dialog.h"

namespace {

// A task whose work is a function; like the editor's tasks it keeps the text
// of an exception as its error.
class functionTask : public _progress_task {
public:
    explicit functionTask(std::function<void()> work) : m_work(std::move(work)) {}
    void run() override {
        try {
            m_work();
            finished = true;
        } catch (const std::exception& e) {
            setError(QString::fromUtf8(e.what()));
        }
    }
    bool finished = false;

private:
    std::function<void()> m_work;
};

// A counted run of `shares` library calls, each reporting 0 and then 1.
void counted_run(int shares) {
    _progress_reporter* reporter = _progress_reporter::get();
    reporter->reset();
    reporter->set_task_count(shares);
    for (int i = 0; i < shares; ++i)
        for (float f : {0.0f, 1.0f}) reporter->report_progress(f);
}

class ProgressReporterDialog : public testing::Test {
protected:
    void SetUp() override {
        _progress_reporter::release();
        runner.set_modal_runner(modal);
        // Written on the worker thread, read after show() has joined it.
        QObject::connect(_progress_reporter::get(), qOverload<int>(&_progress_reporter::report_progress),
                         _progress_reporter::get(), [this](int p) { percents.push_back(p); },
                         Qt::DirectConnection);
        QObject::connect(_progress_reporter::get(), &_progress_reporter::task_complete,
                         _progress_reporter::get(), [this] { ++completes; }, Qt::DirectConnection);
    }
    void TearDown() override { _progress_reporter::release(); }

    recordingModalRunner modal;
    _progress_reporter_dialog runner{nullptr, "Working"};
    std::vector<int> percents;
    int completes = 0;
};

TEST_F(ProgressReporterDialog, CountedTaskReachesOneHundredOnce) {
    std::vector<int> bar;
    modal.on_shown = [&](QDialog& window, QObject& scope) {
        auto* progress = window.findChild<QProgressBar*>();
        QObject::connect(progress, &QProgressBar::valueChanged, &scope,
                         [&bar](int v) { bar.push_back(v); });
    };
    functionTask task([] { counted_run(3); });
    runner.set_task(&task);
    runner.set_label("Loading");
    runner.show(true, true);

    EXPECT_TRUE(task.finished);
    EXPECT_FALSE(task.hasError());
    EXPECT_EQ(percents, (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(modal.modality, Qt::WindowModal);
    EXPECT_EQ(runner.getDialog()->labelText(), "Loading");
    // The window shows 100 as its maximum, the full bar, then is reset.
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(*std::max_element(bar.begin(), bar.end()), 99);
    EXPECT_FALSE(runner.getDialog()->isVisible());
}

TEST_F(ProgressReporterDialog, AReportOnTheWindowsOwnThreadDoesNotWaitForItself) {
    // Work done on the GUI thread outside any task still reports through the
    // shared reporter while the window is wired to it.
    functionTask task([] {});
    runner.set_task(&task);
    _progress_reporter::get()->report_progress(40);
    EXPECT_EQ(runner.getDialog()->value(), 40);
    _progress_reporter::report_task_complete();
    EXPECT_EQ(percents, std::vector<int>({40}));
    EXPECT_EQ(completes, 1);
}

// Records, at each change of a widget's enabled state, whether it is now
// enabled and whether its window is still shown.
class enabledChanges : public QObject {
public:
    struct Change {
        bool enabled;
        bool window_shown;
    };
    std::vector<Change> changes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) {
            auto* widget = static_cast<QWidget*>(watched);
            changes.push_back({widget->isEnabled(), widget->window()->isVisible()});
        }
        return false;
    }
};

TEST_F(ProgressReporterDialog, CompletionDisablesCancelWhileTheWindowIsUp) {
    enabledChanges cancel;
    modal.on_shown = [&](QDialog& window, QObject&) {
        window.findChild<QPushButton*>()->installEventFilter(&cancel);
    };
    functionTask task([] { counted_run(1); });
    runner.set_task(&task);
    runner.show(true, true);
    runner.getDialog()->findChild<QPushButton*>()->removeEventFilter(&cancel);
    ASSERT_FALSE(cancel.changes.empty());
    EXPECT_FALSE(cancel.changes.front().enabled);
    EXPECT_TRUE(cancel.changes.front().window_shown);
}

TEST_F(ProgressReporterDialog, WorkerNeverWaitsForTheWindow) {
    // The window's thread is held until the worker has made every report
    // and completed; a worker that waited for the window would never get
    // there. The reports made meanwhile reach the bar as one value, the
    // last.
    std::promise<void> reported;
    std::future<void> all_reported = reported.get_future();
    std::vector<int> bar;
    bool worker_waited = false;
    modal.on_shown = [&](QDialog& window, QObject& scope) {
        worker_waited = all_reported.wait_for(std::chrono::seconds(20)) != std::future_status::ready;
        QObject::connect(window.findChild<QProgressBar*>(), &QProgressBar::valueChanged, &scope,
                         [&bar](int v) { bar.push_back(v); });
    };
    functionTask task([&] {
        _progress_reporter* reporter = _progress_reporter::get();
        reporter->reset();
        for (int i = 1; i <= 1000; ++i) reporter->report_progress(float(i) / 1000.0f);
        reported.set_value();
    });
    runner.set_task(&task);
    runner.show(true, true);
    EXPECT_FALSE(worker_waited);
    EXPECT_EQ(percents.size(), 100u);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(bar, std::vector<int>{99});
}

TEST_F(ProgressReporterDialog, CancelledTaskEndsSilentlyAndTheNextRunsNormally) {
    // The user presses Cancel as soon as the bar moves.
    modal.on_shown = [](QDialog& window, QObject& scope) {
        auto* progress = window.findChild<QProgressBar*>();
        auto* cancel = window.findChild<QPushButton*>();
        QObject::connect(progress, &QProgressBar::valueChanged, &scope, [cancel](int v) {
            if (v > 0 && cancel->isEnabled()) cancel->click();
        });
    };
    functionTask endless([] {
        _progress_reporter* reporter = _progress_reporter::get();
        reporter->reset();
        for (int i = 0;; i = (i + 1) % 100) reporter->report_progress(float(i) / 100.0f);
    });
    runner.set_task(&endless);
    runner.show(true, true);

    EXPECT_FALSE(endless.finished);
    EXPECT_FALSE(endless.hasError());
    EXPECT_EQ(endless.getError(), "");
    EXPECT_TRUE(_progress_reporter::get()->is_aborted());
    EXPECT_TRUE(runner.getDialog()->dialogWasCanceled());

    // The next task does not reset the singleton itself; its reports must
    // not be taken for the earlier cancel.
    modal.on_shown = nullptr;
    percents.clear();
    functionTask next([] { _progress_reporter::get()->report_progress(1.0f); });
    runner.set_task(&next);
    runner.show(true, true);
    EXPECT_TRUE(next.finished);
    EXPECT_FALSE(next.hasError());
    EXPECT_FALSE(_progress_reporter::get()->is_aborted());
    EXPECT_FALSE(runner.getDialog()->dialogWasCanceled());
}

TEST_F(ProgressReporterDialog, ReusedRunnerHandsEachPercentOverOnce) {
    std::vector<int> set;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        int hand_overs = 0;
        modal.on_shown = [&](QDialog& window, QObject& scope) {
            QObject::connect(window.findChild<QProgressBar*>(), &QProgressBar::valueChanged, &scope,
                             [&hand_overs](int v) { hand_overs += v == 50; });
        };
        functionTask task([] {
            _progress_reporter::get()->reset();
            _progress_reporter::get()->report_progress(0.5f);
        });
        runner.set_task(&task);
        runner.show(true, true);
        EXPECT_EQ(hand_overs, 1);
    }
}

TEST_F(ProgressReporterDialog, WindowFollowsTheTaskKind) {
    struct Case {
        bool determinate;
        bool cancellable;
    };
    for (const Case c : {Case{true, true}, Case{false, false}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << c.determinate << c.cancellable);
        bool cancel_enabled = !c.cancellable;
        int maximum = -1;
        modal.on_shown = [&](QDialog& window, QObject&) {
            cancel_enabled = window.findChild<QPushButton*>()->isEnabled();
            maximum = window.findChild<QProgressBar*>()->maximum();
        };
        functionTask task([] {});
        runner.set_task(&task);
        runner.show(c.determinate, c.cancellable);
        EXPECT_EQ(cancel_enabled, c.cancellable);
        EXPECT_EQ(maximum, c.determinate ? 99 : 0);
    }
}

// A task whose work throws past it.
class throwingTask : public _progress_task {
public:
    void run() override { throw std::runtime_error("Error writing bytes to file"); }
};

TEST_F(ProgressReporterDialog, ErrorEscapingATaskBecomesItsError) {
    throwingTask task;
    runner.set_task(&task);
    runner.show(true, true);
    EXPECT_TRUE(task.hasError());
    EXPECT_EQ(task.getError(), "Error writing bytes to file");
    EXPECT_FALSE(runner.getDialog()->isVisible());
}

TEST_F(ProgressReporterDialog, ShowWithoutATaskStillReturns) {
    runner.show(true, true);
    EXPECT_EQ(modal.calls, 1);
    EXPECT_FALSE(runner.getDialog()->isVisible());
}

TEST(ProgressReporterDialogOwnership, ParentWidgetMayGoFirst) {
    auto parent = std::make_unique<QWidget>();
    auto* runner = new _progress_reporter_dialog(parent.get(), "Working");
    EXPECT_EQ(runner->getDialog()->parentWidget(), parent.get());
    parent.reset();  // takes the runner and the window with it, each once
    _progress_reporter::release();
}

TEST_F(ProgressReporterDialog, ProgressIsClampedToTheWindowMaximum) {
    runner.set_progress(100);
    EXPECT_EQ(runner.getDialog()->value(), 99);
    runner.set_progress(42);
    EXPECT_EQ(runner.getDialog()->value(), 42);
}

TEST_F(ProgressReporterDialog, WorkerThreadHasA32MiBStack) {
    EXPECT_EQ(runner.stackSize(), 33554432u);
    size_t stack = 0;
    functionTask task([&stack] {
        pthread_attr_t attr;
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
    });
    runner.set_task(&task);
    runner.show(false, false);
    EXPECT_GE(stack, size_t(32) << 20);
}

}  // namespace
