#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velkora::backup {

// Threads worth starting for bytes of work: one per perThread bytes, at
// least one, at most wanted. Small work runs on the caller's thread alone,
// where a hand-over would cost more than it saves.
inline int threadsForWork(int wanted, long long bytes, long long perThread) {
    const long long worth = perThread > 0 ? bytes / perThread : wanted;
    return worth < 1 ? 1 : (worth < wanted ? static_cast<int>(worth) : wanted);
}

// Runs jobs on a few threads and hands them back in the order they were
// submitted, with at most depth() jobs under way. A job is made of parts
// (the blocks of a batch) that any thread may take one at a time: several
// threads share a large job, and the caller, when the job it needs next is
// not done, takes that job's parts that nobody has started itself, so a
// thread the system has set aside holds up at most one part, never a whole
// job. With one thread, a job runs at once in submit() on the caller's
// thread. Job objects are recycled, so memory stays at depth() jobs whatever
// the amount of data.
//
// Workers are woken only when one is idle, the caller only when the job it
// waits for is done. The work function gets the index of the thread running
// it: 0..threads()-1 for workers, callerIndex() on the caller's thread, so
// per-thread state needs slots() entries.
// Jobs under way for threads: enough that the threads never wait for the
// caller (they share a job's parts), few enough that memory stays small.
inline int depthFor(int threads) {
    return threads <= 1 ? 1 : (threads / 2 + 1 > 3 ? threads / 2 + 1 : 3);
}

template <class Job> class OrderedWorkers {
public:
    using Work = std::function<void(Job& job, int part, int worker)>;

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

    static int slotsFor(int threads) { return threads <= 1 ? 1 : threads + 1; }
    int threads() const { return m_threads; }
    int callerIndex() const { return m_threads == 1 ? 0 : m_threads; }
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

    // Queues a job of parts parts (at least one).
    void submit(std::unique_ptr<Job> job, int parts) {
        if (m_threads == 1) {
            submitHere(std::move(job), parts);
            return;
        }
        auto entry = std::make_shared<Entry>();
        entry->job = std::move(job);
        entry->parts = parts < 1 ? 1 : parts;
        bool wake = false;
        {
            std::lock_guard lock(m_mutex);
            m_order.push_back(entry);
            m_todo.push_back(entry);
            wake = m_idle > 0;
        }
        if (wake)
            m_wake.notify_one();
    }

    // Runs a job at once on the caller's thread, in its place in the order:
    // for work too small to be worth a hand-over.
    void submitHere(std::unique_ptr<Job> job, int parts) {
        auto entry = std::make_shared<Entry>();
        entry->job = std::move(job);
        entry->parts = parts < 1 ? 1 : parts;
        for (int part = 0; part < entry->parts; ++part)
            m_work(*entry->job, part, callerIndex());
        entry->next = entry->done = entry->parts;
        m_order.push_back(std::move(entry));
    }

    // Waits for the oldest job and takes it back, doing here the parts of
    // it that no thread has started.
    std::unique_ptr<Job> takeFront() {
        std::shared_ptr<Entry> entry = m_order.front();
        if (m_threads > 1) {
            std::unique_lock lock(m_mutex);
            while (entry->next < entry->parts) {
                const int part = claim(*entry);
                lock.unlock();
                m_work(*entry->job, part, callerIndex());
                lock.lock();
                ++entry->done;
            }
            if (entry->done < entry->parts) {
                m_waitingFor = entry.get();
                m_doneSignal.wait(lock, [&] { return entry->done == entry->parts; });
                m_waitingFor = nullptr;
            }
        }
        m_order.pop_front();
        return std::move(entry->job);
    }

    // Drops every job not yet taken back (waits for parts being worked on).
    void discard() {
        {
            std::lock_guard lock(m_mutex);
            for (auto& entry : m_todo) {
                entry->done += entry->parts - entry->next;
                entry->next = entry->parts;
            }
            m_todo.clear();
        }
        while (!empty())
            release(takeFront());
    }

private:
    struct Entry {
        std::unique_ptr<Job> job;
        int parts = 1;
        int next = 0; // parts taken by a thread
        int done = 0; // parts finished
    };

    // Takes the next part of entry (m_mutex held; entry has one left).
    int claim(Entry& entry) {
        const int part = entry.next++;
        if (entry.next == entry.parts) {
            for (auto it = m_todo.begin(); it != m_todo.end(); ++it) {
                if (it->get() == &entry) {
                    m_todo.erase(it);
                    break;
                }
            }
        }
        return part;
    }

    void run(int worker) {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_wake.wait(lock, [&] { return m_stopping || !m_todo.empty(); });
            --m_idle;
            if (m_stopping)
                return;
            std::shared_ptr<Entry> entry = m_todo.front();
            const int part = claim(*entry);
            // More parts waiting and a thread idle: it takes some.
            if (!m_todo.empty() && m_idle > 0)
                m_wake.notify_one();
            lock.unlock();
            m_work(*entry->job, part, worker);
            lock.lock();
            if (++entry->done == entry->parts && m_waitingFor == entry.get())
                m_doneSignal.notify_one();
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
    // Jobs with parts no thread has taken, oldest first.
    std::deque<std::shared_ptr<Entry>> m_todo;
    const Entry* m_waitingFor = nullptr; // the job the caller waits for
    int m_idle = 0;                      // workers waiting for a job
    bool m_stopping = false;
    std::vector<std::thread> m_pool;
};

} // namespace velkora::backup
