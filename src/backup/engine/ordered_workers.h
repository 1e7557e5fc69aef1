#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velkora::backup {

// Runs jobs on a few threads and hands them back in the order they were
// submitted, with at most depth() jobs under way. With one thread, a job runs
// at once in submit() on the caller's thread. Job objects are recycled, so
// memory stays at depth() jobs whatever the amount of data.
template <class Job> class OrderedWorkers {
public:
    using Work = std::function<void(Job& job, int worker)>;

    OrderedWorkers(int threads, int depth, Work work)
        : m_threads(threads < 1 ? 1 : threads), m_depth(depth < 1 ? 1 : depth),
          m_work(std::move(work)) {
        if (m_threads > 1) {
            for (int i = 0; i < m_threads; ++i)
                m_pool.emplace_back([this, i] { run(i); });
        }
    }

    ~OrderedWorkers() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_todo.clear();
        }
        m_wake.notify_all();
        for (auto& thread : m_pool)
            thread.join();
    }

    OrderedWorkers(const OrderedWorkers&) = delete;
    OrderedWorkers& operator=(const OrderedWorkers&) = delete;

    int threads() const { return m_threads; }
    int depth() const { return m_depth; }
    bool full() const { return static_cast<int>(m_order.size()) >= m_depth; }
    bool empty() const { return m_order.empty(); }

    // A job object to fill and submit; recycled when one is free.
    std::unique_ptr<Job> acquire() {
        if (!m_free.empty()) {
            auto job = std::move(m_free.back());
            m_free.pop_back();
            return job;
        }
        return std::make_unique<Job>();
    }

    void release(std::unique_ptr<Job> job) { m_free.push_back(std::move(job)); }

    void submit(std::unique_ptr<Job> job) {
        auto entry = std::make_shared<Entry>();
        entry->job = std::move(job);
        if (m_threads == 1) {
            m_work(*entry->job, 0);
            entry->done = true;
            m_order.push_back(std::move(entry));
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            m_order.push_back(entry);
            m_todo.push_back(entry);
        }
        m_wake.notify_one();
    }

    // Waits for the oldest job and takes it back.
    std::unique_ptr<Job> takeFront() {
        std::shared_ptr<Entry> entry = m_order.front();
        if (m_threads > 1) {
            std::unique_lock lock(m_mutex);
            m_doneSignal.wait(lock, [&] { return entry->done; });
        }
        m_order.pop_front();
        return std::move(entry->job);
    }

    // Drops every job not yet taken back (waits for those running).
    void discard() {
        while (!empty())
            release(takeFront());
    }

private:
    struct Entry {
        std::unique_ptr<Job> job;
        bool done = false;
    };

    void run(int worker) {
        for (;;) {
            std::shared_ptr<Entry> entry;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stopping || !m_todo.empty(); });
                if (m_stopping)
                    return;
                entry = std::move(m_todo.front());
                m_todo.pop_front();
            }
            m_work(*entry->job, worker);
            {
                std::lock_guard lock(m_mutex);
                entry->done = true;
            }
            m_doneSignal.notify_all();
        }
    }

    const int m_threads;
    const int m_depth;
    Work m_work;
    std::deque<std::shared_ptr<Entry>> m_order; // caller's thread only
    std::vector<std::unique_ptr<Job>> m_free;   // caller's thread only
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_doneSignal;
    std::deque<std::shared_ptr<Entry>> m_todo;
    bool m_stopping = false;
    std::vector<std::thread> m_pool;
};

} // namespace velkora::backup
