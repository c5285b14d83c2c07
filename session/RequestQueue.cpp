/*
 * Any thread posts a request with its reply callback and one worker thread runs CarryOut on each
 * in turn, so calls on the site never overlap, while Stop answers whatever still waits with
 * EndingReply and joins the worker.
 */
#include "session/RequestQueue.h"

namespace trq::session {

RequestQueue::RequestQueue(RequestSite& site, std::string who)
    : site_(site), who_(std::move(who)), thread_([this] { Run(); }) {}

RequestQueue::~RequestQueue() {
    Stop();
}

void RequestQueue::Post(RemoteRequest request, ReplyTo reply) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            jobs_.push_back({std::move(request), std::move(reply)});
            wake_.notify_one();
            return;
        }
    }
    reply(EndingReply(who_));
}

void RequestQueue::Stop() {
    std::deque<Job> left;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        left.swap(jobs_);
        wake_.notify_one();
    }
    // Replies run outside the lock, so a reply that posts again gets EndingReply at once rather
    // than blocking on the mutex.
    for (Job& job : left)
        job.reply(EndingReply(who_));
    if (thread_.joinable()) thread_.join();
}

void RequestQueue::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job.reply(CarryOut(job.request, site_));
    }
}

}  // namespace trq::session
