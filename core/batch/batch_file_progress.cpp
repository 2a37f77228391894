/*
 * Turns the fractions reported within each share into finished shares handed to the shared
 * reporter, and checks at every report whether the file must end. The position is the current
 * share's index plus the clamped fraction; m_handed only rises, so no share is counted twice, even
 * across attempts.
 */
#include "core/batch/batch_file_progress.h"

#include <algorithm>
#include <exception>

#include "core/facade/progress_reporter.h"
#include "vivirovar/zorerror.h"

_batch_file_progress::_batch_file_progress(_progress_reporter& reporter, std::function<bool()> mustEnd)
    : m_reporter(reporter), m_mustEnd(std::move(mustEnd)) {}

void _batch_file_progress::setShares(int shares) {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_shares = std::max(shares, 1);
}

void _batch_file_progress::beginShare(int share) {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_share = std::clamp(share, 0, m_shares - 1);
}

void _batch_file_progress::report_progress(float fraction) {
    if (m_reporter.is_aborted() || (m_mustEnd && m_mustEnd())) vov::brxcancel();
    const std::lock_guard<std::mutex> hold(m_mutex);
    // Example: in share 2 at fraction 0.5 the position is 2.5; with 2.495 already handed, the
    // 0.005 difference stays below kHandOverStep and is held back.
    const double position = m_share + std::clamp(double(fraction), 0.0, 1.0);
    if (position - m_handed >= kHandOverStep) handOver(position);
}

void _batch_file_progress::finish() noexcept {
    const std::lock_guard<std::mutex> hold(m_mutex);
    try {
        handOver(m_shares);
    } catch (const std::exception&) {
        // Cancelled meanwhile: the bar no longer counts.
    }
}

void _batch_file_progress::handOver(double position) {
    if (position <= m_handed) return;
    const double finished = position - m_handed;
    m_handed = position;
    m_reporter.add_finished_shares(finished);
}
