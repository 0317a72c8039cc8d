#pragma once

// The worker of a dialog: one job at a time on a thread of its own, whose
// result is handed to the dialog on the user-interface thread. The job gets a
// cancel flag and must not touch widgets or show message boxes: it computes, the
// `done` step (run on the dialog's thread) shows.
//
// A worker never outlives its dialog: Stop() raises the cancel flag, waits for
// the thread to end and drops the job's result; the destructor stops. A dialog
// keeps its worker as its last member, so that it is stopped before anything the
// `done` step could touch is destroyed, and stops it when it closes.

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class CDialogWorker : public QObject
{
    Q_OBJECT

public:
    explicit CDialogWorker(QObject *parent = nullptr) : QObject(parent) {}
    ~CDialogWorker() override { Stop(); }

    bool IsRunning() const { return m_thread.joinable(); }

    // Runs `job` on a new thread; when it has ended, `done` gets its result on
    // this object's thread, unless Stop() came first. Only while no job runs.
    template <class Result>
    void Start(std::function<Result(const std::atomic<bool> &cancel)> job, std::function<void(Result)> done)
    {
        Q_ASSERT(!IsRunning());
        m_cancel = false;
        const quint64 generation = ++m_generation;
        m_thread = std::thread([this, job = std::move(job), done = std::move(done), generation] {
            auto result = std::make_shared<Result>(job(m_cancel));
            QMetaObject::invokeMethod(
                this,
                [this, done, result, generation] {
                    if (generation != m_generation)
                        return;
                    m_thread.join();
                    done(std::move(*result));
                    Q_EMIT finished();
                },
                Qt::QueuedConnection);
        });
    }

    // Raises the cancel flag and waits for the running job to end; its result
    // is dropped. Does nothing while no job runs.
    void Stop();

Q_SIGNALS:
    // A job's `done` step has run.
    void finished();

private:
    std::thread m_thread;
    std::atomic<bool> m_cancel{false};
    quint64 m_generation = 0;
};
