#pragma once
// The task controller of one file of a batch whose files are processed side
// by side. The file's reading is one share of the bar, each recipe step one
// and its writing one; the fractions the library reports within a share
// reach the progress singleton as finished shares, so the bar sums every
// file in flight. Each report is also where the file learns that it must
// end: the user cancelled, or the batch stopped before this file; then the
// report throws the library's cancellation error, which unwinds the call.
//
//   _batch_file_progress progress(*reporter, [&] { return stoppedBefore(index); });
//   load(progress);                        // share 0
//   progress.setShares(2 + steps.size());
//   progress.beginShare(1); run(step, progress);
//   ...
//   progress.finish();                     // whatever the end: the file's whole part counts

#include <functional>
#include <mutex>

#include "vivirovar/task_controller.h"

class _progress_reporter;

class _batch_file_progress : public vov::_task_controller {
public:
    // Until setShares() the file counts as kDefaultShares shares.
    static constexpr int kDefaultShares = 3;
    // The least progress handed to the reporter at once, in shares: the
    // reporter is shared by every file in flight, and the library reports
    // once per row.
    static constexpr double kHandOverStep = 0.01;

    // `mustEnd` answers, at each report, whether the file must end although
    // the user has not cancelled.
    _batch_file_progress(_progress_reporter& reporter, std::function<bool()> mustEnd);

    // The file's number of shares: its reading, its steps and its writing.
    void setShares(int shares);
    // The share the next reports belong to, from 0.
    void beginShare(int share);

    // The fraction (0..1) of the current share; throws the cancellation
    // error once the user cancelled or the file must end.
    void report_progress(float fraction) override;

    // Counts the file's remaining shares as finished, after any end (the
    // bar ends full); never throws.
    void finish() noexcept;

private:
    // Hands what was finished since the last hand-over to the reporter.
    void handOver(double position);

    _progress_reporter& m_reporter;
    std::function<bool()> m_mustEnd;
    std::mutex m_mutex;
    int m_shares = kDefaultShares;
    int m_share = 0;
    // The shares of this file handed to the reporter so far.
    double m_handed = 0.0;
};
