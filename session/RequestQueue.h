#pragma once

// Carries out the tool's requests one at a time on a thread of its own, for a running copy
// without a window thread (`trq-gmouse-ctl run`): the socket's listener hands them over and
// never waits for the mouse.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "session/RemoteChannel.h"
#include "session/RequestDispatch.h"

namespace trq::session {

class RequestQueue {
  public:
    // `site` must outlive the queue. `who` names the running copy in the reply to requests
    // it will not carry out as it ends (EndingReply).
    RequestQueue(RequestSite& site, std::string who);
    ~RequestQueue();  // Stop

    RequestQueue(const RequestQueue&) = delete;
    RequestQueue& operator=(const RequestQueue&) = delete;

    // Queues `request`; its reply goes to `reply` once carried out. Any thread.
    void Post(RemoteRequest request, ReplyTo reply);

    // Finishes the request under way, answers the ones waiting, and any posted later, with
    // EndingReply (nothing was changed), and ends the thread. Call before the core's exit
    // sequence, and before the socket goes, so that those replies still reach the tool.
    void Stop();

  private:
    struct Job {
        RemoteRequest request;
        ReplyTo reply;
    };
    void Run();

    RequestSite& site_;
    const std::string who_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace trq::session
