#pragma once
// The base of every worker task: a progress reporter with an error text and
// the work itself, run() on the worker thread (see _progress_reporter_dialog).
//
// A task clears its error text when run() starts, catches std::exception from
// its work and keeps the exception's text; after a cancel nothing is kept, so a
// cancelled task ends with an empty error text.

#include <exception>

#include <QString>

#include "core/facade/progress_reporter.h"

class _progress_task : public _progress_reporter {
    Q_OBJECT

public:
    _progress_task();
    ~_progress_task() override;

    virtual void run() = 0;
    virtual bool hasError() const;
    virtual QString getError();

    // Keeps the text unless the singleton was aborted.
    void setError(const QString& text);

protected:
    // The frame of a run(): clears the error text, runs the work and keeps
    // the text of a std::exception it throws (the library's texts are UTF-8
    // and may name files).
    template <class Work>
    void runGuarded(Work&& work) {
        setError(QString());
        try {
            work();
        } catch (const std::exception& e) {
            setError(QString::fromUtf8(e.what()));
        }
    }

private:
    QString m_error;
};
