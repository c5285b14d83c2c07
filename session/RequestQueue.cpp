#include "session/RequestQueue.h"

namespace trq::session {

RequestQueue::RequestQueue(RequestSite& site) : site_(site), thread_([this] { Run(); }) {}

RequestQueue::~RequestQueue() {
    Stop();
}

void RequestQueue::Post(RemoteRequest request, ReplyTo reply) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    jobs_.push_back({std::move(request), std::move(reply)});
    wake_.notify_one();
}

void RequestQueue::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
        wake_.notify_one();
    }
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
